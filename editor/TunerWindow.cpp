#include "TunerWindow.h"

#include <cmath>

#include "PluginParameters.h"

TunerWindow::TunerWindow (juce::AudioProcessorValueTreeState& tree) : parameters (tree)
{
    titleLabel.setColour (juce::Label::textColourId, colours->get (95));
    addAndMakeVisible (titleLabel);
}

void TunerWindow::showPitch (float frequency)
{
    if (frequency <= 0.0f)
    {
        countMiss();
        return;
    }

    silent = false;
    missCount = 0;
    if (auto* reference = parameters.getRawParameterValue (ParameterIds::tunerPitch))
        referenceFrequency = reference->load();

    static const char* const names[] = { "E", "F", "F#", "G", "G#", "A", "A#", "B", "C", "C#", "D", "D#" };
    const auto semitones = 12.0f * std::log2 (frequency / referenceFrequency);
    const auto nearest = (int) std::round (semitones);
    const auto index = (nearest + 41) % 12;
    if (index < 0)
        return;

    noteName = names[index];
    repaint();
}

void TunerWindow::countMiss()
{
    if (silent || ++missCount < missesUntilSilent)
        return;

    missCount = 0;
    silent = true;
    noteName = "-";
    repaint();
}

void TunerWindow::layoutContent()
{
    const auto w = getFloatWidth(), h = getFloatHeight();
    titleLabel.placeCentred (getFloatX() + 0.5f * w, getFloatY() + 0.145f * h, 0.72f * h, 0.09f * h, fonts->get (13));
}

void TunerWindow::paintContent (juce::Graphics& g)
{
    const auto h = getFloatHeight();
    g.setColour (colours->get (silent ? 96 : 10));
    g.setFont (fonts->get (14).withHeight (0.145f * h));
    g.drawText (noteName, getLocalFloatBounds().withSizeKeepingCentre (0.58f * h, 0.145f * h)
                                              .withCentre ({ getFloatCentreX(), getFloatY() + 0.64f * h }),
                juce::Justification::centred, true);
}
