/*
 * Gives every panel a base that paints an optional background, dims itself on request and decodes
 * artwork on worker threads. Work goes into imageTasks through startImageTask; waitForImageTasks
 * joins it, and the destructor does the same. The background is decoded at the size it is shown.
 * When a paint finds a different shown size in physical pixels, requestBackgroundAt decodes a new
 * copy off the message thread and posts it back, where only the most recent request is taken. The
 * drawn result is kept in an ArtworkLayerCache between paints.
 */
#include "EditorSection.h"

#include <algorithm>
#include <chrono>

#include "EmbeddedImages.h"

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

    // Runs after the background, so subclasses draw on top of it.
    paintHook (g);
}

void EditorSection::paintOverChildren (juce::Graphics& g)
{
    // This runs after the children have painted, so the half-black cover dims the controls too.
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
    // Example: a scale of 17 gives a scaled value of 62.9.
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
    // Finished futures are dropped first, so the list does not grow with every request.
    forgetFinishedImageTasks();
    // Taken here, on the message thread, for the tasks to read.
    displayScale = (float) juce::Component::getApproximateScaleFactorForComponent (this);
    // std::launch::async forces a separate thread. The future is stored because a discarded async
    // future blocks until its work ends.
    imageTasks.push_back (std::async (std::launch::async, std::move (work)));
}

void EditorSection::waitForImageTasks()
{
    for (auto& task : imageTasks)
        if (task.valid())
            task.wait();

    imageTasks.clear();
}

void EditorSection::forgetFinishedImageTasks()
{
    // A zero wait only polls, so ready or invalid futures are removed without blocking.
    imageTasks.erase (std::remove_if (imageTasks.begin(), imageTasks.end(), [] (const std::future<void>& task)
                                      { return ! task.valid() || task.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }),
                      imageTasks.end());
}

void EditorSection::loadBackgroundArtwork (const std::string& imageName)
{
    backgroundArtwork = imageName;
    backgroundArtworkSize = getArtworkSize (imageName);
    // The requested size is recorded together with the decode, so a first paint at this same size
    // starts no second task.
    requestedBackgroundSize = getShownArtworkSize (backgroundArtworkSize, getLocalFloatBounds(), displayScale);
    backgroundImage = getCachedImageAtSize (imageName, requestedBackgroundSize);
}

void EditorSection::requestBackgroundAt (juce::Point<int> size)
{
    // Nothing is started when the size is unchanged or no artwork name is set, so a paint does not
    // start a task each time.
    if (size == requestedBackgroundSize || backgroundArtwork.empty())
        return;

    requestedBackgroundSize = size;
    // A SafePointer and copies of the name and size are captured, because the section may be gone
    // or may show other artwork before the task finishes.
    startImageTask ([section = juce::Component::SafePointer<EditorSection> (this), name = backgroundArtwork, size]
    {
        auto image = getCachedImageAtSize (name, size);
        // Posted back so that the members are written on the message thread, where paint reads
        // them.
        juce::MessageManager::callAsync ([section, image, size]
        {
            // Only the latest size asked for is taken: the window may have been resized again meanwhile.
            if (auto* alive = section.getComponent(); alive != nullptr && alive->requestedBackgroundSize == size)
            {
                alive->backgroundImage = image;
                alive->repaint();
            }
        });
    });
}

void EditorSection::drawBackgroundArtwork (juce::Graphics& g, juce::RectanglePlacement placement, float shade)
{
    if (! backgroundImage.isValid())
        return;

    const auto area = getLocalFloatBounds();
    if (! backgroundArtwork.empty())
        requestBackgroundAt (getShownArtworkSize (backgroundArtworkSize, area, g.getInternalContext().getPhysicalPixelScaleFactor()));

    const ArtworkLayerCache::Source source { backgroundImage, area, placement.getFlags(), shade };
    backgroundLayer.draw (g, getLocalBounds(), source, [&] (juce::Graphics& layer)
    {
        layer.drawImage (backgroundImage, area, placement);
        if (shade > 0.0f)
        {
            layer.setColour (juce::Colours::black.withAlpha (shade));
            // The last argument fills with the current colour through the image's alpha, so black
            // covers only the artwork's opaque pixels.
            layer.drawImage (backgroundImage, area, placement, true);
        }
    });
}

void EditorSection::placeValuePopup (PopupLabelManager& slider, PopupValueLabel& popup, float yOffset)
{
    // Example: at a section scale of 17 the pop-up is 47.6 by 17.
    popup.popupWidth = 2.8f * sectionScale;
    popup.popupHeight = sectionScale;
    popup.xOffset = 0.0f;
    popup.yOffset = yOffset;
    slider.placePopupLabel();
}
