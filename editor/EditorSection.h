#pragma once

#include "VontraEditorSection.h"

/** The product's section base: adds image loading to the toolkit's section.
    Minimal form: the loading hook and the images-requested flag only. */
class EditorSection : public VontraEditorSection
{
public:
    EditorSection (juce::AudioProcessorValueTreeState& tree, bool drawsBackground);

    /** Decodes the section's artwork; with wait, returns only when it is decoded. */
    virtual void loadImages (bool wait);

    /** Set once the editor has asked for the images. */
    bool imagesRequested = false;

protected:
    const bool drawsBackground;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorSection)
};
