#include "PresetStore.h"
#include "Storage.h"
#include "Xml.h"
#include <algorithm>
#include <chrono>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvel
{
std::shared_ptr<PresetStore> PresetStore::forFile (const juce::File& presetsFile)
{
    static std::mutex mutex;
    static std::map<juce::String, std::weak_ptr<PresetStore>> stores;

    const std::lock_guard<std::mutex> guard (mutex);
    auto& slot = stores[presetsFile.getFullPathName()];

    if (auto existing = slot.lock())
        return existing;

    auto store = std::make_shared<PresetStore> (presetsFile);
    slot = store;
    return store;
}

PresetStore::Hooks PresetStore::hooks;

PresetStore::PresetStore (const juce::File& presetsFile)
    : file (presetsFile)
{
    for (int s = 0; s < numFastPresets; ++s)
        fastPresetNames.add ({});

    // Without a file there is nothing to wait for: the store starts with a new document, which its
    // thread writes.
    if (! file.exists())
    {
        stamp = FileStamp::of (file);
        std::vector<Rename> none;
        showFile ({}, none);
        loaded = true;
        loadedEvent.signal();
        apply ({});
    }

    worker = std::thread ([this] { run(); });
}

PresetStore::~PresetStore()
{
    // A host closing a project freezes meanwhile: the close waits on another program's hold on
    // the file so that, with what freeing the library takes after, it ends within closeLimitMs.
    // A write that got the lock late ends by closeBy, or keeps its changes aside.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    closeBy = start + closeLimitMs - closeMarginMs - freeingMs.load();
    waitForWrites (true, juce::jmin (start + closeTimeoutMs, closeBy.load()));

    {
        const std::lock_guard<std::mutex> l (workMutex);
        stopping = true;
    }

    stopReading = true;
    stopWaiting = true;
    workChanged.notify_all();
    worker.join();

    keepAside();
}

//==============================================================================
void PresetStore::addClient (Client* client)
{
    const std::lock_guard<std::mutex> l (clientsMutex);
    clients.push_back (client);
}

void PresetStore::removeClient (Client* client)
{
    {
        const std::lock_guard<std::mutex> l (clientsMutex);
        clients.erase (std::remove (clients.begin(), clients.end(), client), clients.end());
    }

    // A call that began before the removal ends before the client may go.
    const std::lock_guard<std::recursive_mutex> wait (callingMutex);
}

template <typename Call>
void PresetStore::tell (Call&& call)
{
    const std::lock_guard<std::recursive_mutex> calling (callingMutex);
    std::vector<Client*> now;

    {
        const std::lock_guard<std::mutex> l (clientsMutex);
        now = clients;
    }

    for (auto* client : now)
    {
        // One removed by an earlier call of this round is not called.
        {
            const std::lock_guard<std::mutex> l (clientsMutex);

            if (std::find (clients.begin(), clients.end(), client) == clients.end())
                continue;
        }

        call (*client);
    }
}

void PresetStore::tellRead (const std::vector<Rename>& renamed)
{
    tell ([&renamed] (Client& c) { c.presetsRead (renamed); });
}

void PresetStore::waitUntilLoaded() const
{
    if (loaded)
        return;

    if (hooks.waiting)
        hooks.waiting();

    loadedEvent.wait();
}

//==============================================================================
void PresetStore::apply (const Operation& op, Client* origin, const PresetChange& change)
{
    {
        const juce::ScopedLock sl (lock);
        const auto added = document.apply (op);

        for (int s = 0; s < numFastPresets; ++s)
            fastPresetNames.set (s, document.getSlot (s));

        pending.push_back ({ op, origin, change, ++lastSequence, false, added });
    }

    {
        const std::lock_guard<std::mutex> l (workMutex);
        writeRequested = true;
    }

    workChanged.notify_all();
}

bool PresetStore::flush()
{
    return waitForWrites (false, 0);
}

bool PresetStore::waitForWrites (bool retryFailed, double deadline)
{
    juce::uint64 target = 0;

    {
        const juce::ScopedLock sl (lock);

        if (pending.empty())
            return true;

        target = lastSequence;
    }

    // Every change has been tried and some failed: a change that changes nothing takes them once
    // more. (Changes not tried yet carry the failed ones with them.)
    if (retryFailed)
    {
        bool failedBefore = false;

        {
            const std::lock_guard<std::mutex> l (workMutex);
            failedBefore = attempted >= target;
        }

        if (failedBefore)
        {
            apply ({});
            const juce::ScopedLock sl (lock);
            target = lastSequence;
        }
    }

    {
        std::unique_lock<std::mutex> l (workMutex);
        const auto done = [this, target] { return attempted >= target || finished; };

        if (deadline <= 0)
        {
            workChanged.wait (l, done);
        }
        else
        {
            for (double now; ! done() && (now = juce::Time::getMillisecondCounterHiRes()) < deadline;)
                workChanged.wait_for (l, std::chrono::duration<double, std::milli> (deadline - now), done);
        }
    }

    const juce::ScopedLock sl (lock);
    return pending.empty() || pending.front().sequence > target;
}

bool PresetStore::write()
{
    // A change that changes nothing: the file is written with whatever it does not hold yet.
    apply ({});
    return flush();
}

void PresetStore::checkForChanges()
{
    if (! loaded)
        return;

    {
        const std::lock_guard<std::mutex> l (workMutex);

        // The stamp is the store's thread's: it compares.
        readRequested = true;
    }

    workChanged.notify_all();
}

//==============================================================================
void PresetStore::run()
{
    if (! loaded)
        load();

    for (;;)
    {
        bool write = false, read = false;

        {
            std::unique_lock<std::mutex> l (workMutex);
            workChanged.wait (l, [this] { return stopping || writeRequested || readRequested; });

            // Changes are written before the store goes; a read is not finished for it.
            if (stopping && ! writeRequested)
                break;

            write = std::exchange (writeRequested, false);
            read = std::exchange (readRequested, false);
        }

        // A write that finds nothing new to write reads nothing either. A file whose read was
        // stopped is not written over: the changes are kept aside.
        if (write && loaded)
            writeChanges();

        if (read && loaded)
            readChanges();
    }

    const std::lock_guard<std::mutex> l (workMutex);
    finished = true;
    workChanged.notify_all();
}

std::unique_ptr<PresetsDocument> PresetStore::read (Found& found, const std::function<bool()>& stop, PresetTexts& into, HoldTimes* times)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::MemoryBlock bytes;
    const auto error = Storage::readBytes (file, bytes);
    const auto readEnd = juce::Time::getMillisecondCounterHiRes();

    // Nothing there, or a folder in its place: no presets, and nothing to keep aside.
    if (error == Storage::ReadError::noFile)
    {
        found = Found::nothing;
        return {};
    }

    if (error == Storage::ReadError::unavailable)
    {
        found = Found::unavailable;
        return {};
    }

    bool stopped = false;
    std::unique_ptr<PresetsDocument> parsed;

    if (error == Storage::ReadError::none)
    {
        parsed = PresetsDocument::parse (
            bytes, [&stop] {
                if (hooks.piece)
                    hooks.piece();

                return stop != nullptr && stop();
            },
            &stopped, PresetsDocument::defaultRunBytes, &texts, &into);
    }

    if (times != nullptr)
    {
        times->read = readEnd - start;
        times->parse = juce::Time::getMillisecondCounterHiRes() - readEnd;
    }

    // Another document (a scales file as presets.xml) would be overwritten as an empty list.
    if (parsed != nullptr && ! parsed->root.getTagName().equalsIgnoreCase (Storage::presetsRoot))
        parsed.reset();

    found = parsed != nullptr ? Found::document : stopped ? Found::stopped
                                                          : Found::unreadable;
    return parsed;
}

