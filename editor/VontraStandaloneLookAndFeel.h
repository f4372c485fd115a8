#pragma once

#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "VontraColors.h"
#include "VontraFonts.h"

/** The look of the standalone settings window and the device selector inside
    it: dark rounded buttons with spaced capitals, a red MUTED state, cut-corner
    combo boxes and level meters, and the shared typefaces. */
class VontraStandaloneLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VontraStandaloneLookAndFeel();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool enabled, bool highlighted, bool down) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool highlighted, bool ticked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool buttonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLevelMeter (juce::Graphics&, int width, int height, float level) override;

    /** The one button drawing of this look: background, state overlay and the name as text. */
    void drawStandaloneButton (juce::Graphics&, float width, float height, const juce::String& name,
                               bool enabled, bool highlighted, bool down, bool toggled);

private:
    /** A w x h shape whose bottom-right corner is cut by `cut`. */
    static juce::Path cutCornerShape (float left, float top, float right, float bottom, float cut);

    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraStandaloneLookAndFeel)
};
