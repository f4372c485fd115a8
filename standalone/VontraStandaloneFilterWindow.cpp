#include "VontraStandaloneFilterWindow.h"

#include "NumberText.h"
#include "WindowFrameExtents.h"
#include "WindowManagerState.h"
#include "WindowScreenPosition.h"
#include "X11EventQueueWake.h"

namespace juce
{

namespace
{
    constexpr int centreWindow = -100;
    /** Far beyond any desktop, and far from where a window's sums overflow. */
    constexpr int maximumStoredCoordinate = 1 << 20;
    constexpr int stripHeightWithoutEditor = 30;
    constexpr int smallestWindowLimit = 10;
    constexpr int maximumLayoutPasses = 3;

    // The window's first size leaves this much of the screen's free area for
    // the window manager's frame and panels (the editor's own limit when it is
    // resized on the screen).
    constexpr double largestShareOfScreenWidth = 0.95, largestShareOfScreenHeight = 0.85;

    enum MenuItem
    {
        audioSettingsItem = 1,
        saveStateItem,
        loadStateItem,
        resetStateItem
    };
}

//==============================================================================
class VontraStandaloneFilterWindow::MainContentComponent : public Component,
                                                           private Value::Listener,
                                                           private Button::Listener,
                                                           private ComponentListener,
                                                           private ChangeListener
{
public:
    explicit MainContentComponent (VontraStandaloneFilterWindow& filterWindow)
        : owner (filterWindow)
    {
        notification.setOpaque (false);
        notification.shown = true;

        auto& holder = *owner.getPluginHolder();
        auto* processor = holder.processor.get();

        editor.reset (processor->hasEditor() ? processor->createEditorIfNeeded()
                                             : new GenericAudioProcessorEditor (*processor));

        inputMutedValue.referTo (holder.shouldMuteInput);

        if (editor != nullptr)
        {
            editor->addComponentListener (this);
            componentMovedOrResized (*editor, false, true);
            addAndMakeVisible (editor.get());
        }

        addChildComponent (notification);

        if (holder.processorHasPotentialFeedbackLoop)
        {
            inputMutedValue.addListener (this);
            inputMuted = (bool) inputMutedValue.getValue();
        }

        // The strip also says when no audio device runs, until one does.
        audioDeviceOpen = holder.isAudioDeviceOpen();
        holder.deviceManager.addChangeListener (this);

        inputMutedChanged (inputMuted);
    }

    ~MainContentComponent() override
    {
        owner.getPluginHolder()->deviceManager.removeChangeListener (this);

        if (editor != nullptr)
        {
            editor->removeComponentListener (this);
            owner.getPluginHolder()->processor->editorBeingDeleted (editor.get());
            editor = nullptr;
        }
    }

    void resized() override
    {
        if (editor == nullptr)
        {
            if (shouldShowNotification)
                notification.setBounds (getLocalBounds().removeFromTop (jmin (stripHeightWithoutEditor, getHeight())));
            return;
        }

        const ScopedValueSetter<bool> layout (layingOut, true);

        // The editor keeps its aspect, so it may take another height than the
        // room it is given; the strip's height follows the editor's. Both are
        // placed again until the strip's height no longer changes, so that
        // strip and editor always share the window exactly.
        auto stripHeight = shouldShowNotification ? getStripHeight() : 0;

        for (int pass = 0; pass < maximumLayoutPasses; ++pass)
        {
            placeEditor (getLocalBounds().withTrimmedTop (jmin (stripHeight, getHeight())));

            const auto settledHeight = shouldShowNotification ? getStripHeight() : 0;
            if (settledHeight == stripHeight)
                break;

            stripHeight = settledHeight;
        }

        if (shouldShowNotification)
            notification.setBounds (getLocalBounds().removeFromTop (jmin (stripHeight, getHeight())));
    }

    /** Makes the editor smaller, keeping its aspect, until the window's content
        fits into the given size; an editor that fits already is left alone. */
    void fitWithin (Rectangle<int> room)
    {
        if (editor == nullptr || editor->getWidth() <= 0 || editor->getHeight() <= 0
            || (getWidth() <= room.getWidth() && getHeight() <= room.getHeight()))
            return;

        const auto scale = jmin ((double) room.getWidth() / (double) jmax (1, getWidth()),
                                 (double) room.getHeight() / (double) jmax (1, getHeight()));
        const auto width = (int) ((double) editor->getWidth() * scale);
        editor->setSize (width, (int) ((double) editor->getHeight() * width / (double) editor->getWidth()));
    }

    /** Whether the input-muted strip is shown above the editor. */
    bool isShowingNotification() const noexcept { return shouldShowNotification; }

    /** Shows or hides the strip that says no audio device runs. The device
        manager announces a device that stops or starts, but a start may be
        announced a moment before the device runs: the window also asks every
        second. */
    void updateAudioDeviceState()
    {
        const auto open = owner.getPluginHolder()->isAudioDeviceOpen();
        if (open == audioDeviceOpen)
            return;

        audioDeviceOpen = open;
        inputMutedChanged (inputMuted);
    }

private:
    class NotificationArea : public Component
    {
    public:
        NotificationArea()
        {
            addAndMakeVisible (notification);
        }

        void paint (Graphics& g) override
        {
            if (shown)
                g.fillAll (Colours::maroon);
        }

        void resized() override
        {
            const auto margin = (int) ((float) getHeight() * 0.1f);
            notification.setBounds (margin, margin,
                                    jmax (0, getWidth() - 2 * margin),
                                    jmax (0, getHeight() - 2 * margin));
            notification.setFont (Font ((float) notification.getHeight() * 0.7f));
        }

        bool shown = true;
        Label notification { "notification" };
    };

    int getStripHeight() const
    {
        return editor != nullptr ? getStripHeightFor (editor->getHeight()) : stripHeightWithoutEditor;
    }

    int getStripHeightFor (int editorHeight) const
    {
        return (int) ((float) editorHeight * owner.notificationHeightRatio);
    }

    void placeEditor (Rectangle<int> area)
    {
        const auto inverse = editor->getTransform().inverted();
        const auto position = area.getPosition().transformedBy (inverse);
        const auto size = area.toFloat().transformedBy (inverse).getSmallestIntegerContainer();
        editor->setBoundsConstrained (size.withPosition (position));

        if (owner.isMaximised())
            centreEditorIn (area);
    }

    /** A maximised window is larger than the editor, which keeps its aspect:
        the editor sits in the middle of the room below the strip. */
    void centreEditorIn (Rectangle<int> area)
    {
        auto centred = editor->getBoundsInParent().withCentre (area.getCentre());
        centred.setY (jmax (area.getY(), centred.getY()));
        editor->setTopLeftPosition (centred.getPosition().transformedBy (editor->getTransform().inverted()));
    }

    /** The window takes the size of the editor and the strip, unless the
        window manager keeps it maximised: asking it for another size then
        would become the size it restores. */
    void fitWindowToEditor()
    {
        if (owner.isMaximised())
        {
            // The layout itself resizes the editor: only a change from
            // elsewhere needs laying out again.
            if (! layingOut)
                resized();
        }
        else
            setSize (editor->getWidth(), editor->getHeight() + (shouldShowNotification ? getStripHeight() : 0));
    }

    void inputMutedChanged (bool muted)
    {
        inputMuted = muted;
        const auto show = inputMuted || ! audioDeviceOpen;
        const auto text = ! audioDeviceOpen ? VontraStandalonePluginHolder::getNoAudioDeviceMessage()
                        : inputMuted        ? TRANS ("Input muted to avoid feedback")
                                            : String();

        shouldShowNotification = show;
        notification.setVisible (show);
        notification.shown = show;
        notification.notification.setText (text, dontSendNotification);
        notification.notification.setColour (Label::textColourId,
                                             LookAndFeel::getDefaultLookAndFeel().findColour (Label::textColourId));

        if (editor != nullptr)
        {
            if (auto* constrainer = editor->getConstrainer())
                setWindowLimits (*constrainer, show);

            fitWindowToEditor();
        }

        resized();
        notification.resized();
    }

    /** The window keeps the editor's own limits, plus its border and, while it
        shows, the strip that belongs to an editor of that size. The window has
        no menu bar: nothing else takes room above the editor, so that the
        editor's smallest size stays within reach. */
    void setWindowLimits (const ComponentBoundsConstrainer& constrainer, bool withStrip)
    {
        const auto border = owner.getContentComponentBorder();
        const auto horizontal = border.getLeftAndRight();
        const auto vertical = border.getTopAndBottom();
        auto heightWithStrip = [&] (int editorHeight) { return editorHeight + (withStrip ? getStripHeightFor (editorHeight) : 0); };

        auto atLeastSmallest = [] (int limit) { return limit <= smallestWindowLimit ? smallestWindowLimit : limit; };

        owner.setResizeLimits (atLeastSmallest (constrainer.getMinimumWidth() + horizontal),
                               atLeastSmallest (heightWithStrip (constrainer.getMinimumHeight()) + vertical),
                               constrainer.getMaximumWidth() + horizontal,
                               heightWithStrip (constrainer.getMaximumHeight()) + vertical);
    }

    void valueChanged (Value& value) override
    {
        inputMutedChanged ((bool) value.getValue());
    }

    void changeListenerCallback (ChangeBroadcaster*) override
    {
        updateAudioDeviceState();
    }

    void buttonClicked (Button*) override {}

    void componentMovedOrResized (Component&, bool, bool wasResized) override
    {
        // Placing a maximised window's editor in the middle moves it: nothing to fit.
        if (editor != nullptr && wasResized)
            fitWindowToEditor();
    }

    VontraStandaloneFilterWindow& owner;
    NotificationArea notification;
    std::unique_ptr<AudioProcessorEditor> editor;
    Value inputMutedValue;
    bool shouldShowNotification = false;
    bool layingOut = false;
    bool inputMuted = false;
    bool audioDeviceOpen = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};

//==============================================================================
/** Puts the frame's corner where the window was closed once the window
    manager has framed the window, moved as little as it takes for the whole
    frame (title bar and its buttons included) to lie in the screen's usable
    area. A window manager takes the position a window asks for before it
    shows either as its frame's corner or as the window's own, depending on
    whether JUCE has learnt the frame by then, and the frame's size is known
    only then: this looks where the window landed and moves it once the frame
    is known.

    A busy window manager may frame the window seconds after it was built, and
    JUCE's idea of the window's place follows events that may still wait: the
    keeper's time counts from the frame's arrival, and the window is in place
    only when the X server and JUCE both have it there. */
class VontraStandaloneFilterWindow::FrameCornerKeeper : private Timer
{
public:
    FrameCornerKeeper (VontraStandaloneFilterWindow& windowToPlace, Point<int> frameCornerToKeep,
                       Rectangle<int> usableScreenArea)
        : window (windowToPlace), frameCorner (frameCornerToKeep), screenArea (usableScreenArea),
          builtAt (Time::getMillisecondCounter())
    {
        startTimer (lookIntervalMs);
    }

private:
    static constexpr int lookIntervalMs = 20;
    /** Without a window manager no frame ever comes. */
    static constexpr uint32 longestWaitForFrameMs = 10000;
    static constexpr uint32 longestWatchOnceFramedMs = 5000;
    /** A window manager may configure the window more than once while it frames it. */
    static constexpr uint32 settledMs = 300;