void PresetStore::load()
{
    // Whatever the read finds, the file is looked at again under the lock before it is written.
    stamp = FileStamp::of (file);
    Found found = Found::nothing;
    PresetTexts fresh;
    HoldTimes times;
    auto parsed = read (
        found, [this] { return stopReading.load(); }, fresh, &times);

    // Freeing a library takes somewhat less than a quarter of what parsing it took (0.45 s after
    // 1.9 s for 2,000 presets of the largest kind): the close leaves that much of its time for it.
    freeingMs = times.parse / 4;

    if (stopReading)
    {
        loadedEvent.signal();
        return;
    }

    if (hooks.parsed)
        hooks.parsed();

    // A file we cannot read is the user's data: the writer keeps it aside, under the file's lock
    // and once it has found it unreadable again (another program may have replaced it meanwhile).
    unreadableFileInPlace = found == Found::unreadable;

    // Nothing is known of a file that could not be opened now: the next write or look reads it
    // again, and nothing is written over it unread.
    if (found == Found::unavailable)
        stamp = {};

    onDisk = parsed != nullptr ? std::move (*parsed) : PresetsDocument();
    texts = std::move (fresh);
    std::vector<Rename> renamed;

    {
        const juce::ScopedLock sl (lock);
        showFile ({}, renamed);
        loaded = true;
    }

    // A missing or unreadable file is replaced at once by a new document, and changes another
    // program kept aside are applied: a flush after the wait waits for it too.
    if (found == Found::nothing || found == Found::unreadable || ! keptAside().empty())
        apply ({});

    // Told before the waiters wake, so a message loop run after the wait delivers the news.
    tellRead (renamed);
    loadedEvent.signal();

    // Changes made while the file was read are written.
    const juce::ScopedLock sl (lock);

    if (! pending.empty())
    {
        const std::lock_guard<std::mutex> l (workMutex);
        writeRequested = true;
    }
}

