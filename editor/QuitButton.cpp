#include "QuitButton.h"

void QuitButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto area = getLocalFloatBounds();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (down || highlighted)
    {
        g.setColour (colours->get (down ? 33 : 34).withAlpha (0.8f));
        g.fillRoundedRectangle (area, 0.2f * h);
    }

    g.setColour (colours->get (down || highlighted ? 9 : 12));
    g.drawLine (x + 0.31f * w, y + 0.31f * h, x + 0.69f * w, y + 0.69f * h, 1.0f);
    g.drawLine (x + 0.31f * w, y + 0.69f * h, x + 0.69f * w, y + 0.31f * h, 1.0f);
}
