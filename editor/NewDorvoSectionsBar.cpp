/*
 * Lays out and binds the three stage switches. The constructor connects each control's button to
 * its parameter, and resized makes the buttons squares as tall as the bar, with equal gaps between
 * them.
 */
#include "NewDorvoSectionsBar.h"

#include "PluginParameters.h"

NewDorvoSectionsBar::NewDorvoSectionsBar (const juce::String& name, juce::AudioProcessorValueTreeState& tree)
    : FloatPrecisionComponent (name),
      ComponentParameterConnections (tree),
      parameters (tree),
      stompControl ("stomp section", "stomp_icon", ParameterIds::stompOn),
      ampControl ("amp section", "amp_icon", ParameterIds::powerAmpOn),
      cabControl ("top cab section", "cab_icon", ParameterIds::cabOn)
{
    for (auto* control : { &stompControl, &ampControl, &cabControl })
        addAndConnectButton (control->attachment, control->button, control->binding.parameterId, true);
}

void NewDorvoSectionsBar::setStrokeThickness (float thickness)
{
    for (auto* button : buttons)
        button->setStrokeThickness (thickness);
}

void NewDorvoSectionsBar::resized()
{
    const auto area = getLocalFloatBounds();
    buttonHeight = area.getHeight();
    buttonWidth = buttonHeight;
    // The two gaps share the width that is left after three squares. A 200 x 40 bar gives 40 px
    // gaps and buttons at x 0, 80 and 160.
    gap = (area.getWidth() - 3.0f * buttonWidth) / 2.0f;
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setFloatBounds (area.getX() + (float) i * (buttonWidth + gap), area.getY(), buttonWidth, buttonHeight);
}
