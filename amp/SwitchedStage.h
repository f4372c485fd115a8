#pragma once

#include "StageSwitchFade.h"

#include <type_traits>

/** Runs one stage of the chain that a switch takes in and out, the same way
    for every such stage: at the start of the block the switch is read (the
    stage runs while on, and while it fades out); a stage switched on from
    fully off starts fresh; during a fade the stage's input is kept and mixed
    with its output. A stage that listens while off (its history kept true
    for when it comes back) hears each block it does not run in.

    The stage offers:

        bool isActive() const noexcept;                          // its switch
        void startFresh() noexcept;                              // forget what it heard before
        void process (juce::AudioBuffer<float>&) noexcept;       // its work, in place
        void listen (const juce::dsp::AudioBlock<float>&) noexcept;  // optional: hear a block while off
        void bypass (juce::AudioBuffer<float>&) noexcept;        // optional: what passes while off
        const juce::AudioBuffer<float>& dryInput (const juce::AudioBuffer<float>&) noexcept;
                                                                 // optional: the input as late as the
                                                                 // stage's output, for the fade

    A stage that delays its output (the preamp at rates it converts from)
    offers bypass() and dryInput(), so that the signal is as late whether the
    stage runs, fades or is off.

    A stage whose work is split (the gate decides at the input and applies
    its gain later) calls begin() where the block starts and process()
    where its work is. Nothing is allocated after prepare(). */
class SwitchedStage
{
public:
    /** Room for the kept input; the stage starts settled on or off. Allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec, bool isOn);

    /** Ends a fade where the switch stands. */
    void reset() noexcept;

    /** The whole stage for one block, in place. */
    template <typename Stage>
    void run (Stage& stage, juce::AudioBuffer<float>& buffer) noexcept
    {
        if (begin (stage, buffer.getNumSamples()))
            process (stage, buffer);
        else if constexpr (listensWhileOff<Stage>)
            stage.listen (fade.copyOf (buffer, buffer.getNumSamples()));
        else if constexpr (bypassesWhileOff<Stage>)
            stage.bypass (buffer);
    }

    /** Reads the switch for a block; true when the stage runs in it. */
    template <typename Stage>
    bool begin (Stage& stage, int numSamples) noexcept
    {
        running = fade.beginBlock (stage.isActive(), numSamples);
        if (running && fade.startsFresh())
            stage.startFresh();
        return running;
    }

    /** The stage's work, mixed with its input while the switch fades; nothing
        in a block where it does not run. */
    template <typename Stage>
    void process (Stage& stage, juce::AudioBuffer<float>& buffer) noexcept
    {
        if (! running)
            return;

        if constexpr (hasDryInput<Stage>)
            fade.keepInput (stage.dryInput (buffer), buffer.getNumSamples());
        else
            fade.keepInput (buffer, buffer.getNumSamples());

        stage.process (buffer);
        fade.mixWithInput (buffer, buffer.getNumSamples());
    }

private:
    template <typename Stage, typename = void>
    struct Listens : std::false_type {};

    template <typename Stage>
    struct Listens<Stage, std::void_t<decltype (std::declval<Stage&>().listen (std::declval<const juce::dsp::AudioBlock<float>&>()))>>
        : std::true_type {};

    template <typename Stage>
    static constexpr bool listensWhileOff = Listens<Stage>::value;

    template <typename Stage, typename = void>
    struct Bypasses : std::false_type {};

    template <typename Stage>
    struct Bypasses<Stage, std::void_t<decltype (std::declval<Stage&>().bypass (std::declval<juce::AudioBuffer<float>&>()))>>
        : std::true_type {};

    template <typename Stage>
    static constexpr bool bypassesWhileOff = Bypasses<Stage>::value;

    template <typename Stage, typename = void>
    struct DryInput : std::false_type {};

    template <typename Stage>
    struct DryInput<Stage, std::void_t<decltype (std::declval<Stage&>().dryInput (std::declval<const juce::AudioBuffer<float>&>()))>>
        : std::true_type {};

    template <typename Stage>
    static constexpr bool hasDryInput = DryInput<Stage>::value;

    StageSwitchFade fade;
    bool running = false;
};