std::set<juce::String> PresetStore::namedBy (std::vector<Pending>::const_iterator begin, std::vector<Pending>::const_iterator end)
{
    std::set<juce::String> named;

    for (auto p = begin; p != end; ++p)
        if (! p->op.adds() && p->op.kind != Operation::Kind::touch)
            named.insert (p->op.name);

    return named;
}

void PresetStore::applyInOrder (PresetsDocument& target, std::vector<Pending>::iterator begin, std::vector<Pending>::iterator end,
                                const PresetsDocument& shown, Follow& follow, std::vector<Rename>& renamed, const std::set<juce::String>* shownNamed)
{
    auto named = namedBy (begin, end);

    if (shownNamed != nullptr)
        named.insert (shownNamed->begin(), shownNamed->end());

    for (auto p = begin; p != end; ++p)
    {
        if (p->op.adds())
        {
            // Changes of another program: the name its window showed for the preset may be one
            // this window shows, or this store's changes name, for another.
            const bool ownShown = shownNamed == nullptr || (shown.indexOf (p->added) < 0 && shownNamed->count (p->added) == 0);
            const auto name = target.apply (p->op, { &shown, &named, ownShown ? p->added : juce::String() });

            // Later changes name the preset as it was shown.
            follow[p->added] = name;

            if (name != p->added)
            {
                renamed.push_back ({ p->added, name });

                if (p->change.name == p->added)
                    p->change.name = name;

                p->added = name;
            }

            continue;
        }

        if (p->op.kind != Operation::Kind::touch)
        {
            if (const auto followed = follow.find (p->op.name); followed != follow.end())
            {
                const auto name = followed->second;

                // Once it is gone, the name it was shown under is free to mean another preset.
                if (p->op.kind == Operation::Kind::remove)
                    follow.erase (followed);

                if (name != p->op.name)
                {
                    if (p->change.name == p->op.name)
                        p->change.name = name;

                    p->op = p->op.withName (name);
                }
            }
        }

        target.apply (p->op);
    }
}

