#include "VontraStandaloneFilterWindow.h"

#include "NumberText.h"

namespace juce
{

namespace
{
    constexpr int centreWindow = -100;
    /** Far beyond any desktop, and far from where a window's sums overflow. */
    constexpr int maximumStoredCoordinate = 1 << 20;
    constexpr int stripHeightWithoutEditor = 30;
    constexpr int smallestWindowLimit = 10;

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

        // The strip also says when no audio device is open, until one is.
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
        auto area = getLocalBounds();

        if (shouldShowNotification)
            notification.setBounds (area.removeFromTop (jmin (getStripHeight(), area.getHeight())));

        if (editor != nullptr)
        {
            const auto inverse = editor->getTransform().inverted();
            const auto position = area.getPosition().transformedBy (inverse);
            const auto size = area.toFloat().transformedBy (inverse).getSmallestIntegerContainer();
            editor->setBoundsConstrained (size.withPosition (position));
        }
    }

    /** Whether the input-muted strip is shown above the editor. */
    bool isShowingNotification() const noexcept { return shouldShowNotification; }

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
        return editor != nullptr ? (int) ((float) editor->getHeight() * owner.notificationHeightRatio)
                                 : stripHeightWithoutEditor;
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
            const auto extraHeight = show ? getStripHeight() : 0;

            if (auto* constrainer = editor->getConstrainer())
                setWindowLimits (*constrainer, extraHeight);

            setSize (editor->getWidth(), editor->getHeight() + extraHeight);
        }

        resized();
        notification.resized();
    }

    /** The window keeps the editor's own limits, plus its border and the strip. */
    void setWindowLimits (const ComponentBoundsConstrainer& constrainer, int extraHeight)
    {
        const auto border = owner.getContentComponentBorder();
        const auto horizontal = border.getLeftAndRight();
        const auto vertical = border.getTopAndBottom() + getLookAndFeel().getDefaultMenuBarHeight() + 4 + extraHeight;

        auto atLeastSmallest = [] (int limit) { return limit <= smallestWindowLimit ? smallestWindowLimit : limit; };

        owner.setResizeLimits (atLeastSmallest (constrainer.getMinimumWidth() + horizontal),
                               atLeastSmallest (constrainer.getMinimumHeight() + vertical),
                               constrainer.getMaximumWidth() + horizontal,
                               constrainer.getMaximumHeight() + vertical);
    }

    void valueChanged (Value& value) override
    {
        inputMutedChanged ((bool) value.getValue());
    }

    void changeListenerCallback (ChangeBroadcaster*) override
    {
        const auto open = owner.getPluginHolder()->isAudioDeviceOpen();
        if (open == audioDeviceOpen)
            return;

        audioDeviceOpen = open;
        inputMutedChanged (inputMuted);
    }

    void buttonClicked (Button*) override {}

    void componentMovedOrResized (Component&, bool, bool) override
    {
        if (editor != nullptr)
            setSize (editor->getWidth(), editor->getHeight() + (shouldShowNotification ? getStripHeight() : 0));
    }

    VontraStandaloneFilterWindow& owner;
    NotificationArea notification;
    std::unique_ptr<AudioProcessorEditor> editor;
    Value inputMutedValue;
    bool shouldShowNotification = false;
    bool inputMuted = false;
    bool audioDeviceOpen = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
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
    : DocumentWindow (title, backgroundColour, DocumentWindow::minimiseButton | DocumentWindow::closeButton),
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
    placeWindow();

    if (auto* processor = getAudioProcessor())
        if (auto* editor = processor->getActiveEditor())
            setResizable (editor->isResizable(), false);

    startTimer (sessionStoreIntervalMs);
}

VontraStandaloneFilterWindow::~VontraStandaloneFilterWindow()
{
    stopTimer();
    storePosition();

    pluginHolder->stopPlaying();
    clearContentComponent();
    pluginHolder = nullptr;
}

void VontraStandaloneFilterWindow::storePosition()
{
    if (auto* settings = pluginHolder->settings.get())
    {
        settings->setValue ("windowX", getX());
        settings->setValue ("windowY", getY());
    }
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
        const auto stored = Rectangle<int> (x, y, getWidth(), getHeight());

        // A position from a screen that is no longer attached would open the
        // window where nobody can see it.
        if (x != centreWindow && y != centreWindow && isOnAnyScreen (stored))
        {
            setBoundsConstrained (stored);
            return;
        }
    }

    centreWithSize (getWidth(), getHeight());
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
