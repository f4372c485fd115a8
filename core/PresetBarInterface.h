#pragma once

#include <juce_core/juce_core.h>

/** What the preset manager asks of an editor's preset bar. The bar belongs to
    the editor and implements this; the manager knows it only through these
    calls, which it makes on the message thread. */
class PresetBarInterface
{
public:
    virtual ~PresetBarInterface() = default;

    /** Shows the name in the preset menu; the bar posts the work to the message
        thread and drops it when the bar has gone by then. */
    virtual void postShownName (const juce::String& name) = 0;
    /** Shows the name in the preset menu at once. */
    virtual void showName (const juce::String& name) = 0;
    /** Shows no preset in the menu (the shown preset was deleted). */
    virtual void clearShownName() = 0;
    /** The current preset was changed: the name gets its modified mark. */
    virtual void markModified() = 0;
    /** A further undoable change: undo and redo follow the undo history. */
    virtual void noteUndoableChange() = 0;
    /** Steps to the next or previous preset of the list. */
    virtual void stepPreset (bool next) = 0;
    /** The preset list changed: the menu is filled again. */
    virtual void refreshList() = 0;
    /** A preset is being loaded: nothing to save; deleting only if the preset may be deleted. */
    virtual void presetLoading (bool deletable) = 0;
    /** A state was applied (or refused): the bar shows the outcome. */
    virtual void stateChangeFinished() = 0;
};
