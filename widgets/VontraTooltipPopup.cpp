#include "VontraTooltipPopup.h"

#include "DropShadowBox.h"
#include "TooltipConnection.h"

// Draws a tooltip box: a drop-shadowed rectangle in a shared palette colour, with the text centred
// inside at a font height scaled to the box. Mouse clicks pass through to what lies beneath.
VontraTooltipPopup::VontraTooltipPopup (const juce::String& name, const juce::String& tooltipText, juce::Component* owner)
    : FloatPrecisionComponent (name), text (tooltipText)
{
    setInterceptsMouseClicks (false, false);
    // A null owner, or one that is not a TooltipConnection, casts to null and is left unlinked.
    if (auto* connection = dynamic_cast<TooltipConnection*> (owner))
        connection->tooltipPopup = this;
}

VontraTooltipPopup::VontraTooltipPopup (const juce::String& name)
    : FloatPrecisionComponent (name)
{
    setInterceptsMouseClicks (false, false);
}

void VontraTooltipPopup::paint (juce::Graphics& g)
{
    const auto h = getFloatHeight();
    // The last argument scales with the box, so a 40-pixel-tall box gives 2.
    DropShadowBox::paint (g, getLocalFloatBounds(), colours->get (116), 0.05f * h);
    drawTooltipText (g);
}

void VontraTooltipPopup::drawTooltipText (juce::Graphics& g)
{
    const auto h = getFloatHeight();
    g.setColour (colours->get (10));
    g.setFont (fonts->get (26).withHeight (0.8f * h));
    // The text area is 12% of the height smaller in width and height, which is 4.8 pixels for h =
    // 40. Text too long for it ends in an ellipsis.
    g.drawText (text, juce::Rectangle<float> (getFloatX(), getFloatY(), getFloatWidth() - 0.12f * h, h - 0.12f * h),
                juce::Justification::centred, true);
}
