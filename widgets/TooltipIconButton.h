#pragma once

#include <memory>
#include "FloatPrecisionTextButton.h"
#include "FloatPrecisionToggleButton.h"
#include "TooltipConnection.h"
#include "VontraColors.h"

/** A button of the given kind drawn as an icon ("icon_" + its name) in its
    state colour, which shows its tooltip after the mouse rests on it for a
    second. Made for FloatPrecisionTextButton and FloatPrecisionToggleButton. */
template <typename ButtonBase>
class TooltipIconButton : public ButtonBase,
             public TooltipConnection
{
public:
    explicit TooltipIconButton (const juce::String& name);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    const juce::Image& getIcon() const noexcept { return icon; }

protected:
    /** Whether the icon takes the pressed colour; `down` is whether the mouse holds it. */
    virtual bool showsPressed (bool down) const { return down; }

    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    juce::Image icon;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipIconButton)
};

extern template class TooltipIconButton<FloatPrecisionTextButton>;
extern template class TooltipIconButton<FloatPrecisionToggleButton>;
