/*
 * Provides the shared pop-up panel. Resizing runs the subclass's layout hooks, places the quit
 * button, then rebuilds the cut-corner outline that paint fills before the subclass paints its
 * content. The chamfer and quit button scale with the parent's size, so pop-ups of different sizes
 * look alike. open and close wrap visibility changes around the owner's callbacks.
 */
#include "VontraPopupWindow.h"

VontraPopupWindow::VontraPopupWindow (const juce::String& name) : FloatPrecisionComponent (name)
{
    addAndMakeVisible (quitButton);
    quitButton.onClick = [this] { close(); };
}

VontraPopupWindow::~VontraPopupWindow() = default;

void VontraPopupWindow::open()
{
    setVisible (true);
    toFront (true);
    onShow();
    popupShown();
}

void VontraPopupWindow::close()
{
    setVisible (false);
    onClose();
}

void VontraPopupWindow::resized()
{
    // The quit button is placed after both content hooks, so its bounds win over any set in
    // layoutContent or contentLaidOut.
    layoutContent();
    contentLaidOut();
    placeQuitButton();
    rebuildOutline();
}

void VontraPopupWindow::rebuildOutline()
{
    const auto area = getLocalFloatBounds();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // The chamfer follows the editor's size, so every pop-up's cut corner matches.
    const auto* parent = getParentComponent();
    // For example, an 800 x 600 editor gives an 8-pixel cut; without a parent, the cut is 2.5 % of
    // the pop-up's own height.
    const auto chamfer = parent != nullptr ? 0.01f * (float) juce::jmax (parent->getWidth(), parent->getHeight())
                                           : 0.025f * h;

    outline.clear();
    outline.startNewSubPath (x, y);
    outline.lineTo (x + w, y);
    outline.lineTo (x + w, y + h - chamfer);
    outline.lineTo (x + w - chamfer, y + h);
    outline.lineTo (x, y + h);
    outline.closeSubPath();
}

float VontraPopupWindow::quitButtonSide() const
{
    const auto* parent = getParentComponent();

    if (parent == nullptr)
        return 0.06f * getFloatHeight();

    // An 800 x 600 editor gives 0.04 x 600 = 24 before quitButtonScale; a 400 x 600 one gives 0.05
    // x 400 = 20.
    const auto side = parent->getWidth() < parent->getHeight() ? 0.05f * (float) parent->getWidth()
                                                               : 0.04f * (float) parent->getHeight();
    return side * quitButtonScale;
}

void VontraPopupWindow::placeQuitButton()
{
    const auto area = getLocalFloatBounds();
    const auto a = quitButtonSide();
    // Inset by 0.3 of its side from both the top and right edges.
    quitButton.setFloatBounds (area.getRight() - 1.3f * a, area.getY() + 0.3f * a, a, a);
}

void VontraPopupWindow::paint (juce::Graphics& g)
{
    g.setColour (colours->get (111));
    g.fillPath (outline);
    paintContent (g);
}
