#include "StandaloneSettingsFile.h"

#include "AtomicFileWriter.h"
#include "CheckedXmlParser.h"

namespace juce
{

namespace
{
    // The tags of JUCE's properties file, so that JUCE's loader reads what is written here.
    const Identifier fileTag { "PROPERTIES" };
    const Identifier valueTag { "VALUE" };
    const Identifier nameAttribute { "name" };
    const Identifier valueAttribute { "val" };
}

PropertiesFile::Options StandaloneSettingsFile::optionsFor()
{
    Options options;
    options.storageFormat = PropertiesFile::storeAsXML;
    // JUCE's own writer never runs: this class writes, through the atomic writer.
    options.doNotSave = true;
    options.millisecondsBeforeSaving = -1;
    return options;
}

StandaloneSettingsFile::StandaloneSettingsFile (const File& settingsFile, bool savingAllowed)
    : PropertiesFile (savingAllowed ? settingsFile : File(), optionsFor()),
      saving (savingAllowed)
{
}

StandaloneSettingsFile::~StandaloneSettingsFile()
{
    saveTimer.stopTimer();
    saveIfNeeded();
}

std::unique_ptr<XmlElement> StandaloneSettingsFile::createXml()
{
    auto document = std::make_unique<XmlElement> (fileTag);
    const ScopedLock propertiesLock (getLock());
    auto& allProperties = getAllProperties();

    for (int i = 0; i < allProperties.size(); ++i)
    {
        auto* element = document->createNewChildElement (valueTag);
        element->setAttribute (nameAttribute, allProperties.getAllKeys()[i]);

        // A value that is XML (the device set-up) is stored as an element, as JUCE does.
        const auto& value = allProperties.getAllValues()[i];
        auto parsed = value.trimStart().startsWithChar ('<') ? CheckedXmlParser::parse (value).element : nullptr;

        if (parsed != nullptr)
            element->addChildElement (parsed.release());
        else
            element->setAttribute (valueAttribute, value);
    }

    return document;
}

bool StandaloneSettingsFile::save()
{
    saveTimer.stopTimer();

    Result result = Result::ok();

    if (! saving || getFile() == File())
        result = Result::fail ("The settings are not stored this time.");
    else if (! getFile().getParentDirectory().createDirectory())
        result = Result::fail ("Could not create the folder \"" + getFile().getParentDirectory().getFullPathName() + "\".");
    else
        result = AtomicFileWriter::write (getFile(), createXml()->toString());

    if (result.wasOk())
    {
        setNeedsToBeSaved (false);
        lastSaveError.clear();
        return true;
    }

    const auto isNew = result.getErrorMessage() != lastSaveError;
    lastSaveError = result.getErrorMessage();

    // Said once per reason, not at every later change.
    if (saving && isNew && onSaveFailed != nullptr)
        onSaveFailed (lastSaveError);

    return false;
}

bool StandaloneSettingsFile::saveIfNeeded()
{
    return ! needsToBeSaved() || save();
}

void StandaloneSettingsFile::propertyChanged()
{
    PropertiesFile::propertyChanged();   // tells listeners and marks the file as changed

    // Each change puts the write off, but a stream of changes is still
    // written at least every longestSaveDelayMs.
    const auto now = Time::getMillisecondCounter();
    if (! saveTimer.isTimerRunning())
        firstUnsavedChangeMs = now;

    if (now - firstUnsavedChangeMs < (uint32) longestSaveDelayMs)
        saveTimer.startTimer (saveDelayMs);
}

void StandaloneSettingsFile::SaveTimer::timerCallback()
{
    stopTimer();
    owner.saveIfNeeded();
}

} // namespace juce
