/*
 * Looks up the tree's parameter through a relay whose callback is showValue, then copies the
 * parameter's range, text conversion and default onto the slider before showing the current value.
 * Values arriving from the relay are set with ignoreCallbacks raised, so the synchronous slider
 * notification does not write them back. User edits flow the other way: sliderValueChanged passes
 * each new value as part of a gesture, and drag start and end bracket that gesture. The slider
 * listener is added only when the parameter exists.
 */
#include "ParameterSliderAttachment.h"

ParameterSliderAttachment::ParameterSliderAttachment (juce::AudioProcessorValueTreeState& tree,
                                                      const juce::String& parameterId, juce::Slider& s)
    : slider (s),
      relay (ParameterChangeRelay::forTreeParameter (tree, parameterId, [this] (float value) { showValue (value); }))
{
    // Without a parameter no listener is added, so the slider callbacks below, which use relay
    // unchecked, can never run.
    if (relay == nullptr)
        return;

    setUpSlider (relay->getParameter());

    // The range must be set before the initial value, or the slider would clamp it to its old
    // range.
    relay->sendInitialUpdate();
    // Runs the slider's own valueChanged hook once for the initial value; the listener is added
    // only afterwards.
    slider.valueChanged();
    slider.addListener (this);
}

ParameterSliderAttachment::~ParameterSliderAttachment()
{
    if (relay != nullptr)
        slider.removeListener (this);
}

void ParameterSliderAttachment::setUpSlider (juce::RangedAudioParameter& parameter)
{
    slider.valueFromTextFunction = [&parameter] (const juce::String& text)
    {
        return (double) parameter.convertFrom0to1 (parameter.getValueForText (text));
    };
    slider.textFromValueFunction = [&parameter] (double value)
    {
        return parameter.getText (parameter.convertTo0to1 ((float) value), 0);
    };
    // Double-click restores the parameter's default, converted from 0..1 into the slider's range.
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));

    // The slider's range follows the parameter's, skew and snapping included,
    // also when the slider later narrows its start or end.
    auto range = parameter.getNormalisableRange();

    // Each lambda owns a copy of the range, mutable so that the slider's current start and end
    // replace the parameter's on every call while skew and snapping stay the parameter's own. For
    // example, a 20..20000 skewed range narrowed to 100..1000 keeps its skewed curve between the
    // new ends.
    auto convertFrom0To1 = [range] (double start, double end, double normalised) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.convertFrom0to1 ((float) normalised);
    };
    auto convertTo0To1 = [range] (double start, double end, double mapped) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.convertTo0to1 ((float) mapped);
    };
    auto snapToLegalValue = [range] (double start, double end, double mapped) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.snapToLegalValue ((float) mapped);
    };

    juce::NormalisableRange<double> sliderRange { (double) range.start, (double) range.end, std::move (convertFrom0To1),
                                                  std::move (convertTo0To1), std::move (snapToLegalValue) };
    // The constructor taking lambdas sets only start and end, so step and skew are copied over for
    // code that reads these fields directly.
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;

    slider.setNormalisableRange (sliderRange);
}

void ParameterSliderAttachment::showValue (float newValue)
{
    // setValue notifies synchronously, so sliderValueChanged runs inside this call; the raised
    // flag stops it sending the shown value back to the parameter.
    const juce::ScopedValueSetter<bool> showing (ignoreCallbacks, true);
    slider.setValue (newValue, juce::sendNotificationSync);
}

void ParameterSliderAttachment::sliderValueChanged (juce::Slider*)
{
    // Only user changes reach here; equal values are dropped by the relay.
    if (! ignoreCallbacks)
        relay->setValueAsPartOfGesture ((float) slider.getValue());
}

void ParameterSliderAttachment::sliderDragStarted (juce::Slider*)
{
    // Opens an undo transaction and a host gesture that sliderDragEnded closes.
    relay->beginGesture();
}

void ParameterSliderAttachment::sliderDragEnded (juce::Slider*)
{
    relay->endGesture();
}
