#include "PresetManagerComponent.h"

#include "EditorFrameSize.h"
#include "StateAndPresetManager.h"

PresetManagerComponent::PresetManagerComponent (juce::Component* ownerComponent, StateAndPresetManager* presetManager,
                                                bool showUndoAndRedo)
    : FloatPrecisionComponent ("preset bar"),
      showUndoRedo (showUndoAndRedo),
      owner (ownerComponent),
      manager (presetManager)
{
    presetMenu.setJustificationType (juce::Justification::centred);
    presetMenu.setTextWhenNoChoicesAvailable ("No Presets");
    presetMenu.setTextWhenNothingSelected ("Default");
    presetMenu.setLookAndFeel (&lookAndFeel);

    for (auto* control : std::initializer_list<juce::Component*> { &presetMenu, &saveButton, &deleteButton,
                                                                   &previousButton, &nextButton })
        addAndMakeVisible (control);

    if (showUndoRedo)
    {
        addAndMakeVisible (undoButton);
        addAndMakeVisible (redoButton);
    }

    saveButton.setEnabled (manager->modified);
    deleteButton.setEnabled (false);
    undoButton.setEnabled (false);
    redoButton.setEnabled (false);

    manager->getUndoManager().addChangeListener (this);
    setButtonLamdas();
}

PresetManagerComponent::~PresetManagerComponent()
{
    delete saveDialog.getComponent();
    delete deleteDialog.getComponent();

    manager->getUndoManager().removeChangeListener (this);
    manager->detachComponent (this); // under the manager's preset lock
    presetMenu.setLookAndFeel (nullptr);
}

void PresetManagerComponent::setButtonLamdas()
{
    saveButton.onClick = [this] { openSavePopup(); };
    deleteButton.onClick = [this] { openDeletePopup(); };
    previousButton.onClick = [this] { switchPreset (false); };
    nextButton.onClick = [this] { switchPreset (true); };

    if (showUndoRedo)
    {
        undoButton.onClick = [this] { undo(); };
        redoButton.onClick = [this] { redo(); };
    }

    presetMenu.onChange = [this] { presetMenuChanged(); };
    previousButton.onRightClick = [this] { onPreviousRightClick(); };
    nextButton.onRightClick = [this] { onNextRightClick(); };
    presetMenu.onRightClick = [this] { onPresetMenuRightClick(); };
}

void PresetManagerComponent::presetMenuChanged()
{
    if (presetMenu.getSelectedId() != 0 && ! manager->loadingHostState && ! manager->loadingPreset)
        loadChosenPreset (presetMenu.getText());
}

juce::Result PresetManagerComponent::loadChosenPreset (const juce::String& name)
{
    const auto loaded = manager->loadPreset (name);

    if (loaded.wasOk())
    {
        failedStepPosition = 0;
        hideLoadFailure();
        return loaded;
    }

    // The menu moved to the chosen name before the load: it goes back to the
    // preset that is still loaded (so that delete and save act on what is
    // shown), and the bar says why the chosen one was not.
    const auto shownBefore = presetMenu.getText();
    showLoadedPresetName();
    showLoadFailure (loaded.getErrorMessage());

    // What the owner took from the bar while the load ran is the chosen name: it follows the bar back.
    if (presetMenu.getText() != shownBefore)
        onPresetChanged();

    return loaded;
}

void PresetManagerComponent::showLoadedPresetName()
{
    const auto name = manager->getCurrentPresetName();

    if (manager->modified)
        presetMenu.showTextWithoutSelecting (name);
    else
        presetMenu.setText (name, juce::dontSendNotification);
}

void PresetManagerComponent::showLoadFailure (const juce::String& reason)
{
    loadFailureTooltip.setText (reason);

    if (loadFailureTooltip.getParentComponent() == nullptr && owner != nullptr)
        owner->addChildComponent (loadFailureTooltip);

    placeLoadFailure();
    loadFailureTooltip.setVisible (true);
    loadFailureTooltip.toFront (false);
}

void PresetManagerComponent::hideLoadFailure()
{
    loadFailureTooltip.setText ({});
    loadFailureTooltip.setVisible (false);
}

juce::String PresetManagerComponent::getShownLoadFailure() const
{
    return loadFailureTooltip.isVisible() ? loadFailureTooltip.getText() : juce::String();
}

