#pragma once

#include "PluginPresets.h"
#include "StateAndPresetManager.h"

/** The plug-in's preset manager: keeps the input-side parameters (gate,
    input gain, transposition, mono input) out of preset files and scans the
    presets folder when it is made. Its preset bar is the plug-in's own
    (made by the editor's preset bar factory). */
class PluginStateAndPresetManager : public StateAndPresetManager
{
public:
    using XmlHook = std::function<void (std::unique_ptr<juce::XmlElement>&)>;

    PluginStateAndPresetManager (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& tree,
                                 const juce::StringArray& watchedParameterIds, juce::UndoManager& undoManager);
    ~PluginStateAndPresetManager() override = default;

    void loadEmbeddedPreset (const juce::String& presetName) override;
    void beforeStateWrite (std::unique_ptr<juce::XmlElement>& state) override;
    void afterStateRead (std::unique_ptr<juce::XmlElement>& state) override;

    void setUIWidth (int width);

    /** The embedded data of a built-in preset, or nullptr and a size of 0. */
    static const char* getEmbeddedPresetData (const juce::String& presetName, int& sizeInBytes);

    static constexpr int pluginUiWidth = 1250;

    XmlHook onBeforeStateWrite = [] (std::unique_ptr<juce::XmlElement>&) {};
    XmlHook onAfterStateRead = [] (std::unique_ptr<juce::XmlElement>&) {};
    std::shared_ptr<PluginPresets> pluginPresets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginStateAndPresetManager)
};
