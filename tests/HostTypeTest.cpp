#include <gtest/gtest.h>

#include "HostType.h"
#include "PresetBarFactory.h"
#include "PresetManagerComponent.h"
#include "Processor.h"
#include "support/PresetTestHelpers.h"
#include "support/TemporaryHome.h"
#include "support/WrapperTypeScope.h"

using namespace PresetTestHelpers;
using Host = juce::PluginHostType;

namespace
{
    /** A host state naming the preset Clean, unmodified, on its first load in Pro Tools. */
    juce::MemoryBlock cleanHostState (Processor& processor)
    {
        auto state = stateXml (processor, true);
        state->setAttribute ("PresetName", "Clean");
        state->setAttribute ("presetWasModified", 0);
        state->setAttribute ("first-load-pro-tools", 1);
        return blobOf (*state);
    }

    void applyHostState (Processor& processor)
    {
        const auto blob = cleanHostState (processor);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    void dispatchFor (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Attaches a preset bar, lets prepare mark it, applies a host state and
        runs the work that posts to the bar. */
    std::unique_ptr<PresetManagerComponent> applyHostStateWithBar (Processor& processor,
                                                                   const std::function<void (PresetManagerComponent&)>& prepare)
    {
        auto bar = PresetBarFactory::createFor (processor.presetManager, nullptr, true);
        dispatchFor (100);
        prepare (*bar);
        applyHostState (processor);
        dispatchFor (100);
        return bar;
    }

    struct HostBranches : ::testing::Test
    {
        TemporaryHome home;
    };
}

TEST (HostTypeSeam, StandsInForAHostWhileItLivesAndRestoresTheDetectedOne)
{
    const auto detected = Host().type;
    EXPECT_EQ (hostType().type, detected);

    {
        HostType::ScopedOverride bitwig (Host::BitwigStudio);
        EXPECT_TRUE (hostType().isBitwigStudio());

        {
            HostType::ScopedOverride live (Host::AbletonLive11);
            EXPECT_TRUE (hostType().isAbletonLive());
            EXPECT_FALSE (hostType().isBitwigStudio());
        }

        EXPECT_TRUE (hostType().isBitwigStudio());
    }

    EXPECT_EQ (hostType().type, detected);
}

// Under AAX in Pro Tools the first host state clears the first-load flag, so
// the next state the host stores carries "first-load-pro-tools" = 0.
TEST_F (HostBranches, ProToolsUnderAaxClearsTheFirstLoadFlagOnTheFirstHostState)
{
    struct Case { Host::HostType host; juce::AudioProcessor::WrapperType wrapper; int flagAfter; };
    const Case cases[] = {
        { Host::AvidProTools, juce::AudioProcessor::wrapperType_AAX, 0 },
        { Host::AvidProTools, juce::AudioProcessor::wrapperType_VST3, 1 },
        { Host::UnknownHost, juce::AudioProcessor::wrapperType_AAX, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.host) + " " + juce::String ((int) c.wrapper));
        HostType::ScopedOverride host (c.host);
        WrapperTypeScope wrapper (c.wrapper);
        Processor processor;
        ASSERT_EQ (processor.wrapperType, c.wrapper);

        applyHostState (processor);
        EXPECT_EQ (processor.presetManager.getPresetName(), "Clean");
        EXPECT_EQ (stateXml (processor, true)->getIntAttribute ("first-load-pro-tools", -1), c.flagAfter);
    }
}

// In Bitwig Studio the preset bar rebuilds its list after every host state.
TEST_F (HostBranches, BitwigRebuildsThePresetListAfterAHostState)
{
    for (const auto host : { Host::BitwigStudio, Host::UnknownHost })
    {
        SCOPED_TRACE ((int) host);
        HostType::ScopedOverride pretend (host);
        WrapperTypeScope wrapper (juce::AudioProcessor::wrapperType_VST3);
        Processor processor;
        const auto bar = applyHostStateWithBar (processor, [] (auto& b) { b.presetMenu.clear (juce::dontSendNotification); });
        EXPECT_EQ (bar->presetMenu.getRootMenu()->getNumItems() > 0, host == Host::BitwigStudio);
    }
}

// In FL Studio the preset bar's menu text follows the restored preset name.
TEST_F (HostBranches, FlStudioShowsTheRestoredNameInThePresetMenu)
{
    for (const auto host : { Host::FruityLoops, Host::UnknownHost })
    {
        SCOPED_TRACE ((int) host);
        HostType::ScopedOverride pretend (host);
        WrapperTypeScope wrapper (juce::AudioProcessor::wrapperType_VST3);
        Processor processor;
        const auto bar = applyHostStateWithBar (processor, [] (auto& b)
        {
            b.presetMenu.setText ("something else", juce::dontSendNotification);
        });
        EXPECT_EQ (bar->getPresetMenuText(), host == Host::FruityLoops ? "Clean" : "something else");
    }
}