//==============================================================================
juce::String PresetManagerComponent::withoutModifiedMark (const juce::String& shown) const
{
    // The mark is the one "*" the manager puts after the name while the
    // preset is modified; a "*" that belongs to a preset's own name stays.
    if (manager->modified && shown.endsWithChar ('*'))
        return shown.dropLastCharacters (1);

    return shown;
}

juce::String PresetManagerComponent::getShownPresetName() const
{
    return withoutModifiedMark (presetMenu.getText());
}

void PresetManagerComponent::showPresetName (const juce::String& name)
{
    if (manager->modified && name == manager->getCurrentPresetName())
        presetMenu.showTextWithoutSelecting (name);
    else
        presetMenu.setText (name, juce::sendNotificationAsync);
}

int PresetManagerComponent::positionOf (const juce::String& name) const
{
    for (int i = 0; i < presetMenu.getNumItems(); ++i)
        if (presetMenu.getItemText (i) == name)
            return i + 1;

    return 0;
}

//==============================================================================
void PresetManagerComponent::refreshPresetList()
{
    failedStepPosition = 0;
    presetMenu.clear (juce::dontSendNotification);
    updateFirstItemId();

    const auto names = manager->getPresetNames();
    presetMenu.userMenu.clear();
    for (int i = 0; i < names.size(); ++i)
        presetMenu.userMenu.addItem (firstItemId + i, names[i], true, false);

    presetMenu.getRootMenu()->addSubMenu (names.isEmpty() ? "User" : "User_category", presetMenu.userMenu);
    showPresetName (manager->getCurrentPresetName());

    // Unsaved changes stay savable when the list is rebuilt underneath them.
    saveButton.setEnabled (manager->modified);
    deleteButton.setEnabled (! manager->isFactoryPreset (manager->getCurrentPresetName()));

    // Arrows a step into an empty or stale list left disabled work again once there are presets.
    if (names.size() > 0)
    {
        previousButton.setEnabled (true);
        nextButton.setEnabled (true);
    }
}

void PresetManagerComponent::presetLoading (bool deletable)
{
    saveButton.setEnabled (false);
    deleteButton.setEnabled (deletable);
}

void PresetManagerComponent::stateChangeFinished()
{
    onPresetChanged();
    previousButton.setEnabled (true);
    nextButton.setEnabled (true);
}

void PresetManagerComponent::resetButtonStates()
{
    saveButton.setEnabled (manager->modified);
    deleteButton.setEnabled (false);
    stopFollowingUndoHistory();
}

void PresetManagerComponent::switchPreset (bool next)
{
    const auto count = presetMenu.getNumItems();
    if (count == 0)
        return; // nothing to step to: the menu keeps its text and the arrows stay usable

    // After a step onto a preset that could not be loaded the bar shows the
    // loaded one again; the next step goes on from the failed one, past it.
    auto id = failedStepPosition != 0 ? failedStepPosition : presetMenu.getSelectedId();
    if (id == 0)
        id = positionOf (getShownPresetName());

    id = next ? (id + 1 <= count ? id + 1 : 1) : (id - 1 > 0 ? id - 1 : count);

    // Loaded here, not again by the menu's change notice.
    presetMenu.setSelectedId (id, juce::dontSendNotification);
    previousButton.setEnabled (false);
    nextButton.setEnabled (false);

    // A load enables the arrows when it ends; one that finds no file does not run at all.
    if (loadChosenPreset (presetMenu.getText()).failed())
    {
        failedStepPosition = id;
        previousButton.setEnabled (true);
        nextButton.setEnabled (true);
    }
}

//==============================================================================
void PresetManagerComponent::undo()
{
    manager->getUndoManager().undo();
    followUndoHistory();
    onPresetChanged();
}

void PresetManagerComponent::redo()
{
    manager->getUndoManager().redo();
    followUndoHistory();
    onPresetChanged();
}

void PresetManagerComponent::undoableChangeMade()
{
    followUndoHistory();
}

void PresetManagerComponent::followUndoHistory()
{
    followingUndoHistory = true;
    undoButton.setEnabled (manager->getUndoManager().canUndo());
    redoButton.setEnabled (manager->getUndoManager().canRedo());
}

void PresetManagerComponent::stopFollowingUndoHistory()
{
    followingUndoHistory = false;
    undoButton.setEnabled (false);
    redoButton.setEnabled (false);
}

void PresetManagerComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The parameter tree records a change in the undo history a little after
    // the parameter moved: the buttons catch up here.
    if (followingUndoHistory)
        followUndoHistory();
}

