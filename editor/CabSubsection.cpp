#include "CabSubsection.h"

#include "EmbeddedImages.h"
#include "PluginParameters.h"

CabSubsection::CabSubsection (juce::AudioProcessorValueTreeState& tree)
    : EditorSection (tree, true),
      onButton (ParameterIds::cabOn),
      mix (ParameterIds::cabMix)
{
    initialiseSection();
    referenceHeight = artworkHeight;
    // An editor opened with the cabinet off must not offer its mix.
    updateIndicators();
}

void CabSubsection::connectComponents()
{
    addAndConnectButton (onButton.attachment, onButton.button, onButton.binding.parameterId, true);
    addConnectedSliderWithPopupAndMidi (mix.attachment, mix.slider, mix.midiMenu, mix.binding.parameterId, mix.valuePopup, true);
}

void CabSubsection::placeComponents()
{
    const auto origin = getLocalFloatBounds().getPosition();
    const auto w = getFloatWidth();
    const auto h = getFloatHeight();
    const auto a = 0.05f * h;
    onButton.button.setFloatBounds (origin.x + 1.7f * a, origin.y + 2.1f * a, a, a);

    const auto mixWidth = 0.6f * w;
    const auto mixHeight = 0.045f * h;
    mix.slider.setFloatBounds (origin.x + 0.5f * (w - mixWidth), origin.y + 0.16f * h - 0.5f * mixHeight, mixWidth, mixHeight);
    placeValuePopup (mix.slider, mix.valuePopup, -1.25f * mixHeight);
}

void CabSubsection::setLambdas()
{
    onButton.button.onClick = [this] { updateIndicators(); };
}

void CabSubsection::updateIndicators()
{
    mix.slider.setEnabled (onButton.button.getToggleState());
    repaint();
}

void CabSubsection::loadImages (bool wait)
{
    startImageTask ([this] { loadBackgroundImage(); });
    EditorSection::loadImages (wait);
}

void CabSubsection::loadBackgroundImage()
{
    loadBackgroundArtwork ("kestrovan_cab");
}

void CabSubsection::paint (juce::Graphics& g)
{
    // The artwork's own alpha is the shade's mask: only the cabinet darkens, not its surroundings.
    drawBackgroundArtwork (g, juce::RectanglePlacement::centred, isShaded() ? shadeAlpha : 0.0f);
}
