#include "Processor.h"
#include "Artwork.h"
#include "Editor.h"
#include "Storage.h"
#include "MidiAppend.h"
#include <cmath>

namespace zarvel
{
namespace
{
    bool isUsable (double value) noexcept { return std::isfinite (value) && value > 0.0; }

    // Far beyond any session, and far from the ends of the 64-bit timeline.
    constexpr double maxTimeInSamples = 1.0e15;

    // Tempos and rates far outside anything musical would overflow the riffs' step arithmetic.
    constexpr double minBpm = 1.0, maxBpm = 10000.0;
    constexpr double minSampleRate = 1000.0, maxSampleRate = 1.0e7;
}

Processor::Processor()
    : Processor (nullptr)
{}

Processor::Processor (std::unique_ptr<MidiDevices> devices)
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      manager (*this, playhead, std::move (devices))
{
    // Made by a plug-in format or the Standalone: the editor's artwork is decoded on a thread of
    // its own meanwhile, so that a window opening later finds it ready.
    if (wrapperType != wrapperType_Undefined)
        Artwork::prepare();

    // Host-less, the program brings its own transport, which the undo history keeps and brings
    // back with the riffs, and makes the riffs audible.
    if (wrapperType == wrapperType_Standalone)
    {
        standalonePlayhead = std::make_unique<StandalonePlayhead>();
        standaloneTempoUndo = std::make_unique<StandaloneTempoUndo> (*this);
        manager.undoManager.setExtraState (standaloneTempoUndo.get());
        setPlayHead (standalonePlayhead.get());
    }
}

Processor::~Processor()
{
    manager.undoManager.setExtraState (nullptr);

    if (standalonePlayhead != nullptr && getPlayHead() == standalonePlayhead.get())
        setPlayHead (nullptr);
}

void Processor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    for (auto& riff : manager.sequencers)
        riff->setSamplesPerBlock (samplesPerBlock);

    // Room for a busy block of every riff, so steady playback never grows a buffer.
    for (auto& buffer : riffBuffers)
        buffer.ensureSize (4096);

    hostMerge.ensureSize (5 * 4096);

    if (isUsable (sampleRate))
    {
        lastSampleRate = juce::jlimit (minSampleRate, maxSampleRate, sampleRate);
        standaloneSynth.setCurrentPlaybackSampleRate (sampleRate);

        if (standalonePlayhead != nullptr)
            standalonePlayhead->prepare (sampleRate);
    }
}

void Processor::releaseResources()
{
    for (auto& buffer : riffBuffers)
        buffer.clear();

    hostMerge.clear();
}

bool Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    for (int i = 0; i < layouts.outputBuses.size(); ++i)
    {
        const auto& set = layouts.outputBuses.getReference (i);

        if (set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo())
            continue;

        if (i == 0 || ! set.isDisabled())
            return false;
    }

    return true;
}

