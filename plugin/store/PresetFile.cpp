#include "PresetFile.h"
#include "Global.h"
#include "Manager.h"
#include "Processor.h"
#include "RiffElement.h"
#include "Storage.h"
#include "Xml.h"

namespace zarvel
{
namespace
{
    bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

    /** Adds one to a run of decimal digits without leading zeros. */
    juce::String increment (juce::String digits)
    {
        auto chars = digits.toStdString();

        for (int i = (int) chars.size() - 1; i >= 0; --i)
        {
            if (chars[(size_t) i] != '9')
            {
                ++chars[(size_t) i];
                return chars;
            }

            chars[(size_t) i] = '0';
        }

        return "1" + juce::String (chars);
    }

    /** Takes one from a run of decimal digits without leading zeros, above zero. */
    juce::String decrement (juce::String digits)
    {
        auto chars = digits.toStdString();

        for (int i = (int) chars.size() - 1; i >= 0; --i)
        {
            if (chars[(size_t) i] != '0')
            {
                --chars[(size_t) i];
                break;
            }

            chars[(size_t) i] = '9';
        }

        const auto start = chars.find_first_not_of ('0');
        return start == std::string::npos ? juce::String ("0") : juce::String (chars.substr (start));
    }
} // namespace

//==============================================================================
bool PresetFile::isReadableVersion (const juce::String& version)
{
    const auto parts = juce::StringArray::fromTokens (version, ".", {});
    const auto oldest = juce::StringArray::fromTokens (oldestVersion, ".", {});

    for (auto& part : parts)
        if (part.isEmpty() || ! part.containsOnly ("0123456789"))
            return false;

    // Number by number, as digit strings (so none is too long): "10.0.0" is newer than "3.1.1".
    for (int i = 0; i < juce::jmax (parts.size(), oldest.size()); ++i)
    {
        auto a = parts[i].trimCharactersAtStart ("0"), b = oldest[i].trimCharactersAtStart ("0");

        if (a.length() != b.length())
            return a.length() > b.length();

        if (const auto order = a.compare (b); order != 0)
            return order > 0;
    }

    return true;
}

juce::String PresetFile::nextName (const juce::String& name)
{
    // The count stays whole; a name at the longest gives up characters before it.
    const auto join = [] (const juce::String& base, const juce::String& count) {
        return base.substring (0, juce::jmax (0, Xml::maxNameLength - count.length())) + count;
    };

    if (name.isEmpty() || ! isDigit (name.getLastCharacter()))
        return join (name, "_2");

    int start = name.length();
    while (start > 0 && isDigit (name[start - 1]))
        --start;

    // The number's own digits, without the leading zeros: "Take 09" counts 9 up to 10, "Take 010".
    int first = start;
    while (first < name.length() - 1 && name[first] == '0')
        ++first;

    const auto digits = name.substring (first);
    const bool negative = start > 0 && name[start - 1] == '-' && digits != "0";

    if (! negative)
        return join (name.substring (0, first), increment (digits));

    // "Mix-2" counts up to "Mix-1", then "Mix0".
    const auto up = decrement (digits);
    return join (name.substring (0, start - 1), up == "0" ? juce::String ("0") : "-" + up);
}

juce::String PresetFile::fileNameFor (const juce::String& presetName)
{
    auto name = juce::File::createLegalFileName (presetName.replaceCharacters ("/\\", "__"))
                    .trimCharactersAtStart (". ")
                    .trimEnd();

    return name.isEmpty() ? juce::String ("Preset") : name;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> PresetFile::createDocument (Manager& manager, const juce::String& presetName)
{
    if (presetName.isEmpty())
        return {};

    auto document = std::make_unique<juce::XmlElement> (Global::presetTagName);
    document->setAttribute ("v", Processor::stateVersion);

    const juce::ScopedLock sl (manager.presets->lock);
    auto* preset = manager.presets->findPreset (presetName);

    if (preset == nullptr)
        return {};

    document->addChildElement (new juce::XmlElement (*preset));
    return document;
}

bool PresetFile::exportPreset (Manager& manager, const juce::String& presetName, const juce::File& file)
{
    auto document = createDocument (manager, presetName);
    return document != nullptr && Storage::writeXml (*document, file);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> PresetFile::sanitised (const juce::XmlElement& preset)
{
    auto result = std::make_unique<juce::XmlElement> (preset.getTagName());
    result->setAttribute ("name", preset.getStringAttribute ("name"));
    result->setAttribute ("allMode", preset.getBoolAttribute ("allMode") ? 1 : 0);
    result->setAttribute ("midiInMode", preset.getBoolAttribute ("midiInMode") ? 1 : 0);

    if (const int selection = preset.getIntAttribute ("selectedRiff", 0); selection >= 0 && selection <= 3)
        result->setAttribute ("selectedRiff", selection);

    // The riffs as a load would take them: the single riff of the oldest presets, or four.
    for (const auto& tag : { juce::String ("Sequencer"), juce::String ("Sequencer0"), juce::String ("Sequencer1"),
                             juce::String ("Sequencer2"), juce::String ("Sequencer3") })
    {
        auto* riff = Xml::findChild (preset, tag);

        if (riff == nullptr)
            continue;

        const auto loaded = RiffElement::read (*riff);
        auto* clean = result->createNewChildElement (tag);
        RiffElement::write (loaded.settings, *clean);

        // Parts the file lacks stay missing, so loading it leaves them as the riff has them.
        const std::pair<bool, const char*> parts[] = { { loaded.hasRange, "Range" }, { loaded.hasSteps, "Steps" }, { loaded.hasDice, "Dice" }, { loaded.hasScale, "Scale" } };
        for (auto [present, part] : parts)
            if (! present)
                clean->removeChildElement (clean->getChildByName (part), true);

        if (! loaded.hasActive)
            clean->removeAttribute ("sequencer-Active");
    }

    return result;
}

std::unique_ptr<juce::XmlElement> PresetFile::readPreset (const juce::File& file)
{
    // Read as the presets and scales files are: a regular file only, UTF-8 text ends at its first
    // zero byte, UTF-16 with a byte order mark is converted. The root is compared exactly.
    const auto document = Storage::readDocument (file, {}, maxFileSize).xml;

    if (document == nullptr || document->getTagName() != Global::presetTagName
        || ! document->hasAttribute ("v") || ! isReadableVersion (document->getStringAttribute ("v")))
        return {};

    auto* preset = Xml::findChild (*document, "Preset");
    return preset != nullptr ? sanitised (*preset) : nullptr;
}

juce::StringArray PresetFile::importFiles (Manager& manager, const juce::Array<juce::File>& files, juce::Array<juce::File>* refused)
{
    // Read and checked before the document is locked: the lock is the other instances' too.
    std::vector<std::unique_ptr<juce::XmlElement>> presets;

    for (auto& file : files)
    {
        if (auto preset = readPreset (file))
            presets.push_back (std::move (preset));
        else if (refused != nullptr)
            refused->add (file);
    }

    // Named against the presets shown now; a clash with the file's (read later, or changed by
    // another program) is counted on when the store's thread applies them.
    for (auto& preset : presets)
        if (preset->getStringAttribute ("name").isEmpty())
            preset->setAttribute ("name", unnamedImport); // could be neither loaded nor given a slot

    return manager.addPresets (std::move (presets));
}

} // namespace zarvel
