/*
 * Paints the name dialogs' text field and its context menu. The field gets a flat fill from the
 * shared colour table and no outline. The menu draws no background of its own, so each item's
 * filled rectangle makes up the whole menu. getPopupMenuFont sets the item height the menu lays
 * out, and drawPopupMenuItem scales its text to whatever height it receives.
 */
#include "DorvoSavePresetWindowLookAndFeel.h"

void DorvoSavePresetWindowLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                                 juce::TextEditor&)
{
    g.setColour (colours->get (164));
    g.fillRect (0, 0, width, height);
}

// Left empty so that no border is drawn around the field.
void DorvoSavePresetWindowLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}

void DorvoSavePresetWindowLookAndFeel::drawPopupMenuBackground (juce::Graphics&, int, int)
{
    // The items fill the whole menu themselves.
}

juce::Font DorvoSavePresetWindowLookAndFeel::getPopupMenuFont()
{
    // The menu's items are sized from this font: at 20 px they come out about
    // 26 px high, which keeps their text readable.
    return fonts->get (27).withHeight (contextMenuFontHeight);
}

void DorvoSavePresetWindowLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                          bool, bool, bool isHighlighted, bool isTicked, bool,
                                                          const juce::String& text, const juce::String&,
                                                          const juce::Drawable*, const juce::Colour*)
{
    const auto bounds = area.toFloat();
    // Ticked is tested before highlighted, so a ticked item under the mouse still shows as ticked.
    g.setColour (colours->get (isTicked ? 112 : isHighlighted ? 113 : 114));
    g.fillRect (bounds);

    const auto white = colours->get (9);
    // Items that are neither ticked nor highlighted draw the same colour at 65% opacity.
    g.setColour (isTicked || isHighlighted ? white : white.withAlpha (0.65f));
    // Text height follows the row it is given: a 26 px row gets text about 10.9 px high.
    g.setFont (fonts->get (27).withHeight (0.42f * bounds.getHeight()));
    // Only the text before the first underscore is drawn; a name with no underscore is drawn
    // whole.
    g.drawText (text.upToFirstOccurrenceOf ("_", false, false), bounds, juce::Justification::centred, true);
}
