/*
 * Sets up the editable value pop-up's look. Both labels share one text colour, and the edit field
 * has no background or outline of its own. The value is cut to a set number of decimals without
 * the C library's formatting. Behind the labels sits a shadowed box, and the labels are sized to
 * cover only its body.
 */
#include "DorvoEditablePopupValueLabel.h"

#include <charconv>

#include "DropShadowBox.h"

DorvoEditablePopupValueLabel::DorvoEditablePopupValueLabel()
{
    textColour = colours->get (10);
    font = fonts->get (26);
    labelHeightFactor = 0.8f;

    for (auto* label : { &valueLabel, &editLabel })
        label->setColour (juce::Label::textColourId, colours->get (10));

    editLabel.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    editLabel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    editLabel.setColour (juce::Label::textWhenEditingColourId, colours->get (10));
    editLabel.setColour (juce::TextEditor::highlightColourId, juce::Colour::greyLevel (85.0f / 255.0f));
}

juce::String DorvoEditablePopupValueLabel::formatTruncated (float value, int decimalsToKeep)
{
    // "%f" without the C library: hosts may set a locale with a decimal comma.
    char buffer[400] {};
    // Six fixed decimals are printed and the tail is cut, so the value truncates rather than
    // rounds. For example, 2.379 prints as 2.379000 and, with one decimal, becomes 2.3.
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer) - 1, (double) value, std::chars_format::fixed, 6);
    const juce::String printed (buffer, (size_t) (result.ptr - buffer));

    const auto point = printed.indexOfChar ('.');
    // With zero decimals the cut keeps the point itself, as in "2.".
    return printed.substring (0, juce::jmin (printed.length(), point + decimalsToKeep + 1));
}

void DorvoEditablePopupValueLabel::setValue (float value)
{
    text = formatTruncated (value, decimals);
    repaint();
    valueLabel.setText (text, juce::dontSendNotification);
}

void DorvoEditablePopupValueLabel::paint (juce::Graphics& g)
{
    DropShadowBox::paint (g, getLocalFloatBounds(), colours->get (116), 0.05f * getFloatHeight());
}

void DorvoEditablePopupValueLabel::resized()
{
    const auto x = getFloatX(), y = getFloatY(), w = getFloatWidth(), h = getFloatHeight();
    // Taking 0.12 h off the width and height matches DropShadowBox's three shadow steps (3 x 0.04
    // h). The labels therefore sit over the box's body, not its shadow.
    valueLabel.setFloatBounds (x, y, w - 0.12f * h, 0.88f * h);
    editLabel.setFloatBounds (x, y - 1.0f, w - 0.12f * h, 0.88f * h);
    for (auto* label : { &valueLabel, &editLabel })
        label->setFont (font.withHeight (0.88f * h));
}
