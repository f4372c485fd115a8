#pragma once

#include <memory>
#include "FloatPrecisionComponent.h"
#include "NewDorvoSectionsBar.h"
#include "VontraColors.h"

/** Holds the sections bar and draws the thin line, with a dot at each end,
    that joins its three buttons. Lays itself out from its parent's (the editor's) size. */
class SectionsBarSection : public FloatPrecisionComponent
{
public:
    SectionsBarSection (const juce::String& name, juce::AudioProcessorValueTreeState& tree);

    void paint (juce::Graphics&) override;
    void resized() override;

    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    NewDorvoSectionsBar sectionsBar;

private:
    juce::Point<float> parentSize() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionsBarSection)
};