PresetsDocument PresetStore::showFile (Follow follow, std::vector<Rename>& renamed)
{
    // Swapped, not rebuilt: the presets are shared, and the old list is freed by the caller.
    auto shown = std::move (document);
    document = onDisk;
    applyInOrder (document, pending.begin(), pending.end(), shown, follow, renamed);

    for (int s = 0; s < numFastPresets; ++s)
        fastPresetNames.set (s, document.getSlot (s));

    return shown;
}

void PresetStore::writeChanges()
{
    using Clock = juce::Time;
    std::vector<Pending> batch;

    // The names the editor shows now: the adds take none of them for another preset. Its
    // presets are shared, so the copy is a pointer per preset.
    PresetsDocument editorShows;

    // Changes the file could not take are tried again with the next change, not on their own
    // (a request that came while the last try took them in finds nothing new).
    const auto newChanges = [this] {
        const juce::ScopedLock sl (lock);
        return ! pending.empty() && pending.back().sequence > tried;
    };

    if (! newChanges())
        return;

    // Taken once the lock is got: the changes made while this store waited for its turn go with
    // it, not with the next.
    const auto takeBatch = [&] {
        const juce::ScopedLock sl (lock);
        batch = pending;
        editorShows = document;
        tried = batch.back().sequence;
    };

    bool written = false, readAgain = false, tookAside = false;
    juce::String problem;
    Follow follow;
    std::vector<Rename> renamed;
    HoldTimes times;

    // What the write replaces, freed once both locks are let go: with a library of thousands
    // that takes a while, and neither another program nor the window waits for it.
    std::vector<PresetsDocument> replaced;
    PresetTexts replacedTexts;
    std::vector<juce::File> looked, aside;

    {
        const auto waitStart = Clock::getMillisecondCounterHiRes();
        const FileLock fileLock (file, FileLock::defaultTimeoutMs, &stopWaiting);
        const auto heldStart = Clock::getMillisecondCounterHiRes();
        times.wait = heldStart - waitStart;
        problem = fileLock.problem();
        takeBatch();

        // As the store goes, the write ends by closeBy: a lock got too late for what the last
        // write took is let go at once, and a reread or a write that would end later stops; the
        // changes are kept beside the file. closeBy is read each time: the close may begin while
        // this write already holds the lock.
        const auto lateBy = [this] (double ms) {
            const auto deadline = closeBy.load();
            return deadline > 0 && Clock::getMillisecondCounterHiRes() + ms > deadline;
        };
        const auto tooLateToWrite = [&] { return lateBy (lastWritten.apply + lastWritten.write); };

        if (fileLock.isLocked() && ! lateBy (lastWritten.held))
        {
            bool known = true, stopped = false;

            // Another program wrote since this store last read or wrote: its presets are kept.
            if (const auto now = FileStamp::of (file); now != stamp)
            {
                Found found = Found::nothing;
                PresetTexts fresh;

                if (auto reread = read (found, tooLateToWrite, fresh, &times))
                {
                    replaced.push_back (std::exchange (onDisk, std::move (*reread)));
                    replacedTexts = std::exchange (texts, std::move (fresh));
                    readAgain = true;
                    unreadableFileInPlace = false;
                }
                else if (found == Found::unreadable)
                {
                    // What this store knows is written in its place; the file is kept aside.
                    unreadableFileInPlace = true;
                }

                // A file that could not be opened now is read again at the next try, and not
                // written over meanwhile.
                stopped = found == Found::stopped;
                known = found != Found::unavailable && ! stopped;

                if (known)
                    stamp = now;
            }

            const auto applyStart = Clock::getMillisecondCounterHiRes();
            auto next = onDisk;

            // Changes of stores that went before they could write come first, as they came first;
            // the file names those it holds while they are there.
            if (! stopped)
            {
                looked = keptAside();
                applyKeptAside (next, looked, aside, editorShows, batch);
                tookAside = ! aside.empty();
                recordApplied (next, aside);
            }

            applyInOrder (next, batch.begin(), batch.end(), editorShows, follow, renamed);
            times.apply = Clock::getMillisecondCounterHiRes() - applyStart;

            bool mayWrite = known;

            // An unreadable file that could not be moved aside is never overwritten.
            if (mayWrite && unreadableFileInPlace)
            {
                mayWrite = ! file.existsAsFile() || Storage::moveAside (file);
                unreadableFileInPlace = ! mayWrite;
            }

            // Under the lock: what a writer killed mid-write left goes with this write.
            if (mayWrite)
                Storage::removeLeftTemporaries (file, keptAsidePrefix());

            const auto writeStart = Clock::getMillisecondCounterHiRes();
            PresetTexts nextTexts;

            written = mayWrite && Storage::writeXml (file, [&] (juce::OutputStream& out) {
                          return next.writeTo (out, &texts, &nextTexts, [&lateBy] { return lateBy (0); });
                      });

            times.write = Clock::getMillisecondCounterHiRes() - writeStart;

            if (written)
            {
                replaced.push_back (std::exchange (onDisk, std::move (next)));
                replacedTexts = std::exchange (texts, std::move (nextTexts));
                stamp = FileStamp::of (file);

                // One that cannot be removed is named in the file: no store applies it again.
                for (auto& f : aside)
                    f.deleteFile();
            }
        }

        times.held = Clock::getMillisecondCounterHiRes() - heldStart;

        if (written)
            lastWritten = times;
    }

    // Each change is told once when it fails, and when it is written at last.
    std::map<Client*, std::vector<PresetChange>> told;
    bool shown = false;

    {
        const juce::ScopedLock sl (lock);

        // Not written: the changes are shown on the file as read, all of them still pending.
        if (! written && readAgain)
        {
            renamed.clear();
            replaced.push_back (showFile ({}, renamed));
            shown = true;
        }

        // The first changes pending are the batch: changes only ever join at the end. Each is
        // told under the name the file gave (or would give) it.
        for (size_t i = 0; i < batch.size(); ++i)
        {
            auto& p = pending[i];

            if (p.origin == nullptr || p.change.kind == PresetChange::Kind::none || (p.told && ! written))
                continue;

            auto change = written ? batch[i].change : p.change;

            if (! written)
                change.why = problem;

            told[p.origin].push_back (change);
            p.told = true;
        }

        if (written)
        {
            pending.erase (pending.begin(), pending.begin() + (std::ptrdiff_t) batch.size());

            // The changes after the batch follow the presets it added to their names.
            if (readAgain || tookAside || ! renamed.empty())
            {
                replaced.push_back (showFile (follow, renamed));
                shown = true;
            }
        }
    }

    tell ([&told, written] (Client& c) {
        if (const auto mine = told.find (&c); mine != told.end())
            c.changesStored (mine->second, written);
    });

    if (shown)
        tellRead (renamed);

    const auto freeStart = Clock::getMillisecondCounterHiRes();
    batch.clear();
    editorShows = {};
    replaced.clear();
    replacedTexts = {};
    times.freed = Clock::getMillisecondCounterHiRes() - freeStart;

    // Changes another program kept aside while this store held the lock go with a write of
    // their own (the store that kept them has gone). Only new ones: one that could not be read
    // now waits for the next change.
    bool moreAside = false;

    if (written && ! stopWaiting)
        for (auto& f : keptAside())
            moreAside = moreAside || std::find (looked.begin(), looked.end(), f) == looked.end();

    {
        const std::lock_guard<std::mutex> l (workMutex);
        attempted = juce::jmax (attempted, tried);
        holdTimes = times;
    }

    workChanged.notify_all();

    if (moreAside)
        apply ({});
}

