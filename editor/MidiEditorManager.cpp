#include "MidiEditorManager.h"

#include "MidiMapManager.h"
#include "MidiMessageProcessor.h"
#include "VontraBackgroundVeil.h"
#include "VontraMidiLearnPopup.h"
#include "VontraMidiMenu.h"

MidiEditorManager::MidiEditorManager (std::function<void()> relayoutCallback,
                                      std::function<void (bool)> showAllMenusCallback,
                                      VontraMidiMenu* menu,
                                      const juce::String& target,
                                      std::shared_ptr<MidiMapManager> map,
                                      float initialMenuHeight,
                                      MidiMessageProcessor* processor,
                                      VontraMidiLearnPopup* popup,
                                      juce::Button* mapButton,
                                      VontraBackgroundVeil* backgroundVeil)
    : relayout (std::move (relayoutCallback)),
      showAllMenus (std::move (showAllMenusCallback)),
      menuHeight (initialMenuHeight),
      learningMenu (menu),
      learningTarget (target),
      midiMap (std::move (map)),
      midiProcessor (processor),
      learnPopup (popup),
      midiMapButton (mapButton),
      veil (backgroundVeil)
{
}

MidiEditorManager::~MidiEditorManager()
{
    if (midiProcessor == nullptr)
        return;

    midiProcessor->onMidiLearn = [] (const juce::String&) {};
    // Left armed, the processor would take the user's next MIDI action as a
    // key for an editor that no longer exists, and not apply it.
    midiProcessor->stopLearning();
}

void MidiEditorManager::startLearning (juce::AudioProcessorValueTreeState& tree, const juce::String& targetId,
                                       VontraMidiMenu* menu)
{
    const auto* parameter = tree.getParameter (targetId);
    const auto toggleStyle = targetId.contains ("_value_") || (parameter != nullptr && parameter->isBoolean());
    beginLearning (targetId, menu, toggleStyle);
}

void MidiEditorManager::beginLearning (const juce::String& targetId, VontraMidiMenu* menu, bool toggleStyle)
{
    if (targetId.isEmpty())
        return;

    learningMenu = menu;
    learningTarget = targetId;
    midiProcessor->beginLearning (toggleStyle);
    learnPopup->open();
}

void MidiEditorManager::stopLearning()
{
    midiProcessor->stopLearning();

    if (auto* menu = learningMenu.getComponent())
        if (! menu->pinned)
            menu->setVisible (false);

    learningMenu = nullptr;
}

void MidiEditorManager::onMidiLearned (const juce::String& key)
{
    midiMap->recordLearnedMapping (key, learningTarget);

    if (auto* menu = learningMenu.getComponent())
        menu->label.setTextThreadSafe (key);

    stopLearning();
    learnedFlag.exchange (true);
}

void MidiEditorManager::clearLearningTarget()
{
    midiMap->clearTarget (learningTarget);
    stopLearning();
    learnPopup->close();
}

void MidiEditorManager::setupPresetMidiMenu (VontraMidiMenu& menu, const juce::String& command)
{
    // The menu carries its target as its ID, as every control's menu does.
    menu.setComponentID (command);
    menu.label.setTextThreadSafe (midiMap->getMidiKeyForTarget (command));
    menu.onLearnClicked = [this, &menu, command] { beginLearning (command, &menu, true); };
    midiMap->registerMidiMenu (command, &menu);
}

void MidiEditorManager::setLambdas()
{
    learnPopup->onShow = [this]
    {
        veil->setVisible (true);
        relayout();
    };
    learnPopup->onClose = [this] { veil->setVisible (false); };
    learnPopup->onClear = [this] { clearLearningTarget(); };
    learnPopup->onCancel = [this]
    {
        stopLearning();
        learnPopup->close();
    };

    midiMapButton->onClick = [this] { showAllMenus (midiMapButton->getToggleState()); };

    midiProcessor->onMidiLearn = [this] (const juce::String& key) { onMidiLearned (key); };
}
