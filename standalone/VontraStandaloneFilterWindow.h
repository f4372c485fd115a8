#pragma once

#include "VontraStandalonePluginHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace juce
{

/** The standalone program's only top-level window: owns the plug-in holder,
    shows the processor's editor with a strip above it while the input is
    muted, remembers its screen position and offers an Options menu for state
    files and a reset. */
class VontraStandaloneFilterWindow : public DocumentWindow,
                                     private Button::Listener,
                                     private Timer
{
public:
    using PluginInOuts = VontraStandalonePluginHolder::PluginInOuts;

    VontraStandaloneFilterWindow (const String& title,
                                  Colour backgroundColour,
                                  PropertySet* settingsToUse,
                                  bool takeOwnershipOfSettings,
                                  const String& preferredDefaultDeviceName = String(),
                                  const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                                  const Array<PluginInOuts>& constrainToConfiguration = {},
                                  bool autoOpenMidiDevices = false);

    ~VontraStandaloneFilterWindow() override;

    AudioProcessor* getAudioProcessor() const noexcept { return pluginHolder->processor.get(); }
    AudioDeviceManager& getDeviceManager() const noexcept { return pluginHolder->deviceManager; }

    /** Deletes the processor and its editor and starts again with a new one at its defaults. */
    void resetToDefaultState();

    void closeButtonPressed() override;
    void handleMenuResult (int result);
    void resized() override;

    virtual VontraStandalonePluginHolder* getPluginHolder() { return pluginHolder.get(); }

    /** The window's position as it is stored for the next start: the top-left
        corner of its frame. A window manager puts a window that asks for a
        position before it shows with its frame's corner there, so the window
        opens where it was closed (moved as far as it must for the whole frame
        to lie in the screen's usable area). Without a frame (no window
        manager) this is the window's own position. */
    Point<int> getPositionToStore() const;

    /** True when the rectangle overlaps at least one of the screens. */
    static bool isOnAnyScreen (Rectangle<int> area);

    /** Whether the window manager keeps the window maximised (as it said at
        the window's last change of size). */
    bool isMaximised() const noexcept { return maximised; }

    std::unique_ptr<VontraStandalonePluginHolder> pluginHolder;

    /** The input-muted strip's height as a fraction of the editor's height. */
    float notificationHeightRatio = 0.04f;

    /** Puts the processor state, the device set-up, the mute switch and the
        window position into the settings. Runs every second: the settings file
        writes itself a short time after the last change, so a kill or a power
        cut loses at most the last few seconds of a session. */
    void storeSession();

    static constexpr int sessionStoreIntervalMs = 1000;

private:
    class MainContentComponent;
    class FrameCornerKeeper;

    void buttonClicked (Button*) override;
    /** Stores the session, and looks whether an audio device runs. */
    void timerCallback() override;
    void storePosition();
    void placeWindow();
    void fitIntoScreenArea (Rectangle<int> screenArea);
    std::optional<BorderSize<int>> getFrame() const;
    MainContentComponent* createContentComponent();

    TextButton optionsButton;
    mutable std::optional<BorderSize<int>> frameFromWindowManager;
    std::unique_ptr<FrameCornerKeeper> frameCornerKeeper;
    bool maximised = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraStandaloneFilterWindow)
};

} // namespace juce
