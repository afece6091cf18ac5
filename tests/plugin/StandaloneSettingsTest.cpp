// The Standalone's settings file, which JUCE reads before the plug-in exists, with the XML JUCE
// parses in it (the file, and each value, which JUCE parses again) nested deeper than the check
// allows. Nested deeper than JUCE's recursive parser can take, such a file once ended the
// Standalone at every start.
#include "StandaloneSettings.h"
#include "Watchdog.h"
#include "Xml.h"
#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>

using namespace zarvel;

namespace
{
// Far deeper than the check allows. (Deep enough to overflow the stack would take JUCE's parser
// minutes on the attribute's entity references.)
constexpr int deep = Xml::maxDepth * 100;

std::string repeated (const std::string& text, int times)
{
    std::string result;

    for (int i = 0; i < times; ++i)
        result += text;

    return result;
}

std::string nested (const std::string& open, const std::string& close) { return repeated (open, deep) + repeated (close, deep); }

/** A settings file's text with the audio setup value in its element. */
std::string withAudioSetup (const std::string& content) { return "<PROPERTIES><VALUE name=\"audioSetup\">" + content + "</VALUE></PROPERTIES>"; }

struct SettingsFile : ::testing::Test
{
    ~SettingsFile() override { folder.deleteRecursively(); }

    /** Writes the file as JUCE's Standalone does, with these values, in this form. */
    void writeWithJuce (const juce::StringPairArray& values, juce::PropertiesFile::StorageFormat form)
    {
        auto options = StandaloneSettings::options();
        options.storageFormat = form;
        juce::PropertiesFile properties (file, options);
        properties.getAllProperties().addArray (values);
        ASSERT_TRUE (properties.save());
    }

    void writeBytes (const std::string& text)
    {
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
    }

    juce::MemoryBlock bytesOf (const juce::File& f) const
    {
        juce::MemoryBlock data;
        f.loadFileAsData (data);
        return data;
    }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("settings", {}, false);
    const juce::File file = folder.getChildFile ("Zarvel.settings");
    const juce::File aside = folder.getChildFile ("Zarvel.settings.bad");
};

/** What the Standalone writes: its audio device setup as an element, the plug-in's state, a number. */
juce::StringPairArray writtenValues()
{
    juce::StringPairArray values;
    values.set ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Out\" audioDeviceRate=\"48000.0\"/>");
    values.set ("filterState", "ZKL.0.1AAA");
    values.set ("shouldMuteInput", "1");
    values.set ("windowX", "12");
    return values;
}

struct Case
{
    const char* name;
    std::function<void (SettingsFile&)> write;
    bool readable;
};
} // namespace

TEST_F (SettingsFile, WhatTheStandaloneWritesIsReadAndAllElseKeptAside)
{
    ASSERT_TRUE (folder.createDirectory());

    const Case cases[] = {
        { "XML, as the Standalone writes it", [] (auto& t) { t.writeWithJuce (writtenValues(), juce::PropertiesFile::storeAsXML); }, true },
        { "nested in a value's element", [] (auto& t) { t.writeBytes (withAudioSetup (nested ("<x>", "</x>"))); }, false },
        { "nested in a value's attribute", [] (auto& t) { t.writeBytes ("<PROPERTIES><VALUE name=\"audioSetup\" val=\"" + nested ("&lt;x&gt;", "&lt;/x&gt;") + "\"/></PROPERTIES>"); }, false },
        // JUCE's parser reads the file's own bytes: after a cut UTF-8 sequence it steps over the
        // '<' of each closing tag, where the check, like every reading of ours, reads U+FFFD.
        { "closing tags behind cut UTF-8 sequences", [] (auto& t) { t.writeBytes (withAudioSetup (repeated ("<x>\xc3</x>", deep))); }, false },
        { "another document", [] (auto& t) { t.writeBytes ("<KestravaZarvel_Presets/>"); }, false },
        { "not XML", [] (auto& t) { t.writeBytes ("Zarvel"); }, false },
        { "JUCE's binary form, which the Standalone never writes", [] (auto& t) { t.writeWithJuce (writtenValues(), juce::PropertiesFile::storeAsBinary); }, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        file.deleteFile();
        aside.deleteFile();
        ASSERT_NO_FATAL_FAILURE (c.write (*this));
        const auto written = bytesOf (file);

        EXPECT_EQ (StandaloneSettings::isReadable (file), c.readable);
        EXPECT_TRUE (StandaloneSettings::prepare (file));
        EXPECT_TRUE (bytesOf (c.readable ? file : aside) == written) << "the file's bytes changed";
        EXPECT_EQ (file.existsAsFile(), c.readable);
        EXPECT_EQ (aside.existsAsFile(), ! c.readable);
    }

    // No file: nothing to check, nothing made.
    file.deleteFile();
    EXPECT_TRUE (StandaloneSettings::prepare (file));
    EXPECT_FALSE (file.exists());
}

TEST_F (SettingsFile, AFifoInItsPlaceIsMovedAsideUnopened)
{
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0);

    const zt::Watchdog watchdog (10.0, "checking a FIFO");
    EXPECT_TRUE (StandaloneSettings::prepare (file));
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (aside.exists());
}
