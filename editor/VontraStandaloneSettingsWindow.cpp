/*
 * Builds the standalone settings pop-up's contents: a mute toggle with its caption on a top row,
 * and below it a device selector made on request against the standalone holder's device manager.
 * The constructor sets up only the mute row. createDeviceSelector must run before the selector
 * exists and before the toggle is tied to the holder's input mute. layoutContent sizes every row
 * from scaleReference, so the rows follow the parent editor's size rather than this window's own.
 * It hands the selector its row and label geometry through the selector's public fields before
 * setting its bounds.
 */
#include "VontraStandaloneSettingsWindow.h"

#include "VontraStandalonePluginHolder.h"

VontraStandaloneSettingsWindow::VontraStandaloneSettingsWindow (juce::AudioProcessorValueTreeState& tree)
    : processor (tree.processor)
{
    setLookAndFeel (&lookAndFeel);

    muteLabel.setJustificationType (juce::Justification::right);
    // The caption lets clicks pass through to whatever lies under it.
    muteLabel.setInterceptsMouseClicks (false, false);
    muteLabel.setColour (juce::Label::textColourId, colours->get (14));
    muteToggle.setClickingTogglesState (true);

    addAndMakeVisible (muteToggle);
    addAndMakeVisible (muteLabel);
}

VontraStandaloneSettingsWindow::~VontraStandaloneSettingsWindow()
{
    // The selector is a child of this window, so resetting it here removes it before the window's
    // look-and-feel is detached.
    deviceSelector.reset();
    // Detaches the look-and-feel while the owned lookAndFeel member still exists, since members
    // are destroyed only after this body.
    setLookAndFeel (nullptr);
}

void VontraStandaloneSettingsWindow::createDeviceSelector()
{
    auto* holder = juce::VontraStandalonePluginHolder::getInstance();
    // Outside the standalone program there is no holder, and the window stays without a selector.
    if (holder == nullptr)
        return;

    int inputs = 0, outputs = 0;

    // The holder's first channel configuration gives the starting counts, with negative counts
    // clamped to 0.
    if (! holder->channelConfiguration.isEmpty())
    {
        const auto& first = holder->channelConfiguration.getReference (0);
        inputs = juce::jmax (0, (int) first.numIns);
        outputs = juce::jmax (0, (int) first.numOuts);
    }

    // The processor's main buses, where they exist, override the configuration with their default
    // layout's channel count; for example, a stereo input bus gives 2 inputs.
    if (auto* bus = processor.getBus (true, 0))
        inputs = juce::jmax (0, bus->getDefaultLayout().size());
    if (auto* bus = processor.getBus (false, 0))
        outputs = juce::jmax (0, bus->getDefaultLayout().size());

    // Resetting before make_unique deletes the previous selector first, so two selectors never
    // coexist on the same device manager.
    deviceSelector.reset();
    deviceSelector = std::make_unique<VontraDeviceSelector> (holder->deviceManager, 0, inputs, 0, outputs,
                                                            true, true, false, false);
    addAndMakeVisible (*deviceSelector);

    // referTo shares the holder's value, so toggling writes the holder's input mute directly, and
    // a change made elsewhere shows on the button.
    muteToggle.getToggleStateValue().referTo (holder->shouldMuteInput);
    resized();
}

float VontraStandaloneSettingsWindow::scaleReference() const
{
    // For example, a parent 600 wide by 400 high gives 0.85 × 400 = 340, while an upright parent
    // 400 wide by 600 high gives 1.35 × 400 = 540.
    const auto* editor = getParentComponent();
    if (editor == nullptr)
        return getFloatHeight();

    return editor->getHeight() > editor->getWidth() ? 1.35f * (float) editor->getWidth()
                                                    : 0.85f * (float) editor->getHeight();
}

void VontraStandaloneSettingsWindow::layoutContent()
{
    const auto area = getLocalFloatBounds();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto S = scaleReference();

    // Every size scales with S except margin, which follows this window's own height.
    const auto row = 0.045f * S, gap = 0.02f * S, caption = 0.028f * S, margin = 0.025f * h;
    const auto rowCentre = y + gap + row / 2.0f;

    // The toggle starts a quarter of the width in, the same x the selector's controls get below,
    // so the mute button lines up with them.
    muteToggle.setBounds ((int) (x + 0.25f * w), (int) (rowCentre - row / 2.0f), (int) (0.2f * w), (int) row);
    muteLabel.setFont (fonts->get (2).withHeight (caption));
    muteLabel.setBounds ((int) (x + 0.1f * w), (int) (rowCentre - caption / 2.0f), (int) (0.14f * w), (int) caption);

    // Before createDeviceSelector has run, only the mute row is placed.
    if (deviceSelector == nullptr)
        return;

    deviceSelector->controlX = 0.25f * w;
    deviceSelector->rowHeight = 0.97f * row;
    deviceSelector->labelFontHeight = caption;
    deviceSelector->labelWidth = 0.2f * w;
    deviceSelector->labelX = 0.04f * w;
    deviceSelector->rowGap = margin;

    // The selector starts below the mute row plus a margin and leaves the same margin at the
    // bottom; for example, S = 340 and h = 400 give row 15.3, gap 6.8 and margin 10, so top = 32.1
    // and the height is 357.9.
    const auto top = gap + row + margin;
    deviceSelector->setFloatBounds (x, y + top, w, h - top - margin);
}
