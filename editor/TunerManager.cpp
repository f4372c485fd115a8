#include "TunerManager.h"

#include "Tuner.h"
#include "TunerWindow.h"
#include "VontraBackgroundVeil.h"

TunerManager::TunerManager (std::function<void()> relayoutCallback, Tuner* tunerFeed, TunerWindow* tunerWindow,
                            juce::Button* button, VontraBackgroundVeil* backgroundVeil)
    : relayout (std::move (relayoutCallback)), tuner (tunerFeed), window (tunerWindow), tunerButton (button),
      veil (backgroundVeil)
{
}

TunerManager::~TunerManager()
{
    // A closed editor stops the tuner feed.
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
    };
    window->onClose = [this]
    {
        veil->setVisible (false);
        tuner->open.store (false);
    };
    window->onMuteChanged = [this] (bool muted) { tuner->mute.store (muted); };
    tunerButton->onClick = [this] { window->open(); };
}
