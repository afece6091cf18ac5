#pragma once

#include "TestPlayHead.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

/*
    What a host test needs to drive the built plug-in through a plug-in format alone: loading it,
    a transport it controls, running blocks, and reading and writing the plug-in's own state XML
    inside each format's state blob.
*/
namespace zh
{
enum class Format
{
    vst3,
    lv2
};

inline std::string formatName (Format f) { return f == Format::vst3 ? "VST3" : "LV2"; }

/** The built bundle of one format, found once: creating many instances from it skips the
        search (with LV2, lilv's reading of every bundle in the folder). */
struct PluginType
{
    explicit PluginType (Format f)
    {
        if (f == Format::vst3)
        {
            format = std::make_unique<juce::VST3PluginFormat>();
            format->findAllTypesForFile (types, ZARVEL_VST3_BUNDLE);
        }
        else
        {
            // lilv loads every bundle in the folders it is given, so it gets the folder that holds ours.
            format = std::make_unique<juce::LV2PluginFormat>();
            const auto folder = juce::File (ZARVEL_LV2_BUNDLE).getParentDirectory();
            format->searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), false, false);
            format->findAllTypesForFile (types, ZARVEL_LV2_URI);
        }

        if (types.isEmpty())
            error = "no plug-in found in the built " + juce::String (formatName (f)) + " bundle";
    }

    /** A new instance; null with the reason in `error` when it fails. */
    std::unique_ptr<juce::AudioPluginInstance> create (double rate, int blockSize)
    {
        if (types.isEmpty())
            return {};

        return format->createInstanceFromDescription (*types[0], rate, blockSize, error);
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::OwnedArray<juce::PluginDescription> types;
    juce::String error;
};

/** Loads the built bundle of this format; null with the reason in `error` when it fails. */
inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (Format f, double rate, int blockSize, juce::String& error)
{
    PluginType type (f);
    auto instance = type.create (rate, blockSize);
    error = type.error;
    return instance;
}

/** The names of the plug-in's programs as its format lists them to a host. JUCE's VST3 hosting
        shows a VST3 program list only through a program-change parameter, which a plug-in with one
        program lacks, so the VST3 list is read from the plug-in's unit info. */
std::vector<juce::String> programNames (Format f, juce::AudioPluginInstance& plugin);

/** Moves the X server's own pointer to the screen point and clicks there, so that the click
        reaches whichever window shows that point, the plug-in's view inside the host's included.
        False without a display or the XTEST extension. */
bool fakeClick (int x, int y);

/** The deepest window that shows the screen point; 0 without a display. */
unsigned long windowAt (int x, int y);

/** Moves the X server's own pointer to the screen point. False without a display or XTEST. */
bool fakeMove (int x, int y);

/** Moves a top-level window by (dx, dy) through a connection of its own, and waits until the
        server has done it. False without a display or the window. */
bool moveWindowBy (unsigned long window, int dx, int dy);

/** The screen's pixels in the rectangle, row by row; empty without a display. */
std::vector<unsigned long> screenPixels (int x, int y, int width, int height);

/** One MIDI event as text, its time on the host timeline first: "6001 on 61 v127 ch1". */
inline std::string describe (juce::int64 time, const juce::MidiMessage& m)
{
    auto text = std::to_string (time);

    if (m.isNoteOn (true))
        text += " on " + std::to_string (m.getNoteNumber()) + " v" + std::to_string (m.getVelocity());
    else if (m.isNoteOff (false))
        text += " off " + std::to_string (m.getNoteNumber());
    else if (m.isController())
        text += " cc" + std::to_string (m.getControllerNumber()) + " " + std::to_string (m.getControllerValue());
    else
        text += " " + m.getDescription().toStdString();

    return text + " ch" + std::to_string (m.getChannel());
}

using Events = std::vector<std::string>;

/** What a run of blocks gave back. */
struct Run
{
    Events events;
    bool silent = true;
};

/** Plays the host timeline from `from` up to `to` in blocks of `blockSize`; `input` gives the
        MIDI to send with the block that starts at that time. The audio buffer is filled with a
        signal before each block, so silence means the plug-in cleared it. */
inline Run play (juce::AudioPluginInstance& plugin, zt::TestPlayHead& head, juce::int64 from, juce::int64 to,
                 int blockSize, const std::map<juce::int64, juce::MidiBuffer>& input = {})
{
    Run run;
    const int channels = juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> audio (channels, blockSize);
    juce::MidiBuffer midi;

    for (auto t = from; t < to; t += blockSize)
    {
        // The last block ends at `to`, as a host's shorter block would.
        const int n = (int) juce::jmin<juce::int64> (blockSize, to - t);
        audio.setSize (channels, n, false, false, true);
        head.time = t;
        midi.clear();

        if (auto it = input.find (t); it != input.end())
            midi = it->second;

        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (audio.getWritePointer (c), 0.25f, n);

        plugin.processBlock (audio, midi);

        if (audio.getMagnitude (0, n) != 0.0f)
            run.silent = false;

        for (const auto m : midi)
            run.events.push_back (describe (t + m.samplePosition, m.getMessage()));
    }

    return run;
}

