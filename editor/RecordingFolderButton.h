#pragma once

#include <memory>
#include "FloatPrecisionTextButton.h"
#include "TooltipConnection.h"
#include "VontraColors.h"

/** The button that opens the recordings folder: a folder icon in the colour
    of its state. */
class RecordingFolderButton : public FloatPrecisionTextButton,
                              public TooltipConnection
{
public:
    explicit RecordingFolderButton (const juce::String& name = "open recording folder");

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    bool hasIcon() const noexcept { return normalIcon != nullptr; }

private:
    /** The embedded folder icon with its black drawn in the given colour, or none. */
    static std::unique_ptr<juce::Drawable> makeIcon (juce::Colour colour);

    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    std::unique_ptr<juce::Drawable> pressedIcon, hoveredIcon, normalIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingFolderButton)
};
