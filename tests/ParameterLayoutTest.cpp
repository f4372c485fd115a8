#include <gtest/gtest.h>

#include "PluginParameters.h"
#include "Processor.h"
#include "support/WrapperTypeScope.h"

namespace
{
    enum class Kind { floating, integer, boolean };

    struct ParameterRow
    {
        const char* id;
        const char* shownName;
        Kind kind;
        float minimum, maximum, step, defaultValue;
    };

    // In the order the host sees them.
    const ParameterRow pluginParameters[] = {
        { "input-gain", "Input Gain", Kind::floating, -12.0f, 12.0f, 0.1f, 0.0f },
        { "output-gain", "Output Gain", Kind::floating, -12.0f, 12.0f, 0.1f, 0.0f },
        { "gate-threshold", "Gate Threshold", Kind::floating, -100.0f, 0.0f, 0.1f, -100.0f },
        { "input-transpose", "Input Transpose", Kind::integer, -12.0f, 12.0f, 1.0f, 0.0f },
        { "stomp-on", "Stomp: On", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f },
        { "power-amp-on", "Power Amp: On", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f },
        { "cab-on", "Cab: On", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f },
        { "kestrovan-boost", "Kestrovan: Boost", Kind::boolean, 0.0f, 1.0f, 1.0f, 0.0f },
        { "kestrovan-low", "Kestrovan: Low", Kind::floating, 0.0f, 10.0f, 0.1f, 5.0f },
        { "kestrovan-mid", "Kestrovan: Mid", Kind::floating, 0.0f, 10.0f, 0.1f, 5.0f },
        { "kestrovan-high", "Kestrovan: High", Kind::floating, 0.0f, 10.0f, 0.1f, 5.0f },
        { "kestrovan-volume", "Kestrovan: Volume", Kind::floating, 0.0f, 10.0f, 0.1f, 5.0f },
        { "kestrovan-gain", "Kestrovan: Gain", Kind::floating, 0.0f, 10.0f, 0.1f, 5.0f },
        { "power-amp-resonance", "Power Amp: Resonance", Kind::floating, 0.0f, 10.0f, 0.1f, 0.0f },
        { "power-amp-presence", "Power Amp: Presence", Kind::floating, 0.0f, 10.0f, 0.1f, 0.0f },
        { "cab-mix", "Cab: Mix", Kind::floating, 0.0f, 1.0f, 0.01f, 0.5f },
        { "mono-input", "Mono Input", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f },
        { "tunerPitch", "Tuner Pitch", Kind::floating, 370.0f, 520.0f, 1.0f, 440.0f },
    };

    juce::StringArray idsOf (juce::AudioProcessor& processor)
    {
        juce::StringArray ids;
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                ids.add (withId->getParameterID());
        return ids;
    }
}

TEST (ParameterLayout, PluginHasEveryParameterWithItsNameRangeStepAndDefault)
{
    WrapperTypeScope wrapper (juce::AudioProcessor::wrapperType_VST3);
    Processor processor;

    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), (int) std::size (pluginParameters));

    for (size_t index = 0; index < std::size (pluginParameters); ++index)
    {
        const auto& row = pluginParameters[index];
        SCOPED_TRACE (row.id);

        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) index]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), juce::String (row.id));
        EXPECT_EQ (parameter->getName (100), juce::String (row.shownName));
        EXPECT_EQ (parameter->getVersionHint(), 1);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.minimum);
        EXPECT_FLOAT_EQ (range.end, row.maximum);
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
        if (row.kind == Kind::floating)
        {
            EXPECT_FLOAT_EQ (range.interval, row.step);
        }
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue);
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (row.id)->load(), row.defaultValue);

        switch (row.kind)
        {
            case Kind::floating: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr); break;
            case Kind::integer:  EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (parameter), nullptr); break;
            case Kind::boolean:  EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr); break;
        }
    }
}

TEST (ParameterLayout, StudioEnvironmentExistsOnlyInTheStandaloneProgram)
{
    {
        WrapperTypeScope wrapper (juce::AudioProcessor::wrapperType_VST3);
        Processor plugin;
        EXPECT_EQ (plugin.getParameters().size(), 18);
        EXPECT_EQ (plugin.parameters.getParameter ("studioEnv"), nullptr);
        EXPECT_EQ (plugin.parameters.getRawParameterValue ("studioEnv"), nullptr);
        EXPECT_EQ (idsOf (plugin)[17], "tunerPitch");
    }
    {
        WrapperTypeScope wrapper (juce::AudioProcessor::wrapperType_Standalone);
        Processor program;
        const auto ids = idsOf (program);
        ASSERT_EQ (ids.size(), 19);
        EXPECT_EQ (ids[17], "studioEnv");
        EXPECT_EQ (ids[18], "tunerPitch");
        EXPECT_EQ (program.parameters.getParameter ("studioEnv")->getName (100), "Studio Environment");
        EXPECT_EQ (program.parameters.getRawParameterValue ("studioEnv")->load(), 0.0f);
    }
}

TEST (ParameterLayout, HostValuesSnapToTheNearestStep)
{
    struct Case { const char* id; float plainAsked; float plainExpected; };
    const Case cases[] = {
        { "input-gain", 3.14f, 3.1f },
        { "output-gain", -7.96f, -8.0f },
        { "gate-threshold", -50.05f, -50.0f },
        { "input-transpose", 4.6f, 5.0f },
        { "cab-mix", 0.333f, 0.33f },
        { "tunerPitch", 440.6f, 441.0f },
    };

    Processor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* parameter = processor.parameters.getParameter (c.id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.plainAsked));
        EXPECT_NEAR (processor.parameters.getRawParameterValue (c.id)->load(), c.plainExpected, 1.0e-4f);
    }
}

TEST (ParameterLayout, JoinedListHoldsTheFourListsInOrderWithCabOnTwice)
{
    const auto joined = PluginParameters::getJoinedParameterIds();
    const juce::StringArray expected { "input-gain", "output-gain", "gate-threshold", "input-transpose", "stomp-on",
                                       "power-amp-on", "cab-on", "kestrovan-boost", "kestrovan-low", "kestrovan-mid",
                                       "kestrovan-high", "kestrovan-volume", "kestrovan-gain", "power-amp-resonance",
                                       "power-amp-presence", "cab-on", "cab-mix" };
    EXPECT_EQ (joined, expected);
    EXPECT_FALSE (joined.contains ("mono-input"));
    EXPECT_FALSE (joined.contains ("tunerPitch"));
}

TEST (ParameterLayout, MidiCommandTargets)
{
    EXPECT_EQ (MidiCommands::setPresetPrefix, "set_preset_");
    EXPECT_EQ (MidiCommands::switchPresetNext, "switch_preset_next");
    EXPECT_EQ (MidiCommands::switchPresetPrevious, "switch_preset_previous");
}
