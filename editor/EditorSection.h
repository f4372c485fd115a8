#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "ArtworkLayerCache.h"
#include "Colors.h"
#include "PopupLabelManager.h"
#include "Fonts.h"
#include "VontraColors.h"
#include "VontraEditorSection.h"
#include "VontraFonts.h"

/** The product's section base: the shared style objects, an optional
    background image, and the hooks that decode a panel's artwork on worker
    threads while the message thread waits. */
class EditorSection : public VontraEditorSection
{
public:
    EditorSection (juce::AudioProcessorValueTreeState& tree, bool drawsBackground);
    ~EditorSection() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    /** Stores s and 3.7 s, then scaleChanged (3.7 s). */
    void setScale (float newScale) override;

    /** Starts the section's decoding tasks; with wait set, returns only when they are done. */
    virtual void loadImages (bool wait);
    virtual void loadBackgroundImage() {}
    /** Called at the end of paint. */
    virtual void paintHook (juce::Graphics&) {}
    virtual bool isDimmed (juce::Graphics&) { return false; }

    /** Waits for every started task in the order they were started, then forgets them. */
    void waitForImageTasks();

    const juce::Image& getBackgroundImage() const noexcept { return backgroundImage; }
    /** The background artwork kept at the section's size (invalid until painted twice at that size). */
    const juce::Image& getScaledBackground() const noexcept { return backgroundLayer.getPixels(); }
    float getScaledValue() const noexcept { return scaledValue; }

    /** Set by the editor once it has asked this section for its images. */
    bool imagesRequested = false;

protected:
    /** Runs the work on a worker thread and keeps its future in the task list. */
    void startImageTask (std::function<void()> work);

    /** The named artwork decoded at the size the section shows it (fitted into
        its bounds on the display it is on): the background image. Remembered,
        so that a new size decodes it again. */
    void loadBackgroundArtwork (const std::string& imageName);

    /** The display scale the images are decoded for, taken on the message
        thread when the images are asked for. */
    float getDisplayScale() const noexcept { return displayScale.load(); }

    /** Binds a switch bundle to its parameter and lists its MIDI menu; the switch shows. */
    template <typename Control>
    void connectSwitch (Control& control)
    {
        addAndConnectButtonWithMidi (control.attachment, control.button, control.midiMenu, control.binding.parameterId, true);
    }

    /** Binds a knob bundle to its parameter with its value pop-up and MIDI menu; the knob shows. */
    template <typename Control>
    void connectKnob (Control& control)
    {
        addConnectedSliderWithPopupAndMidi (control.attachment, control.knob, control.midiMenu, control.binding.parameterId,
                                            control.valuePopup, true);
    }

    /** Places a knob at its artwork position with its frame size, and its value pop-up
        (2.8 s by s) centred popupOffsetOfHeight x the panel height above or below its centre. */
    template <typename Control>
    void placeKnob (Control& control, juce::Point<int> artworkPosition, float popupOffsetOfHeight)
    {
        control.knob.setFloatBounds (scaleReferenceByHeight (artworkPosition.x, artworkPosition.y,
                                                             control.knob.width, control.knob.height));
        placeValuePopup (control.knob, control.valuePopup, popupOffsetOfHeight * getFloatHeight());
    }

    /** A rectangle in pixels of the panel's artwork, in the section's coordinates. */
    juce::Rectangle<float> fromArtwork (juce::Rectangle<int> area) const
    {
        return scaleReferenceByHeight (area.getX(), area.getY(), area.getWidth(), area.getHeight());
    }

    /** Draws the background artwork into the section's exact rectangle with the
        placement; with a shade above 0, darkens the artwork (its own alpha as a
        mask, black at that opacity). The scaled artwork is kept between paints. */
    void drawBackgroundArtwork (juce::Graphics& g, juce::RectanglePlacement placement, float shade = 0.0f);

    /** The pop-up is 2.8 s wide and s high, yOffset from its slider's centre. */
    void placeValuePopup (PopupLabelManager& slider, PopupValueLabel& popup, float yOffset);

    std::shared_ptr<Colors> colors = Colors::getSharedInstance();
    std::shared_ptr<VontraColors> vontraColors = VontraColors::getSharedInstance();
    std::shared_ptr<Fonts> productFonts = Fonts::getSharedInstance();
    std::shared_ptr<VontraFonts> vontraFonts = VontraFonts::getSharedInstance();
    const bool drawsBackground;
    float sectionScale = 1.0f;
    float scaledValue = 1.0f;
    juce::Image backgroundImage;
    std::vector<std::future<void>> imageTasks;

private:
    /** Decodes the background artwork at a new size on a worker thread; the
        message thread takes it when it is done and repaints. Until then the
        artwork already there is drawn stretched. */
    void requestBackgroundAt (juce::Point<int> size);
    void forgetFinishedImageTasks();

    ArtworkLayerCache backgroundLayer;
    // Written on the message thread while earlier image tasks may still read it.
    std::atomic<float> displayScale { 1.0f };
    std::string backgroundArtwork;
    juce::Point<int> backgroundArtworkSize, requestedBackgroundSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorSection)
};
