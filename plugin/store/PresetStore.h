#pragma once

#include "PresetsDocument.h"
#include "SharedFile.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace zarvel
{
/** A change to the presets as the window names it, when it tells whether the file took it. */
struct PresetChange
{
    enum class Kind
    {
        none, // not told: a part of another change
        save,
        fastSave, // a new preset in a free fast-preset slot
        fastOverwrite, // the preset of a fast-preset slot saved over
        remove,
        slot,
        import
    };

    Kind kind = Kind::none;
    juce::String name; // an import's names, joined
    int slot = -1;

    /** Why the file could not take it, when that is known ("the lock file … is a folder, not a
        plain file"); empty otherwise. */
    juce::String why = {};
};

/**
    The presets of one presets file, shared by every plug-in instance of the process that uses
    that file, and kept in step with the other programs that use it.

    The editor reads `document` (under `lock`), which every change updates at once. A change is an
    operation (save a preset by name, remove one, put one into a slot, add one), not a document:
    a thread of the store's own applies the changes, in order and as many at once as have come
    while it wrote, to the file as it is then. It takes the file's lock (FileLock), reads the file
    again when another program changed it since this store last read or wrote it, applies the
    changes, writes it through a temporary file and lets go. A preset added there (a new preset
    in a free fast-preset slot, an import) takes a name the file has free then; when that is not
    the one the editor showed, `document` and the clients follow it. A change that could not be
    written stays in `document` and is tried again with the next one. The message thread never
    reads or writes the file, nor waits for it, but for a bounded wait as the store goes (below).

    Under the lock goes only what must: reading the file again (each preset whose text is the
    one this store last read or wrote is taken as it is, PresetTexts), applying the changes and
    writing. What the write replaced is freed once the lock is let go, and the editor's document
    is swapped, not rebuilt, under `lock`.

    A file that cannot be read is moved aside only under its lock, when read again there; one
    that could not be opened for want of descriptors or memory is neither moved nor written over.

    When the store goes (its last instance closes), the changes not written yet get closeTimeoutMs
    to take the file's lock, those that failed before tried once more, and must be written so that
    the close, freeing the library included (as expected from its load), ends within closeLimitMs
    (less closeMarginMs): a lock got too late for what the last write took is let go at once, and
    a reread or a write that would end later stops. What was not written is kept beside the file
    (".presets.xml.pending-…"). The next store, here or in another program, that takes
    the lock applies such changes, oldest first, before its own, as it takes presets from the file
    (names as Xml::readName keeps them; PresetsDocument::fittedCopy), and removes them: one does so
    when it starts, when it changes the presets and when it looks at the file for changes. Those a
    write applied and could not remove are named in the file's root, and applied by no store again.

    The same thread reads the file when the store is made: a library of some thousand presets
    takes seconds. Until then the document is empty and every slot free; changes made meanwhile
    are applied to the file's presets once they are in. A store that goes away while it reads
    stops reading at once.

    The audio thread never touches it: fast presets chosen by a controller are loaded on the
    message thread.
*/
class PresetStore
{
public:
    static constexpr int numFastPresets = PresetsDocument::numSlots;
    using Operation = PresetsDocument::Operation;

    /** The store of this file, reading it when no instance of the process has it open yet. */
    static std::shared_ptr<PresetStore> forFile (const juce::File& presetsFile);

    /** Reads the file on the store's thread; making the store does not wait for it. */
    explicit PresetStore (const juce::File& presetsFile);

    /** Gives the changes not written yet up to closeTimeoutMs of waiting for another program's
        hold on the file, and ends within closeLimitMs in all; keeps the rest beside the file. A
        read in progress stops. */
    ~PresetStore();

    static constexpr int closeTimeoutMs = 1500;

    /** The longest a close waits on other programs in all; it keeps closeMarginMs of it for
        keeping the changes aside and ending the store's thread. */
    static constexpr int closeLimitMs = 2000, closeMarginMs = 300;

    /** A name the editor's document showed for a preset this process added, and the name the
        file gave it when the store's thread applied the change (another program had taken the
        first one meanwhile). */
    using Rename = std::pair<juce::String, juce::String>;

    /** What the store tells, on its own thread, holding none of the locks a client can take (post
        from there). A client may add or remove clients, itself too, from a call. */
    struct Client
    {
        virtual ~Client() = default;

        /** The document was read from the file: when the store was made, or again after another
            program changed the file. renamed: presets this process added that have other names
            now, in the order they were added (a later one wins for a name). */
        virtual void presetsRead (const std::vector<Rename>& renamed) = 0;

        /** The file took (written) or could not take (not written) changes this client made; a
            failed change is told once, and tried again with the next change. */
        virtual void changesStored (const std::vector<PresetChange>& changes, bool written) = 0;
    };

    void addClient (Client*);

    /** Returns once no call to the client is in progress on another thread. Not under `lock`. */
    void removeClient (Client*);

    /** True once the file's document is in; any thread. */
    bool isLoaded() const noexcept { return loaded.load(); }

    /** Blocks until the file's document is in (or the store stops reading). For tests and
        measurements: the plug-in itself never waits for it. */
    void waitUntilLoaded() const;

    /** Applies a change to `document` at once and hands it to the store's thread. Never waits for
        the file; any thread but the audio thread. change names it for origin's reports. */
    void apply (const Operation&, Client* origin = nullptr, const PresetChange& change = {});

    /** Waits until every change made so far has been written or has failed to be; true when the
        file holds them all. */
    bool flush();

    /** Writes the file now, with every change it does not hold yet, and waits: false when it
        could not be written. */
    bool write();

    /** Has the file read again if another program changed it: the store's thread looks at its
        size and times, reads it when they changed, and the clients hear presetsRead. Any thread;
        it returns at once. */
    void checkForChanges();

    //==============================================================================
    // Under `lock`: the document as the editor shows it.
    juce::String getPresetName (int index) const { return document.getName (index); }
    const juce::XmlElement* findPreset (const juce::String& name) const { return document.find (name); }
    int indexOfPreset (const juce::String& name) const { return document.indexOf (name); }
    int slotOf (const juce::String& name) const { return document.slotOf (name); }
    int getNumPresets() const { return document.size(); }

    static juce::String slotAttribute (int slot) { return PresetsDocument::slotAttribute (slot); }

    const juce::File file;
    juce::CriticalSection lock;

    /** The file's document with the changes it does not hold yet. */
    PresetsDocument document;

    /** The slots' names, as the document's root holds them. */
    juce::StringArray fastPresetNames;

    /** Where the last write's time went, in ms: waiting for the file's lock; under it, reading
        the file (only when another program changed it), parsing it into the list, applying the
        changes (sorting included), writing it, and the whole hold; then, after the lock, freeing
        what the write replaced. For measurements. */
    struct HoldTimes
    {
        double wait = 0, read = 0, parse = 0, apply = 0, write = 0, held = 0, freed = 0;
    };

    HoldTimes lastHoldTimes();

    /** The prefix of the files of changes kept beside the file ("." + its name + ".pending-"). */
    juce::String keptAsidePrefix() const;

    /** For tests: run on the store's thread once the file is parsed, before the document is taken
        in; each time a read asks whether to stop; on a thread about to wait for the load. Set
        before the store is made. */
    struct Hooks
    {
        std::function<void()> parsed, piece, waiting;
    };
    static Hooks hooks;

private:
    /** A change not yet written. It names presets as `document` showed them when it was made. */
    struct Pending
    {
        Operation op;
        Client* origin = nullptr;
        PresetChange change;
        juce::uint64 sequence = 0;
        bool told = false;

        /** An add's: the name its preset has in `document`. */
        juce::String added;
    };

    /** What a read found. */
    enum class Found
    {
        document,
        nothing, // no file, or a folder in its place
        unreadable, // the user's data: kept aside rather than overwritten
        unavailable, // the system could not open or read it now: nothing is known of the file
        stopped
    };

    /** Names shown for presets that earlier changes added, and the names they got. */
    using Follow = std::map<juce::String, juce::String>;

    /** Waits until the changes made so far are written or have failed, or until the deadline (in
        Time::getMillisecondCounterHiRes; 0 for none); retryFailed: those that failed before go once
        more. True when the file holds them all. */
    bool waitForWrites (bool retryFailed, double deadline);
    void run();
    void load();

    /** Reads the file; null unless found is Found::document. It stops when stop (if any) says so
        (Found::stopped). into gets the presets' texts; times, when given, how long reading and
        parsing took. */
    std::unique_ptr<PresetsDocument> read (Found& found, const std::function<bool()>& stop, PresetTexts& into, HoldTimes* times = nullptr);
    void writeChanges();
    void readChanges();

    /** The files of changes kept beside the file by stores that went, oldest first: regular files
        only, and not those the file as last read or written names as applied. */
    std::vector<juce::File> keptAside() const;

    /** Applies the changes of these files kept aside to target (under the file's lock), their
        adds taking no name that shown or batch means for another preset; the files read are added
        to applied, those that cannot be read are moved aside as ".bad". */
    void applyKeptAside (PresetsDocument& target, const std::vector<juce::File>& files, std::vector<juce::File>& applied,
                         const PresetsDocument& shown, const std::vector<Pending>& batch);

    /** Names in target's root the kept-aside files it holds: those applied now, and those it held
        already that could not be removed (the others are removed now). */
    void recordApplied (PresetsDocument& target, const std::vector<juce::File>& applied) const;

    /** Keeps the changes the file did not take beside it, for the next store that takes its lock. */
    void keepAside();

    /** Applies changes to target in order, each to the preset it meant: an add takes no name that
        shown (the editor's document) has or one of these changes names for another preset, and
        one whose preset gets another name here follows it into the later changes. follow holds
        what earlier changes added; the adds that got other names are appended to renamed. With
        shownNamed, the changes are another program's: shown and shownNamed (what this store's
        changes name) mean this window's presets, and an add takes none of those names, not even
        the one its own window showed for it. */
    static void applyInOrder (PresetsDocument& target, std::vector<Pending>::iterator begin, std::vector<Pending>::iterator end,
                              const PresetsDocument& shown, Follow& follow, std::vector<Rename>& renamed,
                              const std::set<juce::String>* shownNamed = nullptr);

    /** The names these changes give presets by (not adds, not touches). */
    static std::set<juce::String> namedBy (std::vector<Pending>::const_iterator begin, std::vector<Pending>::const_iterator end);

    /** The document as the editor shows it: the file's with the pending changes (follow: what
        the changes just written added). Under lock; returns the document it replaced, for the
        caller to free once the lock is let go. */
    PresetsDocument showFile (Follow follow, std::vector<Rename>& renamed);
    void tellRead (const std::vector<Rename>& renamed);

    /** Calls call (client) for each client, outside clientsMutex. */
    template <typename Call>
    void tell (Call&& call);

    // Under lock.
    std::vector<Pending> pending;
    juce::uint64 lastSequence = 0;

    // The store's thread's own: the file as this store last read or wrote it (its presets' texts
    // too), the last change it tried to write, and where the time of the last write went.
    PresetsDocument onDisk;
    PresetTexts texts;
    FileStamp stamp;
    juce::uint64 tried = 0;
    bool unreadableFileInPlace = false;
    HoldTimes lastWritten;

    // Under workMutex.
    std::mutex workMutex;
    std::condition_variable workChanged;
    bool writeRequested = false, readRequested = false, stopping = false, finished = false;
    juce::uint64 attempted = 0;
    HoldTimes holdTimes;

    // stopWaiting: a wait for the file's lock ends (the store goes).
    std::atomic<bool> loaded { false }, stopReading { false }, stopWaiting { false };

    // As the store goes: when (Time::getMillisecondCounterHiRes) the write under way must end; 0
    // before. What freeing the library is expected to take then, from its load.
    std::atomic<double> closeBy { 0.0 }, freeingMs { 0.0 };
    juce::WaitableEvent loadedEvent { true };

    std::mutex clientsMutex;
    std::vector<Client*> clients;

    // Held while clients are called: removeClient waits for a call on another thread. Recursive,
    // so a client may remove one from its call.
    std::recursive_mutex callingMutex;

    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE (PresetStore)
};
} // namespace zarvel