//==============================================================================
void PresetManagerComponent::callPresetMenuSetTextSafe (const juce::String& name)
{
    juce::MessageManager::callAsync ([bar = SafePointer<PresetManagerComponent> (this), name]
    {
        if (bar != nullptr)
            bar->showPresetName (name);
    });
}

void PresetManagerComponent::callSwitchPresetSafe (bool next)
{
    juce::MessageManager::callAsync ([bar = SafePointer<PresetManagerComponent> (this), next]
    {
        if (bar != nullptr)
            bar->switchPreset (next);
    });
}

void PresetManagerComponent::modifiedCurrentPreset()
{
    juce::MessageManager::callAsync ([bar = SafePointer<PresetManagerComponent> (this)]
    {
        if (bar == nullptr)
            return;

        bar->showPresetName (bar->manager->getCurrentPresetName());
        bar->followUndoHistory();
        bar->saveButton.setEnabled (true);
    });
}

//==============================================================================
namespace
{
    void removeFromItsParent (juce::Component* dialog)
    {
        if (dialog != nullptr)
            if (auto* parent = dialog->getParentComponent())
                parent->removeChildComponent (dialog);
    }
}

void PresetManagerComponent::showDialog (PresetDialogWindow& dialog)
{
    if (owner != nullptr)
    {
        owner->addAndMakeVisible (dialog);
        owner->resized();
    }
}

void PresetManagerComponent::openSavePopup()
{
    if (saveDialog != nullptr)
        return;

    auto* dialog = new SaveComponent (this);
    saveDialog = dialog;
    dialog->onConfirm = [this] { return saveCurrentPreset(); };
    dialog->onCancel = [this] { saveDialogClosed(); };
    showDialog (*dialog);

    dialog->setPresetName (getShownPresetName());
    if (dialog->isShowing())
        dialog->nameField.grabKeyboardFocus();

    saveOpen = true;
    onSaveOpened();
    resized();
}

void PresetManagerComponent::openDeletePopup()
{
    if (deleteDialog != nullptr)
        return;

    auto* dialog = new DeleteComponent (this);
    deleteDialog = dialog;
    // What the user confirms is the preset the bar shows now.
    dialog->onConfirm = [this, shown = getShownPresetName()] { return deleteShownPreset (shown); };
    dialog->onCancel = [this] { deleteDialogClosed(); };
    showDialog (*dialog);

    deleteOpen = true;
    onDeleteOpened();
    resized();
}

juce::Result PresetManagerComponent::saveCurrentPreset()
{
    const auto name = saveDialog != nullptr ? saveDialog->getPresetName() : juce::String();
    if (name.isEmpty())
        return juce::Result::fail ("Please enter a preset name.");

    // The manager clears the modified mark for the save, keeps it when the
    // save fails, and checks the name before anything is written.
    const auto saved = manager->savePresetAs (name);
    if (saved.failed())
        return saved;

    refreshPresetList();
    saveDialogClosed();
    stopFollowingUndoHistory();
    return juce::Result::ok();
}

juce::Result PresetManagerComponent::deleteShownPreset (const juce::String& shownName)
{
    const auto deleted = manager->deleteCurrentPreset (shownName);
    if (deleted.failed())
        return deleted;

    refreshPresetList();
    deleteDialogClosed();
    stopFollowingUndoHistory();
    return juce::Result::ok();
}

void PresetManagerComponent::saveDialogClosed()
{
    removeFromItsParent (saveDialog.getComponent());
    saveOpen = false;
    onSaveClosed();
}

void PresetManagerComponent::deleteDialogClosed()
{
    removeFromItsParent (deleteDialog.getComponent());
    deleteOpen = false;
    onDeleteClosed();
}

void PresetManagerComponent::closeSavePopup()
{
    removeFromItsParent (saveDialog.getComponent());
    delete saveDialog.getComponent();
    saveOpen = false;
}

void PresetManagerComponent::closeDeletePopup()
{
    removeFromItsParent (deleteDialog.getComponent());
    delete deleteDialog.getComponent();
    deleteOpen = false;
}

//==============================================================================
void PresetManagerComponent::addTooltipsToOwner()
{
    if (owner == nullptr)
        return;

    owner->addChildComponent (saveTooltip);
    owner->addChildComponent (deleteTooltip);

    if (showUndoRedo)
    {
        owner->addChildComponent (undoTooltip);
        owner->addChildComponent (redoTooltip);
    }

    placeTooltips();
}

void PresetManagerComponent::resized()
{
    layoutContent();
    placeOpenDialogs();
}