//==============================================================================
/** The "StateString" literal of a JUCE LV2 plug-in's state, as the host's Turtle text holds it. */
inline juce::Range<int> findLv2StateString (const juce::String& turtle)
{
    const auto key = turtle.indexOf (juce::String (ZARVEL_LV2_URI) + ":StateString>");

    if (key < 0)
        return {};

    auto start = turtle.indexOfChar (key, '"');

    if (start < 0)
        return {};

    while (turtle[start] == '"')
        ++start;

    const auto end = turtle.indexOfChar (start, '"');
    return end < 0 ? juce::Range<int>() : juce::Range<int> (start, end);
}

/** The plug-in's own state XML, taken out of the format's state blob. */
inline std::unique_ptr<juce::XmlElement> readPluginXml (Format f, const juce::MemoryBlock& blob)
{
    juce::MemoryBlock inner;

    if (f == Format::vst3)
    {
        auto host = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());

        if (host == nullptr || host->getChildByName ("IComponent") == nullptr)
            return {};

        inner.fromBase64Encoding (host->getChildByName ("IComponent")->getAllSubText());
    }
    else
    {
        const auto turtle = blob.toString();
        const auto range = findLv2StateString (turtle);

        if (range.isEmpty())
            return {};

        inner.fromBase64Encoding (turtle.substring (range.getStart(), range.getEnd()));
    }

    return juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize());
}

inline std::unique_ptr<juce::XmlElement> readPluginXml (Format f, juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock blob;
    plugin.getStateInformation (blob);
    return readPluginXml (f, blob);
}

/** The format's state blob that holds this plug-in state blob, as a host keeps it in a project;
        empty when it cannot be made. An LV2 blob is the Turtle text of the plug-in's current state with
        its state string replaced. */
inline juce::MemoryBlock makeStateBlob (Format f, juce::AudioPluginInstance& plugin, const juce::MemoryBlock& inner)
{
    juce::MemoryBlock blob;

    if (f == Format::vst3)
    {
        juce::XmlElement host ("VST3PluginState");
        host.createNewChildElement ("IComponent")->addTextElement (inner.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary (host, blob);
    }
    else
    {
        juce::MemoryBlock current;
        plugin.getStateInformation (current);
        auto turtle = current.toString();
        const auto range = findLv2StateString (turtle);

        if (range.isEmpty())
            return {};

        turtle = turtle.replaceSection (range.getStart(), range.getLength(), inner.toBase64Encoding());
        blob.append (turtle.toRawUTF8(), turtle.getNumBytesAsUTF8());
    }

    return blob;
}

inline juce::MemoryBlock makeStateBlob (Format f, juce::AudioPluginInstance& plugin, const juce::XmlElement& xml)
{
    juce::MemoryBlock inner;
    juce::AudioProcessor::copyXmlToBinary (xml, inner);
    return makeStateBlob (f, plugin, inner);
}

/** The plug-in's state blob of this XML text, as copyXmlToBinary writes one: for texts that no
    XmlElement could hold (or write) safely. */
inline juce::MemoryBlock xmlTextBlob (const juce::String& text)
{
    const auto size = text.getNumBytesAsUTF8() + 1;
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) size);
    out.write (text.toRawUTF8(), size);
    return out.getMemoryBlock();
}

/** Hands the plug-in this state XML through the format's state blob, as a host restoring a
        project would. */
inline bool writePluginXml (Format f, juce::AudioPluginInstance& plugin, const juce::XmlElement& xml)
{
    const auto blob = makeStateBlob (f, plugin, xml);

    if (blob.isEmpty())
        return false;

    plugin.setStateInformation (blob.getData(), (int) blob.getSize());
    return true;
}

/** Runs the message loop until every message posted so far has been delivered (or 2 s passed);
    whether they were. */
inline bool drainMessages()
{
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    const auto end = juce::Time::getMillisecondCounter() + 2000;

    while (! *done && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return *done;
}

/** Detaches every X embedding in the component and its children from its embedded window; how
    many there were. */
inline int detachEmbeddedWindows (juce::Component& component)
{
    int count = 0;

    if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (&component))
    {
        embedding->removeClient();
        ++count;
    }

    for (auto* child : component.getChildren())
        count += detachEmbeddedWindows (*child);

    return count;
}

/** Closes a hosted editor. JUCE's X embedding (of both formats' views) answers each configure
    event of its embedded window with a callback that holds a plain pointer to itself, and the loop
    may read such an event after any drain, so a drain alone can leave a callback to run after the
    view is gone. Detached from its window, an embedding posts no more of them, but only once the
    host has handled the events of its making: an embedding takes as its window any window that the
    server reports put into it, and the report of its own window being put there can still wait in
    Xlib's queue (read there by a round trip outside the loop, it waits for the next event to reach
    the connection). So first the editor's window is moved by a pixel from outside: once the host
    has seen the move, it has handled every event queued before it. Then the embeddings are
    detached (while the editor shows: JUCE's LV2 editor takes its view out when hidden), and the
    drain delivers the callbacks already queued before the view is destroyed. */
inline void closeEditor (std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    const auto before = editor->getScreenPosition();

    if (moveWindowBy ((unsigned long) (juce::pointer_sized_uint) editor->getWindowHandle(), 1, 0))
    {
        const auto end = juce::Time::getMillisecondCounter() + 10000;

        while (editor->getScreenPosition() == before && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    detachEmbeddedWindows (*editor);
    editor->setVisible (false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    while (! drainMessages())
    {
    }

    editor.reset();
}
}
