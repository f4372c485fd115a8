#include "TunerManager.h"

#include "Tuner.h"
#include "TunerWindow.h"
#include "VontraBackgroundVeil.h"

TunerManager::TunerManager (std::function<void()> relayoutCallback, Tuner* tunerToFeed, TunerWindow* tunerWindow,
                            juce::Button* button, VontraBackgroundVeil* backgroundVeil)
    : relayout (std::move (relayoutCallback)),
      tuner (tunerToFeed), window (tunerWindow), tunerButton (button), veil (backgroundVeil)
{
}

TunerManager::~TunerManager()
{
    if (tuner != nullptr)
        tuner->open.store (false);
}

void TunerManager::setLambdas()
{
    window->onShow = [this]
    {
        veil->setVisible (true);
        relayout();
        tuner->open.store (true);
        window->muteButton.setToggleState (tuner->mute.load(), juce::dontSendNotification);
    };

    window->onClose = [this]
    {
        veil->setVisible (false);
        tuner->open.store (false);
    };

    window->onMuteChanged = [this] (bool muted) { tuner->mute.store (muted); };

    tunerButton->onClick = [this] { window->open(); };
}
