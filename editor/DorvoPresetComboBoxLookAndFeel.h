#pragma once

#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "VontraColors.h"
#include "VontraFonts.h"

/** The style of the preset menu and its pop-up: the name drawn on its own,
    centred and shortened in the middle when it is too long, and a flat dark
    list whose category entry carries a chevron. */
class DorvoPresetComboBoxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DorvoPresetComboBoxLookAndFeel();

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;

    /** The text, or when it is wider than the width in that font, its
        beginning, "..." and its end: the longest such form that fits, cut
        around the middle ("..." alone when nothing fits). */
    static juce::String shortenInTheMiddle (const juce::String& text, const juce::Font& font, float width);

    /** The text an entry of the pop-up shows: a category entry ("User_category")
        shows its name up to the first "_". */
    static juce::String getShownItemText (const juce::String& itemText);
    static bool isCategory (const juce::String& itemText) { return itemText.contains ("category"); }

    /** The pop-up's font height: 0.55 of the menu's height once the menu is placed. */
    float popupFontHeight = 10.0f;

private:
    /** The text the menu shows: its own, or the text for no selection. */
    static juce::String getShownMenuText (const juce::ComboBox&);
    static juce::Rectangle<float> getFloatArea (const juce::Component&);

    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DorvoPresetComboBoxLookAndFeel)
};
