#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Writes a PNG into build/screenshots/ for a person to look at; returns the file
    (which does not exist when writing failed). */
inline juce::File saveScreenshot (const juce::Image& image, const juce::String& fileName)
{
    const auto file = juce::File (KESTROVAN_BINARY_DIR).getChildFile ("screenshots").getChildFile (fileName);
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::FileOutputStream out (file);
    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
    {
        out.flush();
        file.deleteFile();
    }
    return file;
}
