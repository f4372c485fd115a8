#include "VontraListBox.h"

void VontraListBox::paint (juce::Graphics& g)
{
    // A list whose model was set after construction shows its rows from the first paint on.
    if (! contentUpdated)
    {
        contentUpdated = true;
        updateContent();
    }

    g.fillAll (colours->get (2));

    const auto area = getLocalFloatBounds();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto c = cornerSize;

    juce::Path field;
    field.startNewSubPath (x + c, y);
    field.lineTo (x + w, y);
    field.lineTo (x + w, y + h - c);
    field.lineTo (x + w - c, y + h);
    field.lineTo (x, y + h);
    field.lineTo (x, y + c);
    field.closeSubPath();

    g.setColour (colours->get (60));
    g.fillPath (field);
}