void PresetStore::readChanges()
{
    // Changes kept aside by a store that went are written at once.
    if (! keptAside().empty())
        apply ({});

    const auto now = FileStamp::of (file);

    // A file gone stays gone until the next change writes it again.
    if (now == stamp || ! now.exists)
        return;

    Found found = Found::nothing;
    PresetTexts fresh;
    auto reread = read (
        found, [this] { return stopReading.load(); }, fresh);

    // An unreadable file is left to the next change, which keeps it aside; one that could not be
    // opened now is looked at again next time.
    if (reread == nullptr)
        return;

    // Freed after the lock.
    const auto replacedDisk = std::exchange (onDisk, std::move (*reread));
    const auto replacedTexts = std::exchange (texts, std::move (fresh));
    stamp = now;
    unreadableFileInPlace = false;
    std::vector<Rename> renamed;
    PresetsDocument replacedShown;

    {
        const juce::ScopedLock sl (lock);
        replacedShown = showFile ({}, renamed);
    }

    tellRead (renamed);
}

PresetStore::HoldTimes PresetStore::lastHoldTimes()
{
    const std::lock_guard<std::mutex> l (workMutex);
    return holdTimes;
}

//==============================================================================
// Changes kept aside: "<.presets.xml>.pending-<ms since 1970>-<process>-<count>", beside the
// file (or what a link leads to), one file per store that went, each a document of its changes
// in order. A write that applies some names them in the file's root (their names after the
// prefix) for as long as they are there, so that one it could not remove is applied by no store
// again.
namespace
{
    constexpr const char* keptAsideRoot = "KestravaZarvel_PendingChanges";
    constexpr const char* appliedAttribute = "appliedChanges";

