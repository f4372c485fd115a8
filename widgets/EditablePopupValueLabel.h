#pragma once

#include <functional>
#include "MouseEventsManager.h"
#include "PopupValueLabel.h"

/** A value pop-up whose edit label can turn into a text field for typing a value. */
class EditablePopupValueLabel : public PopupValueLabel,
                                public MouseEventsManager
{
public:
    /** Run after a typed value has been applied to the slider. */
    std::function<void()> onValueEdited = [] {};
};
