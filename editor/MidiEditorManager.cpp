/*
 * Runs MIDI learn for the editor. A learn request stores the target and menu, arms the message
 * processor and opens the pop-up; a learned key is recorded in the shared MIDI map against that
 * target and written to the menu's label, then learning stops. Without setLambdas the processor's
 * learn callback never reaches this object, and the pop-up's buttons and the MIDI-map toggle do
 * nothing here. Every pointer except the map may be null and is checked before use; the map is
 * used unchecked, so it must be set.
 */
#include "MidiEditorManager.h"

#include "MidiMessageProcessor.h"
#include "VontraBackgroundVeil.h"
#include "VontraMidiLearnPopup.h"
#include "VontraMidiMenu.h"

MidiEditorManager::MidiEditorManager (std::function<void()> relayoutCallback,
                                      std::function<void (bool)> showAllMenusCallback,
                                      VontraMidiMenu* menu,
                                      const juce::String& target,
                                      std::shared_ptr<MidiMapManager> map,
                                      float height,
                                      MidiMessageProcessor* processor,
                                      VontraMidiLearnPopup* popup,
                                      juce::Button* mapButton,
                                      VontraBackgroundVeil* backgroundVeil)
    : relayout (std::move (relayoutCallback)),
      showAllMenus (std::move (showAllMenusCallback)),
      menuHeight (height),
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
    // No key may reach an editor that is gone.
    if (midiProcessor != nullptr)
        midiProcessor->onMidiLearn = [] (const juce::String&) {};
}

void MidiEditorManager::startLearning (juce::AudioProcessorValueTreeState& tree, const juce::String& targetId,
                                       VontraMidiMenu* menu)
{
    // Toggle-style learning is chosen for ids containing "_value_" or for bool parameters, so a
    // float parameter without that substring learns non-toggle. For an unknown id getParameter
    // gives null, and the dynamic_cast then yields null as well.
    const auto* parameter = tree.getParameter (targetId);
    const auto toggleStyle = targetId.contains ("_value_")
                          || dynamic_cast<const juce::AudioParameterBool*> (parameter) != nullptr;
    beginLearning (targetId, menu, toggleStyle);
}

void MidiEditorManager::beginLearning (const juce::String& targetId, VontraMidiMenu* menu, bool toggleStyle)
{
    // An empty id is ignored, leaving the previous menu, target and processor state unchanged.
    if (targetId.isEmpty())
        return;

    // The target is stored before the processor is armed, so a key learned at once is recorded
    // against it.
    learningMenu = menu;
    learningTarget = targetId;
    if (midiProcessor != nullptr)
        midiProcessor->beginLearning (toggleStyle);
    if (learnPopup != nullptr)
        learnPopup->open();
}

void MidiEditorManager::stopLearning()
{
    if (midiProcessor != nullptr)
        midiProcessor->stopLearning();

    // A pinned menu stays shown. The target string is kept after stopping, so clearLearningTarget
    // and getLearningTarget still see it.
    if (learningMenu != nullptr && ! learningMenu->pinned)
        learningMenu->setVisible (false);
    learningMenu = nullptr;
}

void MidiEditorManager::onMidiLearned (const juce::String& key)
{
    // The label is written before stopLearning, which drops the menu pointer it needs.
    midiMap->recordLearnedMapping (key, learningTarget);
    if (learningMenu != nullptr)
        learningMenu->label.setTextThreadSafe (key);
    stopLearning();
    // The flag is raised only after the mapping is stored and learning has stopped; the old value
    // that exchange returns is ignored.
    learnedFlag.exchange (true);
}

void MidiEditorManager::clearLearningTarget()
{
    // This clears the last target, which survives stopLearning.
    midiMap->clearTarget (learningTarget);
    stopLearning();
    if (learnPopup != nullptr)
        learnPopup->close();
}

void MidiEditorManager::setupPresetMidiMenu (VontraMidiMenu& menu, const juce::String& command)
{
    // The menu's component ID becomes the command, and its label shows the key now mapped to it.
    menu.setComponentID (command);
    menu.label.setTextThreadSafe (midiMap->getMidiKeyForTarget (command));
    // The menu's learn button always starts toggle-style learning for its command. The lambda
    // captures this, so the manager must outlive any click on the menu.
    menu.onLearnClicked = [this, command, menuPointer = &menu] { beginLearning (command, menuPointer, true); };
    midiMap->registerMidiMenu (command, &menu);
}

void MidiEditorManager::setLambdas()
{
    if (learnPopup != nullptr)
    {
        // Showing the pop-up shows the veil, when there is one, and then asks the owner to
        // relayout.
        learnPopup->onShow = [this]
        {
            if (veil != nullptr)
                veil->setVisible (true);
            relayout();
        };
        learnPopup->onClose = [this]
        {
            if (veil != nullptr)
                veil->setVisible (false);
        };
        learnPopup->onClear = [this] { clearLearningTarget(); };
        // Cancel stops learning without touching the map, whereas clear also removes the target's
        // mapping.
        learnPopup->onCancel = [this]
        {
            stopLearning();
            learnPopup->close();
        };
    }

    if (midiMapButton != nullptr)
        midiMapButton->onClick = [this] { showAllMenus (midiMapButton->getToggleState()); };

    if (midiProcessor != nullptr)
        midiProcessor->onMidiLearn = [this] (const juce::String& key) { onMidiLearned (key); };
}
