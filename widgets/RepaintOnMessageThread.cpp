/*
 * Repaints the component immediately on the message thread; from any other thread it posts the
 * repaint, which is skipped if the component has been deleted.
 */
#include "RepaintOnMessageThread.h"

void repaintOnMessageThread (juce::Component& component)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        component.repaint();
        return;
    }

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (&component)]
    {
        if (auto* alive = safe.getComponent())
            alive->repaint();
    });
}
