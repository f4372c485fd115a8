#include "DorvoPresetComboBoxLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include "FloatPrecision.h"

DorvoPresetComboBoxLookAndFeel::DorvoPresetComboBoxLookAndFeel()
{
    setColour (juce::ComboBox::textColourId, colours->get (28));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
}

juce::Rectangle<float> DorvoPresetComboBoxLookAndFeel::getFloatArea (const juce::Component& component)
{
    if (const auto* precise = dynamic_cast<const FloatPrecision*> (&component))
        if (precise->getFloatWidth() > 0.0f && precise->getFloatHeight() > 0.0f)
            return precise->getLocalFloatBounds();

    return component.getLocalBounds().toFloat();
}

juce::String DorvoPresetComboBoxLookAndFeel::getShownMenuText (const juce::ComboBox& box)
{
    const auto text = box.getText();
    return text.isNotEmpty() ? text : box.getTextWhenNothingSelected();
}

//==============================================================================
void DorvoPresetComboBoxLookAndFeel::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int,
                                                   juce::ComboBox& box)
{
    const auto area = getFloatArea (box);
    const auto h = area.getHeight();

    g.setColour (colours->get (box.isPopupActive() ? 9 : box.isMouseOver (true) ? 10 : 28));
    const auto font = fonts->get (25).withHeight (0.52f * h);
    g.setFont (font);

    const auto textArea = area.reduced (0.02f * h, 0.0f);
    g.drawText (shortenInTheMiddle (getShownMenuText (box), font, textArea.getWidth()), textArea,
                juce::Justification::centred, false);
}

void DorvoPresetComboBoxLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&,
                                                                          juce::Label&)
{
    // drawComboBox shows that text in the menu's own place and style.
}

juce::Font DorvoPresetComboBoxLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return fonts->get (25).withHeight (0.6f * getFloatArea (box).getHeight());
}

void DorvoPresetComboBoxLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto w = (float) box.getWidth(), h = (float) box.getHeight();
    label.setBounds (juce::Rectangle<float> (0.2f * w, 0.0f, 0.6f * w, 1.5f * h).toNearestInt());
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, juce::Colours::transparentBlack);
    label.setVisible (false);
    popupFontHeight = 0.55f * getFloatArea (box).getHeight();
}

juce::PopupMenu::Options DorvoPresetComboBoxLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box,
                                                                                         juce::Label& label)
{
    return juce::PopupMenu::Options().withTargetComponent (&box)
                                     .withItemThatMustBeVisible (1)
                                     .withInitiallySelectedItem (box.getSelectedId())
                                     .withStandardItemHeight (label.getHeight())
                                     .withMinimumWidth (box.getWidth())
                                     .withMaximumNumColumns (3);
}

//==============================================================================
void DorvoPresetComboBoxLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (colours->get (114));
    g.fillRect (0, 0, width, height);
}

juce::Font DorvoPresetComboBoxLookAndFeel::getPopupMenuFont()
{
    return fonts->get (25).withHeight (10.0f);
}

juce::String DorvoPresetComboBoxLookAndFeel::getShownItemText (const juce::String& itemText)
{
    return isCategory (itemText) ? itemText.upToFirstOccurrenceOf ("_", false, false) : itemText;
}

void DorvoPresetComboBoxLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                        bool isSeparator, bool, bool isHighlighted, bool isTicked,
                                                        bool, const juce::String& text, const juce::String&,
                                                        const juce::Drawable*, const juce::Colour*)
{
    if (isSeparator)
        return;

    const auto bounds = area.toFloat();
    const auto w = bounds.getWidth(), h = bounds.getHeight();
    const auto d = 0.0075f * w;

    if (isTicked || isHighlighted)
    {
        g.setColour (colours->get (isTicked ? 112 : 113));
        g.fillRect (juce::Rectangle<float> (bounds.getX() + d, bounds.getY() + d, w - 2.0f * d, h - 2.0f * d));
    }

    if (isCategory (text))
    {
        const auto hh = 0.3f * h, l = 0.6f * hh;
        const auto x0 = bounds.getX() + w - l - 1.2f * l, y0 = bounds.getY() + (h - hh) / 2.0f;
        juce::Path chevron;
        chevron.startNewSubPath (x0, y0);
        chevron.lineTo (x0 + l, y0 + hh / 2.0f);
        chevron.lineTo (x0, y0 + hh);

        const auto white = colours->get (9);
        g.setColour (isTicked || isHighlighted ? white : white.withAlpha (0.65f));
        g.strokePath (chevron, juce::PathStrokeType (0.025f * h, juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));
    }

    const auto font = fonts->get (25).withHeight (popupFontHeight);
    const juce::Rectangle<float> textArea (bounds.getX() + 0.5f * h, bounds.getY(), w - h, h);
    g.setColour (colours->get (isTicked ? 9 : 10));
    g.setFont (font);
    g.drawText (shortenInTheMiddle (getShownItemText (text), font, textArea.getWidth()), textArea,
                juce::Justification::centred, false);
}

void DorvoPresetComboBoxLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                                int standardMenuItemHeight, int& idealWidth,
                                                                int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = juce::roundToInt (0.25f * popupFontHeight);
        return;
    }

    auto fontHeight = popupFontHeight;
    if (standardMenuItemHeight > 0)
        fontHeight = juce::jmin (fontHeight, (float) standardMenuItemHeight / 1.3f);

    const auto font = fonts->get (25).withHeight (fontHeight);
    const auto measured = text.length() > 40 ? text.substring (0, 19) + "..." + text.substring (text.length() - 19)
                                             : text;

    idealHeight = juce::roundToInt (font.getHeight() * 2.1f);
    idealWidth = 2 * idealHeight + juce::roundToInt (font.getStringWidthFloat (measured));
}

juce::Component* DorvoPresetComboBoxLookAndFeel::getParentComponentForMenuOptions (
    const juce::PopupMenu::Options& options)
{
    if (options.getParentComponent() == nullptr)
        if (auto* target = options.getTargetComponent())
            if (auto* editor = target->findParentComponentOfClass<juce::AudioProcessorEditor>())
                return editor;

    return juce::LookAndFeel_V4::getParentComponentForMenuOptions (options);
}

//==============================================================================
juce::String DorvoPresetComboBoxLookAndFeel::shortenInTheMiddle (const juce::String& text, const juce::Font& font,
                                                                 float width)
{
    if (font.getStringWidthFloat (text) <= width)
        return text;

    const auto n = text.length();
    for (int k = 0; n / 2 - (k + 1) >= 0; ++k)
    {
        const auto candidate = text.substring (0, n / 2 - (k + 1)) + "..." + text.substring (n / 2 + 1 + k);
        if (font.getStringWidthFloat (candidate) <= width)
            return candidate;
    }

    return "...";
}
