#pragma once

#include "DorvoEditablePopupValueLabel.h"

/** The editable value pop-up with two decimals. */
class DorvoPopupTwoDecimalsEditableValueLabel : public DorvoEditablePopupValueLabel
{
public:
    DorvoPopupTwoDecimalsEditableValueLabel() { decimals = 2; }
};