//==============================================================================
int Processor::readHostPosition (int n)
{
    auto* head = getPlayHead();
    const auto position = head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    const bool hasTime = position.hasValue()
        && (position->getTimeInSamples().hasValue() || position->getPpqPosition().hasValue());

    i64 t = 0;
    double q = 0.0;

    if (hasTime)
    {
        lastPlaying = position->getIsPlaying();

        if (auto bpm = position->getBpm(); bpm.hasValue() && isUsable (*bpm))
            lastBpm = juce::jlimit (minBpm, maxBpm, *bpm);

        t = position->getTimeInSamples().orFallback (0);
        q = position->getPpqPosition().orFallback (0.0);
    }
    else
    {
        // No transport this block (LV2 sends one only when it changes): carry on from the last.
        t = lastTime + (lastPlaying ? lastBlockLength : 0);
        q = 0.0;
    }

    if (isUsable (getSampleRate()))
        lastSampleRate = juce::jlimit (minSampleRate, maxSampleRate, getSampleRate());

    // The audio thread is the only writer: plain stores, and the lengths only when the bar changes.
    const bool transportMoved = playhead.isPlaying.load (std::memory_order_relaxed) != lastPlaying
        || playhead.bpm.load (std::memory_order_relaxed) != lastBpm;
    playhead.isPlaying.store (lastPlaying, std::memory_order_relaxed);
    playhead.bpm.store (lastBpm, std::memory_order_relaxed);

    if (const double bar = 4.0 * 60.0 / lastBpm * lastSampleRate; bar != playhead.samplesPerBar)
        playhead.setSamplesPerBar (bar);

    const double quarter = playhead.noteLengths[3];

    // A host's quarter-note position is its sample position divided by the samples per quarter
    // note; multiplied back it can land a hair below the sample it came from, where floor would
    // give the sample before.
    if (t == 0 && q != 0.0 && std::isfinite (q))
        t = (i64) std::floor (juce::jlimit (-maxTimeInSamples, maxTimeInSamples, q * quarter) + 1.0e-6);

    // No position, however wild, may overflow the timeline arithmetic of the riffs.
    t = juce::jlimit ((i64) -maxTimeInSamples, (i64) maxTimeInSamples, t);

    // Remember the block start for blocks that come without a position.
    lastTime = t;
    lastBlockLength = n;

    playhead.timeInSamples = t;

    if (transportMoved || playhead.beforeStart.load (std::memory_order_relaxed) != (t < 0))
    {
        playhead.beforeStart.store (t < 0, std::memory_order_relaxed);
        manager.transportChanged();
    }

    double inQuarter = 0.0;

    if (lastPlaying && quarter > 0.0)
    {
        const double quarters = (double) t / quarter;
        inQuarter = juce::jlimit (0.0, 1.0, quarters - std::floor (quarters));
    }

    playhead.quarterPosition.store (inQuarter, std::memory_order_relaxed);

    // A pre-roll: the riffs start rendering where the timeline reaches 0.
    return t < 0 ? (int) juce::jmin<i64> (-t, (i64) n) : 0;
}

