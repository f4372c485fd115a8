/*
 * Checks that the processor creates an Editor that opens at 1250 by 706, then tells the processor
 * it is being deleted.
 */
#include <gtest/gtest.h>

#include "Editor.h"
#include "Processor.h"

TEST (ProductEditor, OpensAtTheDefaultSize)
{
    Processor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (dynamic_cast<Editor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 1250);
    EXPECT_EQ (editor->getHeight(), 706);
    processor.editorBeingDeleted (editor.get());
}