void PresetManagerComponent::layoutContent()
{
    const auto area = getLocalFloatBounds();
    const auto h = area.getHeight();
    const auto b = 0.99f * h, g = 0.25f * h, t = 1.5f * g, m = 8.8f * b;
    const auto top = area.getY() + (h - b) / 2.0f;

    const auto menuX = area.getCentreX() - m / 2.0f;
    presetMenu.setFloatBounds (menuX, top, m, b);

    const auto previousX = menuX - g - b;
    const auto nextX = menuX + m + g;
    const auto deleteX = previousX - t - b;
    const auto saveX = deleteX - g - b;
    const auto undoX = nextX + b + t;
    const auto redoX = undoX + b + g;

    previousButton.setFloatBounds (previousX, top, b, b);
    nextButton.setFloatBounds (nextX, top, b, b);
    deleteButton.setFloatBounds (deleteX, top, b, b);
    saveButton.setFloatBounds (saveX, top, b, b);
    undoButton.setFloatBounds (undoX, top, b, b);
    redoButton.setFloatBounds (redoX, top, b, b);

    placeTooltips();
    placeLoadFailure();
}

void PresetManagerComponent::placeTooltips()
{
    const auto b = 0.99f * getFloatHeight();
    const std::pair<VontraTooltipPopup*, VontraDorvoTopIconButton*> pairs[] = {
        { &saveTooltip, &saveButton }, { &deleteTooltip, &deleteButton },
        { &undoTooltip, &undoButton }, { &redoTooltip, &redoButton } };
    const float widths[] = { 5.6f, 6.5f, 6.2f, 6.2f };

    for (size_t i = 0; i < std::size (pairs); ++i)
    {
        auto& [tooltip, button] = pairs[i];
        if (tooltip->getParentComponent() == nullptr)
            continue;

        const auto anchor = toOwner (button->getFloatBounds());
        const auto height = 0.85f * b;
        tooltip->setFloatBounds (anchor.getX() + 0.75f * anchor.getWidth(), anchor.getY() - 0.3f * b,
                                 height * widths[i], height);
    }
}

void PresetManagerComponent::placeLoadFailure()
{
    if (loadFailureTooltip.getParentComponent() == nullptr)
        return;

    // Under the menu, as wide as the message needs and the owner allows.
    const auto menu = toOwner (presetMenu.getFloatBounds());
    const auto height = 0.85f * menu.getHeight();
    const auto font = VontraFonts::getSharedInstance()->get (26).withHeight (0.8f * height);
    const auto available = owner != nullptr ? (float) owner->getWidth() : getFloatWidth();
    const auto width = juce::jmin (available, font.getStringWidthFloat (loadFailureTooltip.getText()) + 1.5f * height);

    loadFailureTooltip.setFloatBounds (juce::jlimit (0.0f, juce::jmax (0.0f, available - width), menu.getCentreX() - width / 2.0f),
                                       menu.getBottom() + 0.2f * height, width, height);
}

void PresetManagerComponent::placeOpenDialogs()
{
    const auto frame = EditorFrameSize::of (owner);
    const auto s = frame.isEmpty() ? getFloatHeight() : EditorFrameSize::smallerSide (frame);
    const auto centre = owner != nullptr ? owner->getLocalBounds().toFloat().getCentre()
                                         : getLocalFloatBounds().getCentre();

    if (auto* dialog = saveDialog.getComponent())
        dialog->setFloatBounds (juce::Rectangle<float> (0.55f * s, 0.34f * s).withCentre (centre));

    if (auto* dialog = deleteDialog.getComponent())
        dialog->setFloatBounds (juce::Rectangle<float> (0.55f * s, 0.27f * s).withCentre (centre));
}

juce::Rectangle<float> PresetManagerComponent::toOwner (juce::Rectangle<float> localBounds) const
{
    if (owner != nullptr && owner->isParentOf (this))
        return owner->getLocalArea (this, localBounds);

    return localBounds + getPosition().toFloat();
}

juce::Rectangle<float> PresetManagerComponent::getPreviousButtonBounds() const
{
    return toOwner (previousButton.getFloatBounds());
}

juce::Rectangle<float> PresetManagerComponent::getPresetMenuBounds() const
{
    return toOwner (presetMenu.getFloatBounds());
}

juce::Rectangle<float> PresetManagerComponent::getNextButtonBounds() const
{
    return toOwner (nextButton.getFloatBounds());
}
