#pragma once

#include <juce_core/juce_core.h>

/** The one rule for the user's documents folder, which holds the presets, the
    MIDI map, the recordings and the standalone program's state files. */
class UserDocumentsFolder
{
public:
    /** $XDG_DOCUMENTS_DIR when it names an absolute folder once a leading
        "$HOME" is replaced by the home folder (the form the XDG user-dirs file
        uses); otherwise the folder of ~/.config/user-dirs.dirs, or ~/Documents
        (see XdgUserFolders: that file is read with bounds). */
    static juce::File get();
};