    void timerCallback() override
    {
        const auto now = Time::getMillisecondCounter();
        const auto frame = window.isShowing() ? window.getFrame() : std::nullopt;

        if (! framedAt.has_value())
        {
            if (frame.has_value() && ! frame->isEmpty())
                framedAt = now;
            else if (now - builtAt > longestWaitForFrameMs)
                stopTimer();

            if (! framedAt.has_value())
                return;
        }

        if (now - *framedAt > longestWatchOnceFramedMs)
        {
            stopTimer();
            return;
        }

        const auto framed = frame->addedTo (window.getLocalBounds()).withPosition (frameCorner);
        const auto wanted = framed.constrainedWithin (screenArea).getPosition() + Point<int> (frame->getLeft(), frame->getTop());
        const auto believed = window.getPosition();
        const auto onServer = WindowScreenPosition::read (window.getWindowHandle()).value_or (believed);

        if (believed == wanted && onServer == wanted)
        {
            if (! inPlaceSince.has_value())
                inPlaceSince = now;
            else if (now - *inPlaceSince >= settledMs)
                stopTimer();

            return;
        }

        inPlaceSince.reset();

        // JUCE has yet to read where the window went; moving it now would start
        // from the wrong place.
        if (believed != onServer)
            X11EventQueueWake::wakeIfEventsWait (window);
        else
            window.setTopLeftPosition (wanted);
    }

