#pragma once

#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "VontraColors.h"
#include "VontraFonts.h"

/** The style of the editor's name dialogs: a flat, borderless name field and
    a plain dark context menu for it. The dialogs set the colours of their
    text on it. */
class DorvoSavePresetWindowLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DorvoSavePresetWindowLookAndFeel() = default;

    static constexpr float contextMenuFontHeight = 20.0f;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

private:
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DorvoSavePresetWindowLookAndFeel)
};