void Processor::handleIncomingMidi (const juce::MidiBuffer& midi)
{
    auto& mm = manager.midiManager;
    auto& mapping = mm.mapping;
    const int inputChannel = mm.inputChannel.load();

    // Read from the raw bytes: building a juce::MidiMessage from a long system-exclusive event
    // would allocate on the audio thread.
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;

        if (metadata.numBytes < 3)
            continue;

        const int status = data[0];

        // A channel message cut short would be read past its end: the host sent nothing usable.
        if (status < 0xf0 && metadata.numBytes < juce::MidiMessage::getMessageLengthFromFirstByte ((juce::uint8) status))
            continue;

        if (inputChannel != 0 && ((status & 0xf0) == 0xf0 || (status & 0x0f) != inputChannel - 1))
            continue;

        const int type = status & 0xf0;
        const auto number = (u8) (data[1] & 0x7f);
        const auto value = (u8) (data[2] & 0x7f);

        if (type == 0x90 && value > 0)
        {
            mm.keyHeld = true;
            mm.lastKey = number;
        }
        else if (type == 0x80 || type == 0x90)
        {
            if (number == mm.lastKey.load())
                mm.keyHeld = false;
        }
        else if (type == 0xb0)
        {
            const auto learning = mapping.learnCommandId.load();

            if (learning != MidiMapping::notLearning && mapping.setCCForCommandId (learning, number))
                continue;

            const int command = mapping.getCommandForCC (number);

            if (command >= 0)
                commands.controllerValueChanged ((u8) command, value);
        }
    }
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Whatever thread the host renders on, notifications sent from here allocate nothing.
    const Notifications::AudioCallback audioCallback;
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();

    const int n = buffer.getNumSamples();

    if (n <= 0)
    {
        midi.clear();
        return;
    }

    const int offset = readHostPosition (n);

    if (! midi.data.isEmpty())
        handleIncomingMidi (midi);

    auto& mm = manager.midiManager;

    // What the host sent is read: the buffer now takes the block's output. The call (and its
    // lock) only when something is queued for the host.
    if (mm.hostMidiPending.load (std::memory_order_acquire))
        mm.takePendingHostMidi (midi);
    else
        midi.data.clearQuick();

    const juce::AudioSourceChannelInfo info (&buffer, offset, n - offset);
    const juce::MidiBuffer* toHost[4];
    int numToHost = 0;

    // The keyboard as the incoming MIDI of this block left it, the same for every riff.
    RiffInput input;
    input.keyboardMode = mm.midiKeyboardMode.load (std::memory_order_relaxed);
    input.keyHeld = mm.keyHeld.load (std::memory_order_relaxed);
    input.key = mm.lastKey.load (std::memory_order_relaxed);

    for (int k = 0; k < 4; ++k)
    {
        // The buffer's own array: clear and isEmpty without a call, four times a block.
        auto& riffBuffer = riffBuffers[k];
        riffBuffer.data.clearQuick();
        auto& connection = mm.outputConnections[(size_t) k];
        input.channel = connection.channel.load (std::memory_order_relaxed);
        manager.sequencers[(size_t) k]->getNextAudioBlock (info, riffBuffer, input);

        if (riffBuffer.data.isEmpty())
            continue;

        if (connection.connected.load (std::memory_order_relaxed))
            mm.sendBlock (k, riffBuffer, lastSampleRate);

        if (mm.routesToHost (k))
            toHost[numToHost++] = &riffBuffer;
    }

    // The host's buffer gets the riffs' events in riff order, as an addEvents for each would add them.
    if (numToHost > 0)
        MidiAppend::addEventsInTurn (midi, toHost, numToHost, hostMerge);

    // A plain load first: an exchange every block is a locked instruction.
    if (mm.panicRequested.load (std::memory_order_relaxed) && mm.panicRequested.exchange (false))
        sendPanic (midi, n - 1);

    if (standalonePlayhead != nullptr)
    {
        standaloneSynth.render (buffer, midi);
        standalonePlayhead->advance (n);
    }
}

void Processor::sendPanic (juce::MidiBuffer& midi, int lastSample)
{
    auto& mm = manager.midiManager;

    for (int k = 0; k < 4; ++k)
    {
        auto& riff = *manager.sequencers[(size_t) k];
        const bool routed = mm.routesToHost (k);
        std::optional<juce::MidiMessage> noteOff;

        {
            // A note-on always carries its channel: the fallback is never used.
            const juce::ScopedLock sl (riff.getLock());
            noteOff = riff.getSoundingNoteOff (1);
        }

        if (noteOff)
        {
            if (routed)
                midi.addEvent (*noteOff, lastSample);

            mm.sendMessageNow (k, *noteOff);
        }

        const auto allNotesOff = juce::MidiMessage::allNotesOff (juce::jlimit (1, 16, mm.getOutputChannel (k)));

        if (routed)
            midi.addEvent (allNotesOff, lastSample);

        mm.sendMessageNow (k, allNotesOff);
    }
}

//==============================================================================
juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

void Processor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root (stateTag);
    manager.saveStateToXml (&root, false);
    root.setAttribute ("v", stateVersion);
    copyXmlToBinary (root, destData);
}

std::unique_ptr<juce::XmlElement> Processor::readStateBlob (const void* data, int sizeInBytes)
{
    // JUCE's XML blob: a magic number, the text's length, the text.
    constexpr juce::uint32 magicXmlNumber = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return {};

    return Storage::parseXml (bytes + 8, (size_t) juce::jmin (sizeInBytes - 8, length));
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = readStateBlob (data, sizeInBytes);

    if (xml != nullptr && xml->getTagName().equalsIgnoreCase (stateTag))
        manager.loadStateFromXml (xml.get(), false);
}

} // namespace zarvel

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new zarvel::Processor();
}
