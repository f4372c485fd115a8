#include "PresetManagerComponent.h"

#include "DeleteComponent.h"
#include "SaveComponent.h"
#include "StateAndPresetManager.h"

PresetManagerComponent::PresetManagerComponent (juce::Component* ownerComponent, StateAndPresetManager* presetManager,
                                                bool showUndoAndRedo)
    : FloatPrecisionComponent ("preset bar"), showUndoRedo (showUndoAndRedo), owner (ownerComponent), manager (presetManager)
{
    presetMenu.setJustificationType (juce::Justification::centred);
    presetMenu.setTextWhenNoChoicesAvailable ("No Presets");
    presetMenu.setTextWhenNothingSelected ("Default");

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
    setButtonLamdas();
}

PresetManagerComponent::~PresetManagerComponent()
{
    delete saveDialog.getComponent();
    delete deleteDialog.getComponent();
    manager->detachComponent (this);
}

void PresetManagerComponent::setButtonLamdas()
{
    saveButton.onClick = [this] { openSavePopup(); };
    deleteButton.onClick = [this] { openDeletePopup(); };
    previousButton.onClick = [this] { switchPreset (false); };
    nextButton.onClick = [this] { switchPreset (true); };
    undoButton.onClick = [this] { undo(); };
    redoButton.onClick = [this] { redo(); };
    presetMenu.onChange = [this]
    {
        if (presetMenu.getSelectedId() != 0 && ! manager->loadingHostState && ! manager->loadingPreset)
            manager->loadPreset (presetMenu.getText());
    };
}

void PresetManagerComponent::refreshPresetList()
{
    presetMenu.clear (juce::dontSendNotification);
    updateFirstItemId();

    const auto names = manager->getPresetNames();
    juce::PopupMenu userMenu;
    for (int i = 0; i < names.size(); ++i)
        userMenu.addItem (firstItemId + i, names[i]);

    presetMenu.getRootMenu()->addSubMenu (names.isEmpty() ? "User" : "User_category", userMenu);
    presetMenu.setText (manager->getCurrentPresetName(), juce::sendNotificationAsync);

    saveButton.setEnabled (false);
    deleteButton.setEnabled (! manager->isFactoryPreset (manager->getCurrentPresetName()));
}

void PresetManagerComponent::resetButtonStates()
{
    saveButton.setEnabled (manager->modified);
    deleteButton.setEnabled (false);
    undoButton.setEnabled (false);
    redoButton.setEnabled (false);
}

void PresetManagerComponent::switchPreset (bool next)
{
    auto id = presetMenu.getSelectedId();
    const auto text = presetMenu.getText();
    const auto count = presetMenu.getNumItems();

    if (text.endsWith ("*"))
    {
        const auto name = text.upToLastOccurrenceOf ("*", false, false);
        id = 0;
        for (int i = 0; i < count; ++i)
            if (presetMenu.getItemText (i) == name)
            {
                id = i + 1;
                break;
            }
    }

    id = next ? (id + 1 <= count ? id + 1 : 1) : (id - 1 > 0 ? id - 1 : count);

    presetMenu.setSelectedId (id, juce::sendNotificationAsync);
    previousButton.setEnabled (false);
    nextButton.setEnabled (false);
    manager->loadPreset (presetMenu.getText());
}

void PresetManagerComponent::undo()
{
    manager->getUndoManager().undo();
    undoButton.setEnabled (manager->getUndoManager().canUndo());
    redoButton.setEnabled (manager->getUndoManager().canRedo());
    onPresetChanged();
}

void PresetManagerComponent::redo()
{
    manager->getUndoManager().redo();
    undoButton.setEnabled (manager->getUndoManager().canUndo());
    redoButton.setEnabled (manager->getUndoManager().canRedo());
    onPresetChanged();
}

void PresetManagerComponent::callPresetMenuSetTextSafe (const juce::String& name)
{
    juce::MessageManager::callAsync ([bar = SafePointer<PresetManagerComponent> (this), name]
    {
        if (bar != nullptr)
            bar->presetMenu.setText (name, juce::sendNotificationAsync);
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

        bar->presetMenu.setText (bar->manager->getCurrentPresetName(), juce::sendNotificationAsync);
        bar->undoButton.setEnabled (bar->manager->getUndoManager().canUndo());
        bar->redoButton.setEnabled (bar->manager->getUndoManager().canRedo());
        bar->saveButton.setEnabled (true);
    });
}

void PresetManagerComponent::resized()
{
    auto area = getLocalBounds();
    const auto button = area.getHeight();
    saveButton.setBounds (area.removeFromLeft (button));
    deleteButton.setBounds (area.removeFromLeft (button));
    previousButton.setBounds (area.removeFromLeft (button));
    redoButton.setBounds (area.removeFromRight (button));
    undoButton.setBounds (area.removeFromRight (button));
    nextButton.setBounds (area.removeFromRight (button));
    presetMenu.setBounds (area);
}

void PresetManagerComponent::openSavePopup()
{
    if (owner == nullptr || saveDialog != nullptr)
        return;

    auto* dialog = new SaveComponent (this);
    saveDialog = dialog;
    dialog->onConfirm = [this, dialog]
    {
        manager->savePresetAs (dialog->nameField.getText());
        saveOpen = false;
        onSaveClosed();
    };
    dialog->onCancel = [this]
    {
        saveOpen = false;
        onSaveClosed();
    };

    owner->addAndMakeVisible (dialog);
    const auto h = (float) owner->getHeight();
    dialog->setFloatBounds (0.5f * (float) owner->getWidth() - 0.4f * h, 0.3f * h, 0.8f * h, 0.4f * h);
    const auto shownName = getPresetMenuText();
    dialog->nameField.setText (shownName.endsWith ("*") ? shownName.dropLastCharacters (1) : shownName,
                               juce::sendNotification);
    saveOpen = true;
    onSaveOpened();
    dialog->nameField.grabKeyboardFocus();
}

void PresetManagerComponent::openDeletePopup()
{
    if (owner == nullptr || deleteDialog != nullptr)
        return;

    auto* dialog = new DeleteComponent (this);
    deleteDialog = dialog;
    dialog->onConfirm = [this]
    {
        manager->deleteCurrentPreset();
        deleteOpen = false;
        onDeleteClosed();
    };
    dialog->onCancel = [this]
    {
        deleteOpen = false;
        onDeleteClosed();
    };

    owner->addAndMakeVisible (dialog);
    const auto h = (float) owner->getHeight();
    dialog->setFloatBounds (0.5f * (float) owner->getWidth() - 0.4f * h, 0.35f * h, 0.8f * h, 0.3f * h);
    deleteOpen = true;
    onDeleteOpened();
}

void PresetManagerComponent::closeSavePopup()
{
    delete saveDialog.getComponent();
    saveOpen = false;
}

void PresetManagerComponent::closeDeletePopup()
{
    delete deleteDialog.getComponent();
    deleteOpen = false;
}

juce::Rectangle<float> PresetManagerComponent::boundsInOwner (const juce::Component& control) const
{
    // The controls are laid out on whole pixels inside the bar.
    return control.getBounds().toFloat() + getPosition().toFloat();
}