    const char* const kindNames[] { "save", "remove", "assign", "add", "addToSlot", "touch" };

    bool isKeptAsideName (const juce::String& name, const juce::String& prefix)
    {
        const auto tail = juce::StringArray::fromTokens (name.substring (prefix.length()), "-", {});
        return name.startsWith (prefix) && tail.size() == 3
            && std::all_of (tail.begin(), tail.end(), [] (const juce::String& t) { return t.isNotEmpty() && t.containsOnly ("0123456789"); });
    }

    /** The kept-aside files that a document says it holds. */
    juce::StringArray appliedIn (const PresetsDocument& document)
    {
        return juce::StringArray::fromTokens (document.root.getStringAttribute (appliedAttribute), " ", {});
    }

    bool isRegularFile (const juce::File& f)
    {
        struct stat info;
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }
} // namespace

juce::String PresetStore::keptAsidePrefix() const
{
    return "." + Storage::linkTarget (file).getFileName() + ".pending-";
}

std::vector<juce::File> PresetStore::keptAside() const
{
    const auto folder = Storage::linkTarget (file).getParentDirectory();
    const auto prefix = keptAsidePrefix();
    const auto applied = appliedIn (onDisk);
    std::vector<juce::File> files;

    // Named by time first: in name order, oldest first. Only regular files: a folder or a link of
    // such a name is no store's, and could never be read or removed.
    for (auto& name : namesStartingWith (folder, prefix))
        if (isKeptAsideName (name, prefix) && ! applied.contains (name.substring (prefix.length())) && isRegularFile (folder.getChildFile (name)))
            files.push_back (folder.getChildFile (name));

    return files;
}

void PresetStore::recordApplied (PresetsDocument& target, const std::vector<juce::File>& applied) const
{
    const auto folder = Storage::linkTarget (file).getParentDirectory();
    const auto prefix = keptAsidePrefix();
    juce::StringArray names;

    // Those the file held already go now; named while they stay.
    for (auto& tail : appliedIn (target))
        if (const auto f = folder.getChildFile (prefix + tail); isKeptAsideName (prefix + tail, prefix) && isRegularFile (f) && ! f.deleteFile())
            names.addIfNotAlreadyThere (tail);

    for (auto& f : applied)
        names.addIfNotAlreadyThere (f.getFileName().substring (prefix.length()));

    if (names.isEmpty())
        target.root.removeAttribute (appliedAttribute);
    else
        target.root.setAttribute (appliedAttribute, names.joinIntoString (" "));
}

