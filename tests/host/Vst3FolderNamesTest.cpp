#include <gtest/gtest.h>

#include "SharedPresetList.h"
#include "support/TemporaryHome.h"
#include "support/Vst3PluginHost.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>

// A name with an overlong NUL (C0 80) in the presets folder once overran the
// buffer of JUCE's directory listing at every load of the plug-in.
TEST (Vst3FolderNames, ThePluginLoadsAndSavesBesideANameThatIsNotValidUtf8)
{
    TemporaryHome home;
    const auto presets = SharedPresetList::getPresetsFolder();
    ASSERT_TRUE (presets.createDirectory());
    ASSERT_TRUE (presets.getChildFile ("Lead.xml").replaceWithText ("not loaded here"));

    const auto badName = std::string (presets.getFullPathName().toRawUTF8()) + "/\xc0\x80" + std::string (240, 'A') + ".xml";
    const int descriptor = ::open (badName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE (descriptor, 0);
    ::close (descriptor);

    Vst3PluginHost host;
    ASSERT_TRUE (host.isLoaded());
    EXPECT_FALSE (Vst3PluginHost::componentStateOf (host.instance()).isEmpty());
    EXPECT_EQ (::access (badName.c_str(), F_OK), 0) << "the file is the user's and stays";
}
