#pragma once

#include <functional>
#include <memory>
#include "FloatPrecisionComponent.h"
#include "QuitButton.h"
#include "VontraColors.h"
#include "VontraFonts.h"

/** Base of every dialog-like window inside the editor: a dark panel with its
    bottom-right corner cut off, a close button in the top-right corner, and
    hooks for the content that subclasses lay out and paint.

    The owner opens a pop-up by making it visible, bringing it to the front
    with focus, then calling onShow and popupShown (see open()). The quit
    button hides the window and then calls onClose. */
class VontraPopupWindow : public FloatPrecisionComponent
{
public:
    explicit VontraPopupWindow (const juce::String& name = {});
    ~VontraPopupWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    virtual void setupContent() {}
    virtual void layoutContent() {}
    virtual void contentLaidOut() {}
    virtual void popupShown() {}
    virtual void paintContent (juce::Graphics&) {}
    virtual void placeQuitButton();

    /** The opening sequence: visible, to the front with focus, onShow, popupShown. */
    void open();

    /** The closing sequence: hidden, then onClose. */
    void close();

    std::function<void()> onClose = [] {};
    std::function<void()> onShow = [] {};

    const juce::Path& getOutline() const noexcept { return outline; }
    QuitButton& getQuitButton() noexcept { return quitButton; }

protected:
    /** The quit button's side, relative to the parent's size (or the window's own height without one). */
    float quitButtonSide() const;

    juce::Path outline;
    QuitButton quitButton { "quit" };
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    float quitButtonScale = 1.0f;

private:
    void rebuildOutline();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraPopupWindow)
};
