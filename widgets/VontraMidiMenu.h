#pragma once

#include <functional>
#include <memory>
#include "FloatPrecisionComponent.h"
#include "VontraColors.h"
#include "VontraMidiLabel.h"
#include "VontraMidiLearnButton.h"

/** The small box beside a control that shows its MIDI key and offers
    "MIDI LEARN". Opens on a right click on the control and hides one second
    after the mouse has left both control and menu, unless pinned open. */
class VontraMidiMenu : public FloatPrecisionComponent,
                       public juce::Timer
{
public:
    static constexpr int hideDelayMs = 1000;

    explicit VontraMidiMenu (const juce::String& name);

    /** Places the menu over its anchor's top corner; menu height = scale. Does nothing without an anchor. */
    void placeNextToAnchor (float scale);

    /** Starts the hide countdown unless pinned. */
    void startHideTimer();
    /** Shows the menu when hidden and hides it when shown, unless pinned. */
    void toggleUnlessPinned();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseExit (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void timerCallback() override;

    std::function<void()> onLearnClicked = [] {};

    bool pinned = false;
    VontraMidiLabel label;
    VontraMidiLearnButton learnButton;
    FloatPrecision* anchor = nullptr;
    bool anchorOnRight = true;

private:
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraMidiMenu)
};
