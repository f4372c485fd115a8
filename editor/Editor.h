#pragma once

#include <memory>
#include "Colors.h"
#include "Fonts.h"
#include "MainSection.h"
#include "NewLookAndFeel.h"
#include "SectionsBarSection.h"
#include "VontraLegacyUpdatedEditor.h"

class Processor;

/** The Kestrovan window: the maker's editor frame around the three amp
    panels and the sections bar, with a fixed aspect ratio, and a 30 Hz timer
    that brings the audio side to the screen (mono/stereo button, tuner,
    level meters, the end of a MIDI learn) and has the window system's
    waiting events read. */
class Editor : public VontraLegacyUpdatedEditor,
               public juce::Timer
{
public:
    explicit Editor (Processor& processor);
    ~Editor() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    void addSections() override;
    void layoutSections() override;
    void startSectionImageLoading() override;
    void refreshSections() override;

    static constexpr float aspect = 0.565f;
    static constexpr int minimumWidth = 1000, minimumHeight = 565, maximumWidth = 4000, maximumHeight = 2260;
    static constexpr int timerHz = 30;

    Processor& ampProcessor;
    MainSection mainSection;
    SectionsBarSection sectionsBarSection;

private:
    void updateTuner();
    void updateMeters();
    void finishMidiLearn();

    std::shared_ptr<Colors> productColours = Colors::getSharedInstance();
    std::shared_ptr<Fonts> productFonts = Fonts::getSharedInstance();
    NewLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
