#pragma once

#include "VontraCentredLabel.h"
#include "VontraPopupWindow.h"

/** The About pop-up: product, version and maker. Minimal form: the name,
    version and maker lines and the VST notice line, plainly laid out. */
class VontraAboutWindow : public VontraPopupWindow
{
public:
    VontraAboutWindow();

    void layoutContent() override;

    /** Set by the editor in the VST3 build, which also makes vstNoticeLabel a visible child. */
    bool showVstNotice = false;

    VontraCentredLabel productNameLabel { "product name label", "Kestrovan" };
    VontraCentredLabel versionLabel { "version label", "v 0.9.5" };
    VontraCentredLabel makerLabel { "maker label", "Vontra DSP" };
    VontraCentredLabel vstNoticeLabel { "vst notice label",
                                        "VST is a trademark of Steinberg Media Technologies GmbH, registered in Europe and other countries" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraAboutWindow)
};
