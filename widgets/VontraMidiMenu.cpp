/*
 * Builds the MIDI menu from a key label above a learn button and places it against its anchor
 * control. It hides through a one-shot timer that checks whether the mouse is still over it. The
 * pinned flag stops toggling, the hide countdown and the timer's hide, so a pinned menu keeps
 * whatever visibility it has.
 */
#include "VontraMidiMenu.h"

#include "DropShadowBox.h"

VontraMidiMenu::VontraMidiMenu (const juce::String& name)
    : FloatPrecisionComponent (name),
      label (name, {}),
      learnButton (name)
{
    label.setColour (juce::Label::textColourId, colours->get (10));
    label.setTextThreadSafe ({});

    learnButton.onClick = [this] { if (auto callback = onLearnClicked) callback(); };
    // Leaving the learn button counts as leaving the menu.
    learnButton.onMouseExitEvent = [this] (const juce::MouseEvent& e) { mouseExit (e.getEventRelativeTo (this)); };

    addAndMakeVisible (label);
    addAndMakeVisible (learnButton);
    // The menu starts hidden, and hitTest rejects every point until it is shown.
    setVisible (false);
}

void VontraMidiMenu::placeNextToAnchor (float scale)
{
    if (anchor == nullptr)
        return;

    // With scale 40 and an anchor at x 100, width 60, the menu is 92×40 and sits 30 above the
    // anchor top. On the right it starts at 100 + 60 − 69 = 91.
    const auto menuWidth = 2.3f * scale;
    const auto menuHeight = scale;
    const auto r = anchor->getFloatBounds();
    const auto y = r.getY() - 0.75f * scale;
    // Covers the control's top corner on the side it opens.
    const auto x = anchorOnRight ? r.getX() + r.getWidth() - 0.75f * menuWidth
                                 : r.getX() - 0.25f * menuWidth;
    setFloatBounds (x, y, menuWidth, menuHeight);
}

void VontraMidiMenu::startHideTimer()
{
    if (! pinned)
        startTimer (hideDelayMs);
}

void VontraMidiMenu::toggleUnlessPinned()
{
    if (! pinned)
        setVisible (! isVisible());
}

void VontraMidiMenu::paint (juce::Graphics& g)
{
    DropShadowBox::paint (g, getLocalFloatBounds(), colours->get (71), 0.0f);
}

void VontraMidiMenu::resized()
{
    const auto x = getFloatX(), y = getFloatY(), h = getFloatHeight();
    // The body leaves 0.12 × height free at the right and bottom and is split evenly: at 92×40 the
    // label and the button are each 87.2×17.6.
    const auto bodyWidth = getFloatWidth() - 0.12f * h;
    const auto bodyHeight = 0.88f * h;
    label.setFloatBounds (x, y, bodyWidth, bodyHeight / 2.0f);
    learnButton.setFloatBounds (x, y + bodyHeight / 2.0f, bodyWidth, bodyHeight / 2.0f);
}

void VontraMidiMenu::mouseExit (const juce::MouseEvent&)
{
    startHideTimer();
}

bool VontraMidiMenu::hitTest (int, int)
{
    return isVisible();
}

void VontraMidiMenu::timerCallback()
{
    stopTimer();
    // Stopping here makes the countdown fire only once. The menu stays visible while the mouse is
    // over it or any of its children.
    if (pinned)
        return;
    if (! isMouseOver (true))
        setVisible (false);
}
