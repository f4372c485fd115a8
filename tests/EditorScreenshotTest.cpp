#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "WidgetTestSupport.h"

namespace
{
    struct Deliverable
    {
        juce::AudioProcessor::WrapperType wrapper;
        const char* name;
    };
}

// Renders the product window as each deliverable shows it, at its first size
// and at both size limits, for a person to look at.
TEST (ProductWindowScreenshots, BothDeliverablesAtTheDefaultAndLimitSizes)
{
    for (const auto& deliverable : { Deliverable { juce::AudioProcessor::wrapperType_VST3, "vst3" },
                                     Deliverable { juce::AudioProcessor::wrapperType_Standalone, "standalone" } })
    {
        WrapperTypeScope wrapper (deliverable.wrapper);
        Processor processor;
        processor.prepareToPlay (48000.0, 256);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        for (const auto size : { juce::Point<int> (1250, 706), juce::Point<int> (1000, 565), juce::Point<int> (4000, 2260) })
        {
            editor->setSize (size.x, size.y);
            EXPECT_EQ (editor->getBounds().getBottomRight(), size);

            // Meters as a guitar moves them.
            EditorTestSupport::processLoudBlock (processor, 0.3f);
            dynamic_cast<Editor&> (*editor).timerCallback();

            const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
            EXPECT_TRUE (WidgetTestSupport::saveScreenshot (image, juce::String (deliverable.name) + "-" + juce::String (size.x) + "x" + juce::String (size.y) + ".png"));
        }

        processor.editorBeingDeleted (editor.get());
    }
}