void PresetStore::applyKeptAside (PresetsDocument& target, const std::vector<juce::File>& files, std::vector<juce::File>& applied,
                                  const PresetsDocument& shown, const std::vector<Pending>& batch)
{
    // This window's names and those of this store's changes mean its presets: another program's
    // add takes none of them, as this store's own adds take none.
    const auto batchNamed = namedBy (batch.begin(), batch.end());

    for (auto& f : files)
    {
        auto [xml, error] = Storage::readDocument (f, keptAsideRoot);

        // Gone meanwhile, or to be read again next time.
        if (error == Storage::ReadError::noFile || error == Storage::ReadError::unavailable)
            continue;

        if (xml == nullptr)
        {
            // The user's changes all the same: kept for them, out of the way.
            Storage::moveAside (f);
            continue;
        }

        std::vector<Pending> changes;

        for (auto* c : xml->getChildIterator())
        {
            const auto kindName = c->getStringAttribute ("kind");
            const auto* kind = std::find_if (std::begin (kindNames), std::end (kindNames), [&kindName] (const char* k) { return kindName == k; });

            if (kind == std::end (kindNames))
                continue;

            // Taken as presets and names read from the presets file are, and more: the preset is
            // written anew, so none of its values may cost the reader's check more than a value may.
            Operation op;
            op.kind = (Operation::Kind) (kind - std::begin (kindNames));
            op.name = Xml::readName (c->getStringAttribute ("name"));
            op.slot = juce::jlimit (-1, numFastPresets - 1, c->getIntAttribute ("slot", -1));

            if (auto* preset = c->getFirstChildElement())
                op.preset = PresetsDocument::fittedCopy (*preset);

            const bool needsPreset = op.kind == Operation::Kind::save || op.adds();

            if (op.kind == Operation::Kind::touch || (needsPreset && op.preset == nullptr))
                continue;

            // A save stores its preset where its name sorts and replaces the preset op.name finds:
            // they must agree. (An add gives its preset the name it finds free.)
            if (op.kind == Operation::Kind::save && op.preset->getStringAttribute ("name") != op.name)
                continue;

            Pending p;
            p.op = op;
            p.added = Xml::readName (c->getStringAttribute ("shown", op.name));
            changes.push_back (std::move (p));
        }

        // Their adds follow their own later changes, not this store's.
        Follow theirs;
        std::vector<Rename> renamed;
        applyInOrder (target, changes.begin(), changes.end(), shown, theirs, renamed, &batchNamed);
        applied.push_back (f);
    }
}

void PresetStore::keepAside()
{
    std::vector<Pending> left;

    {
        const juce::ScopedLock sl (lock);
        left = pending;
    }

    juce::XmlElement xml (keptAsideRoot);

    for (auto& p : left)
    {
        if (p.op.kind == Operation::Kind::touch)
            continue;

        auto* c = xml.createNewChildElement ("Change");
        c->setAttribute ("kind", kindNames[(int) p.op.kind]);
        c->setAttribute ("name", p.op.name);

        if (p.op.slot >= 0)
            c->setAttribute ("slot", p.op.slot);

        if (p.op.adds())
            c->setAttribute ("shown", p.added);

        if (p.op.preset != nullptr)
            c->addChildElement (new juce::XmlElement (*p.op.preset));
    }

    if (xml.getNumChildElements() == 0)
        return;

    static std::atomic<int> count { 0 };
    const auto name = keptAsidePrefix() + juce::String (juce::Time::currentTimeMillis()).paddedLeft ('0', 15) + "-"
        + juce::String ((juce::int64)::getpid()) + "-" + juce::String (++count);

    Storage::writeXml (xml, Storage::linkTarget (file).getSiblingFile (name));
}
} // namespace zarvel
