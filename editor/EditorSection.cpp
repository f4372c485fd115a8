#include "EditorSection.h"

EditorSection::EditorSection (juce::AudioProcessorValueTreeState& tree, bool drawsBackgroundImage)
    : VontraEditorSection (tree), drawsBackground (drawsBackgroundImage)
{
}

EditorSection::~EditorSection()
{
    // A task still running would write into members that are about to go.
    waitForImageTasks();
}

void EditorSection::paint (juce::Graphics& g)
{
    if (drawsBackground)
        drawBackgroundArtwork (g, juce::RectanglePlacement::stretchToFit);

    paintHook (g);
}

void EditorSection::paintOverChildren (juce::Graphics& g)
{
    if (isDimmed (g))
    {
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRect (getLocalFloatBounds());
    }
}

void EditorSection::setScale (float newScale)
{
    VontraEditorSection::scale = newScale;
    sectionScale = newScale;
    scaledValue = 3.7f * newScale;
    scaleChanged (scaledValue);
}

void EditorSection::loadImages (bool wait)
{
    if (wait)
        waitForImageTasks();
}

void EditorSection::startImageTask (std::function<void()> work)
{
    imageTasks.push_back (std::async (std::launch::async, std::move (work)));
}

void EditorSection::waitForImageTasks()
{
    for (auto& task : imageTasks)
        if (task.valid())
            task.wait();

    imageTasks.clear();
}

void EditorSection::drawBackgroundArtwork (juce::Graphics& g, juce::RectanglePlacement placement, float shade)
{
    if (! backgroundImage.isValid())
        return;

    const auto area = getLocalFloatBounds();
    const ArtworkLayerCache::Source source { backgroundImage, area, placement.getFlags(), shade };
    backgroundLayer.draw (g, getLocalBounds(), source, [&] (juce::Graphics& layer)
    {
        layer.drawImage (backgroundImage, area, placement);
        if (shade > 0.0f)
        {
            layer.setColour (juce::Colours::black.withAlpha (shade));
            layer.drawImage (backgroundImage, area, placement, true);
        }
    });
}

void EditorSection::placeValuePopup (PopupLabelManager& slider, PopupValueLabel& popup, float yOffset)
{
    popup.popupWidth = 2.8f * sectionScale;
    popup.popupHeight = sectionScale;
    popup.xOffset = 0.0f;
    popup.yOffset = yOffset;
    slider.placePopupLabel();
}
