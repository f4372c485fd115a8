#pragma once

#include <array>

#include "ComponentParameterConnections.h"
#include "FloatPrecisionComponent.h"
#include "SectionButtonControl.h"

/** A row of three square buttons that switch the stomp, power-amp and cabinet
    stages on and off, spread evenly over the bar's width. */
class NewDorvoSectionsBar : public FloatPrecisionComponent,
                            public ComponentParameterConnections
{
public:
    NewDorvoSectionsBar (const juce::String& name, juce::AudioProcessorValueTreeState& tree);

    void resized() override;

    /** Each button's outline thickness. */
    void setStrokeThickness (float thickness);

    juce::AudioProcessorValueTreeState& parameters;
    SectionButtonControl stompControl, ampControl, cabControl;
    std::array<SectionButton*, 3> buttons { &stompControl.button, &ampControl.button, &cabControl.button };

private:
    float buttonWidth = 1.0f, buttonHeight = 1.0f, gap = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewDorvoSectionsBar)
};
