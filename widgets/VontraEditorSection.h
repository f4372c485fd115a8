#pragma once

#include "ComponentParameterConnections.h"
#include "FloatPrecisionComponent.h"
#include "ReferencePlacementManager.h"
#include "SectionMidiPopupsManager.h"

/** Base of every editor section: runs the section's set-up and layout as
    fixed sequences of hooks that concrete sections override. A concrete
    section calls initialiseSection() as the last statement of its constructor. */
class VontraEditorSection : public FloatPrecisionComponent,
                            public ComponentParameterConnections,
                            public SectionMidiPopupsManager,
                            public ReferencePlacementManager
{
public:
    explicit VontraEditorSection (juce::AudioProcessorValueTreeState& tree);

    /** Set-up, in order: hooks A, B, connectComponents, hook C, the MIDI menus
        (set up, added as hidden children, learn and right-click wiring), hook D,
        setLambdas, hook E. */
    void initialiseSection();

    /** Layout, in order: resizedHookA, resizedHookB, placeComponents. */
    void resized() override;

    virtual void updateIndicators() {}
    virtual void refreshContents() {}
    virtual void setScale (float newScale);
    virtual void initialiseHookA() {}
    virtual void initialiseHookB() {}
    virtual void connectComponents() {}
    virtual void resizedHookB() {}
    virtual void placeComponents() {}
    virtual void initialiseHookE() {}
    virtual void setLambdas() {}
    virtual void initialiseHookC() {}
    virtual void resizedHookA() {}
    virtual void initialiseHookD() {}
    virtual void scaleChanged (float) {}

    float getScale() const noexcept { return scale; }

protected:
    juce::AudioProcessorValueTreeState& parameters;
    float scale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraEditorSection)
};
