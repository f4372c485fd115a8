#include "MainSection.h"

#include "VontraMidiMenu.h"

namespace
{
    /** A panel's height as a share of the editor's, its width-to-height ratio
        (that of its artwork) and its centre as shares of the editor's size. */
    struct PanelPlacement
    {
        float heightShare, aspect, centreX, centreY;
    };

    constexpr std::array<PanelPlacement, 3> panelPlacements { { { 0.65f, 0.75741076f, 0.2f, 0.52f },
                                                                { 0.4f, 1.2609665f, 0.655f, 0.346f },
                                                                { 0.61f, 1.5566503f, 0.655f, 0.73f } } };
}

MainSection::MainSection (juce::AudioProcessorValueTreeState& tree)
    : EditorSection (tree, false),
      kestrovanSubsection (tree),
      powerampSubsection (tree),
      cabSubsection (tree)
{
    initialiseSection();
}

void MainSection::connectComponents()
{
    for (auto* panel : subsections)
        addAndMakeVisible (panel);
}

void MainSection::placeComponents()
{
    const auto origin = getLocalFloatBounds().getPosition();
    const auto w = getFloatWidth();
    const auto h = getFloatHeight();
    for (size_t i = 0; i < subsections.size(); ++i)
    {
        const auto& placement = panelPlacements[i];
        const auto panelHeight = placement.heightShare * h;
        const auto panelWidth = panelHeight * placement.aspect;
        subsections[i]->setFloatBounds (origin.x + placement.centreX * w - 0.5f * panelWidth,
                                        origin.y + placement.centreY * h - 0.5f * panelHeight,
                                        panelWidth, panelHeight);
    }
}

void MainSection::scaleChanged (float)
{
    for (auto* panel : subsections)
        panel->setScale (sectionScale);
}

void MainSection::updateIndicators()
{
    for (auto* panel : subsections)
        panel->updateIndicators();
}

void MainSection::loadImages (bool wait)
{
    // Every panel's tasks start before any is waited for: the five decode side
    // by side, so the window waits for the longest one rather than the sum of
    // each panel's longest.
    for (auto* panel : subsections)
        panel->loadImages (false);

    if (wait)
        for (auto* panel : subsections)
            panel->waitForImageTasks();

    EditorSection::loadImages (wait);
}

void MainSection::placeMidiMenus (float)
{
    for (auto* panel : subsections)
        panel->setMidiMenuScale (midiMenuScale);
}

void MainSection::setMidiMenusVisible (bool shown)
{
    for (auto* panel : subsections)
        panel->setMidiMenusVisible (shown);
}

void MainSection::setMidiLearnLambdasForSubsections()
{
    for (auto* panel : subsections)
        panel->onMidiLearnRequested = [this] (juce::String target, VontraMidiMenu* menu)
        {
            if (auto callback = onMidiLearnRequested)
                callback (target, menu);
        };
}
