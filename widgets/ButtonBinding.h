#pragma once

#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterButtonAttachment.h"

/** Binds a button to a parameter: the first member of a control bundle, so a
    section connects all its bundles in one loop. Owns nothing. */
struct ButtonBinding
{
    using Holder = std::unique_ptr<ParameterButtonAttachment>;

    ButtonBinding (const juce::String& id, Holder& holder, juce::Component& button)
        : control (&button), attachmentHolder (&holder), parameterId (id) {}

    juce::Component* control;
    Holder* attachmentHolder;
    juce::String parameterId;
};