    VontraStandaloneFilterWindow& window;
    const Point<int> frameCorner;
    const Rectangle<int> screenArea;
    const uint32 builtAt;
    std::optional<uint32> framedAt;
    std::optional<uint32> inPlaceSince;
};

//==============================================================================
VontraStandaloneFilterWindow::VontraStandaloneFilterWindow (const String& title,
                                                            Colour backgroundColour,
                                                            PropertySet* settingsToUse,
                                                            bool takeOwnershipOfSettings,
                                                            const String& preferredDefaultDeviceName,
                                                            const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                            const Array<PluginInOuts>& constrainToConfiguration,
                                                            bool autoOpenMidiDevices)
    // Put on the desktop only once it is built and placed: JUCE shows a window
    // whose title bar or resizability changes on the desktop, and the player
    // would see an empty window in the screen's corner while the audio device
    // opens and the processor loads.
    : DocumentWindow (title, backgroundColour, DocumentWindow::minimiseButton | DocumentWindow::closeButton, false),
      optionsButton ("Options")
{
    setTitleBarButtonsRequired (DocumentWindow::minimiseButton | DocumentWindow::closeButton, false);

    // The program shows the system's title bar. Chosen before the content is sized,
    // so the window fits the editor exactly: switching later hands the frame of
    // JUCE's own title bar to the editor, which keeps its aspect by growing wider.
    setUsingNativeTitleBar (true);

    Component::addAndMakeVisible (optionsButton);
    optionsButton.addListener (this);
    optionsButton.setTriggeredOnMouseDown (true);

    pluginHolder = std::make_unique<VontraStandalonePluginHolder> (settingsToUse, takeOwnershipOfSettings,
                                                                   preferredDefaultDeviceName, preferredSetupOptions,
                                                                   constrainToConfiguration, autoOpenMidiDevices);

    setContentOwned (createContentComponent(), true);

    if (auto* processor = getAudioProcessor())
        if (auto* editor = processor->getActiveEditor())
            setResizable (editor->isResizable(), false);

    placeWindow();
    addToDesktop();

    startTimer (sessionStoreIntervalMs);
}

VontraStandaloneFilterWindow::~VontraStandaloneFilterWindow()
{
    stopTimer();
    frameCornerKeeper = nullptr;
    storePosition();

    pluginHolder->stopPlaying();
    clearContentComponent();
    pluginHolder = nullptr;
}

void VontraStandaloneFilterWindow::storePosition()
{
    if (auto* settings = pluginHolder->settings.get())
    {
        const auto position = getPositionToStore();
        settings->setValue ("windowX", position.x);
        settings->setValue ("windowY", position.y);
    }
}

void VontraStandaloneFilterWindow::timerCallback()
{
    storeSession();

    if (auto* content = dynamic_cast<MainContentComponent*> (getContentComponent()))
        content->updateAudioDeviceState();
}

void VontraStandaloneFilterWindow::storeSession()
{
    // A settings value that did not change is not written again.
    pluginHolder->savePluginState();
    pluginHolder->saveAudioDeviceState();
    storePosition();
}

VontraStandaloneFilterWindow::MainContentComponent* VontraStandaloneFilterWindow::createContentComponent()
{
    return new MainContentComponent (*this);
}

void VontraStandaloneFilterWindow::placeWindow()
{
    std::optional<Point<int>> stored;

    if (auto* settings = pluginHolder->settings.get())
    {
        // Read and bounded here, not by JUCE's int conversion: a position such
        // as 2147483647 would overflow the window's arithmetic.
        const auto coordinate = [settings] (const char* key)
        {
            return NumberText::toInt (settings->getValue (key), -maximumStoredCoordinate, maximumStoredCoordinate)
                       .value_or (centreWindow);
        };
        const auto x = coordinate ("windowX");
        const auto y = coordinate ("windowY");

        // A position from a screen that is no longer attached would open the
        // window where nobody can see it.
        if (x != centreWindow && y != centreWindow && isOnAnyScreen ({ x, y, getWidth(), getHeight() }))
            stored = Point<int> (x, y);
    }

    const auto& displays = Desktop::getInstance().getDisplays();
    const auto* display = stored.has_value() ? displays.getDisplayForRect ({ stored->x, stored->y, getWidth(), getHeight() })
                                             : displays.getPrimaryDisplay();

    // Sized before the window shows: a size from a larger screen would leave
    // most of the window off this one.
    if (display != nullptr)
        fitIntoScreenArea (display->userArea);

    if (stored.has_value() && display != nullptr)
    {
        // All of the window on the screen where most of it was, as far as its
        // frame is known now; the keeper moves it again once it is.
        const auto frame = getFrame().value_or (BorderSize<int>());
        const auto framed = frame.addedTo (getLocalBounds()).withPosition (*stored).constrainedWithin (display->userArea);
        setBoundsConstrained (getLocalBounds().withPosition (framed.getPosition() + Point<int> (frame.getLeft(), frame.getTop())));
        frameCornerKeeper = std::make_unique<FrameCornerKeeper> (*this, *stored, display->userArea);
    }
    else
        centreWithSize (getWidth(), getHeight());
}

void VontraStandaloneFilterWindow::fitIntoScreenArea (Rectangle<int> screenArea)
{
    auto* content = dynamic_cast<MainContentComponent*> (getContentComponent());
    if (content == nullptr)
        return;

    const auto border = getContentComponentBorder();
    const auto room = Rectangle<int> ((int) (screenArea.getWidth() * largestShareOfScreenWidth) - border.getLeftAndRight(),
                                      (int) (screenArea.getHeight() * largestShareOfScreenHeight) - border.getTopAndBottom());
    content->fitWithin (room);
}

Point<int> VontraStandaloneFilterWindow::getPositionToStore() const
{
    auto position = getPosition();

    if (const auto frame = getFrame())
        position -= Point<int> (frame->getLeft(), frame->getTop());

    return position;
}

std::optional<BorderSize<int>> VontraStandaloneFilterWindow::getFrame() const
{
    auto* peer = getPeer();
    if (peer == nullptr)
        return std::nullopt;

    if (const auto known = peer->getFrameSizeIfPresent(); known && ! known->isEmpty())
        return *known;

    // JUCE may have missed the window manager's announcement of the frame;
    // asked once, the answer is kept (a window manager keeps its frame).
    if (! frameFromWindowManager.has_value())
        frameFromWindowManager = WindowFrameExtents::read (getWindowHandle());

    return frameFromWindowManager;
}

bool VontraStandaloneFilterWindow::isOnAnyScreen (Rectangle<int> area)
{
    for (const auto& display : Desktop::getInstance().getDisplays().displays)
        if (! display.totalArea.getIntersection (area).isEmpty())
            return true;

    return false;
}

void VontraStandaloneFilterWindow::resetToDefaultState()
{
    pluginHolder->stopPlaying();
    clearContentComponent();
    pluginHolder->deletePlugin();

    if (auto* settings = pluginHolder->settings.get())
        settings->removeValue ("filterState");

    pluginHolder->createPlugin();
    setContentOwned (createContentComponent(), true);
    pluginHolder->startPlaying();
}

void VontraStandaloneFilterWindow::closeButtonPressed()
{
    pluginHolder->savePluginState();
    JUCEApplicationBase::quit();
}

void VontraStandaloneFilterWindow::handleMenuResult (int result)
{
    switch (result)
    {
        case audioSettingsItem: pluginHolder->onShowAudioSettings(); break;
        case saveStateItem:     pluginHolder->askUserToSaveState(); break;
        case loadStateItem:     pluginHolder->askUserToLoadState(); break;
        case resetStateItem:    resetToDefaultState(); break;
        default: break;
    }
}

void VontraStandaloneFilterWindow::resized()
{
    // Known before the content is laid out in the new size.
    maximised = WindowManagerState::isMaximised (getWindowHandle());

    DocumentWindow::resized();
    // The native title bar has no height here, which leaves the button without one.
    optionsButton.setBounds (8, 6, 60, jmax (0, getTitleBarHeight() - 8));
}

void VontraStandaloneFilterWindow::buttonClicked (Button*)
{
    PopupMenu menu;
    menu.addItem (audioSettingsItem, TRANS ("Audio Settings..."));
    menu.addSeparator();
    menu.addItem (saveStateItem, TRANS ("Save current state..."));
    menu.addItem (loadStateItem, TRANS ("Load a saved state..."));
    menu.addSeparator();
    menu.addItem (resetStateItem, TRANS ("Reset to default state"));

    menu.showMenuAsync (PopupMenu::Options(), [window = SafePointer<VontraStandaloneFilterWindow> (this)] (int result)
    {
        if (window != nullptr && result != 0)
            window->handleMenuResult (result);
    });
}

} // namespace juce
