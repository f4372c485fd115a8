#pragma once

#include <memory>
#include "FloatPrecisionComponent.h"
#include "NewDorvoSectionsBar.h"
#include "VontraColors.h"

/** The holder the editor places around the sections bar.
    Minimal form: holds the bar and gives it the holder's area. */
class SectionsBarSection : public FloatPrecisionComponent
{
public:
    SectionsBarSection (const juce::String& name, juce::AudioProcessorValueTreeState& tree);

    void resized() override;

    NewDorvoSectionsBar sectionsBar;

private:
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionsBarSection)
};
