/*
 * Helpers that read and set a processor's parameters in plain units, capture the state its preset
 * manager writes, build state blobs by hand, snapshot a folder tree and pump the message loop. A
 * blob comes either from the container's own writer or from any bytes behind a hand-built header,
 * so a malformed body can reach the reader.
 */
#include "support/PresetTestHelpers.h"

#include "BinaryXmlContainer.h"
#include "SharedPresetList.h"

namespace PresetTestHelpers
{
    float plainValue (VontraLegacyUpdatedProcessor& processor, const juce::String& id)
    {
        auto* parameter = processor.parameters.getParameter (id);
        // Maps the normalised value through the parameter's own range, skew included.
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    void setPlainValue (VontraLegacyUpdatedProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        // Unlike setValue, this also tells the parameter's listeners, as a host's change would.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    std::unique_ptr<juce::XmlElement> stateXml (VontraLegacyUpdatedProcessor& processor, bool isHostState)
    {
        juce::MemoryBlock block;
        processor.presetManager.getState (block, isHostState);
        return BinaryXmlContainer::read (block.getData(), (int) block.getSize());
    }

    juce::MemoryBlock blobOf (const juce::String& xmlText)
    {
        // getNumBytesAsUTF8 leaves out the terminating zero, so the body holds only the text's
        // bytes.
        return blobOf (juce::MemoryBlock (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8()));
    }

    juce::MemoryBlock blobOf (const juce::MemoryBlock& text)
    {
        juce::MemoryBlock block;
        // swapIfBigEndian stores the magic and the length little-endian on any host. The header is
        // these 8 bytes, followed by the body and then one zero byte that the length does not
        // count: 4 bytes of text give 4 + 4 + 4 + 1 = 13 bytes.
        const auto magic = juce::ByteOrder::swapIfBigEndian (BinaryXmlContainer::magic);
        const auto littleEndianLength = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.getSize());
        block.append (&magic, 4);
        block.append (&littleEndianLength, 4);
        block.append (text.getData(), text.getSize());
        block.append ("", 1);
        return block;
    }

    juce::MemoryBlock blobOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        BinaryXmlContainer::write (xml, block);
        return block;
    }

    std::map<juce::String, float> allValues (VontraLegacyUpdatedProcessor& processor)
    {
        std::map<juce::String, float> values;
        // Only parameters with a range have a plain value; any others are skipped.
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getValue());
        return values;
    }

    std::map<juce::String, std::string> snapshotFiles (const juce::File& folder)
    {
        // Kept as strings: JUCE's MemoryBlock hands memcpy and memcmp a null
        // pointer when it copies or compares an empty block.
        std::map<juce::String, std::string> files;
        // Recursive, and directories are listed too with empty content, so a new empty folder
        // shows up in a comparison.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        {
            std::string content;
            juce::MemoryBlock data;
            // Empty or unreadable files also map to an empty string.
            if (entry.getFile().existsAsFile() && entry.getFile().loadFileAsData (data) && data.getSize() > 0)
                content.assign (static_cast<const char*> (data.getData()), data.getSize());
            files[entry.getFile().getFullPathName()] = std::move (content);
        }
        return files;
    }

    juce::File presetsFolder()
    {
        return SharedPresetList::getPresetsFolder();
    }

    juce::File writePresetFile (const juce::String& fileName, const juce::XmlElement& state)
    {
        const auto file = presetsFolder().getChildFile (fileName);
        // The presets folder may not exist yet under a fresh HOME.
        file.getParentDirectory().createDirectory();
        const auto blob = blobOf (state);
        file.replaceWithData (blob.getData(), blob.getSize());
        return file;
    }

    bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        // The condition is checked first, so this returns true at once when it already holds; each
        // pass then runs the loop for up to 10 ms, so the default 5000 ms allows about 500 passes.
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        return true;
    }
}
