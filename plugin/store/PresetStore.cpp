#include "PresetStore.h"
#include "Storage.h"
#include <map>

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
    flush();

    {
        const std::lock_guard<std::mutex> l (workMutex);
        stopping = true;
    }

    stopReading = true;
    workChanged.notify_all();
    worker.join();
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
    return waitForWrites (false);
}

bool PresetStore::flushBeforeClosing()
{
    return waitForWrites (true);
}

bool PresetStore::waitForWrites (bool retryFailed)
{
    juce::uint64 target = 0;

    {
        const juce::ScopedLock sl (lock);

        if (pending.empty())
            return true;

        target = lastSequence;
    }

    bool failedBefore = false;

    {
        std::unique_lock<std::mutex> l (workMutex);
        failedBefore = attempted >= target;
        workChanged.wait (l, [this, target] { return attempted >= target || finished; });
    }

    {
        const juce::ScopedLock sl (lock);

        if (pending.empty() || pending.front().sequence > target)
            return true;
    }

    // Changes not tried yet carry the failed ones with them; without any, they go once more.
    return retryFailed && failedBefore && write();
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

        // A write that finds nothing new to write reads nothing either.
        if (write)
            writeChanges();

        if (read)
            readChanges();
    }

    const std::lock_guard<std::mutex> l (workMutex);
    finished = true;
    workChanged.notify_all();
}

std::unique_ptr<PresetsDocument> PresetStore::read (Found& found, bool mayStop)
{
    juce::MemoryBlock bytes;
    const auto error = Storage::readBytes (file, bytes);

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
            bytes, [this, mayStop] {
                if (hooks.piece)
                    hooks.piece();

                return mayStop && stopReading.load();
            },
            &stopped);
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
    auto parsed = read (found, true);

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
    std::vector<Rename> renamed;

    {
        const juce::ScopedLock sl (lock);
        showFile ({}, renamed);
        loaded = true;
    }

    // A missing or unreadable file is replaced at once by a new document: a flush after the wait
    // waits for it too.
    if (found == Found::nothing || found == Found::unreadable)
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

void PresetStore::applyInOrder (PresetsDocument& target, std::vector<Pending>::iterator begin, std::vector<Pending>::iterator end,
                                const PresetsDocument& shown, Follow& follow, std::vector<Rename>& renamed)
{
    std::set<juce::String> named;

    for (auto p = begin; p != end; ++p)
        if (! p->op.adds() && p->op.kind != Operation::Kind::touch)
            named.insert (p->op.name);

    for (auto p = begin; p != end; ++p)
    {
        if (p->op.adds())
        {
            const auto name = target.apply (p->op, { &shown, &named, p->added });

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

void PresetStore::showFile (Follow follow, std::vector<Rename>& renamed)
{
    const auto shown = document;
    document = onDisk;
    applyInOrder (document, pending.begin(), pending.end(), shown, follow, renamed);

    for (int s = 0; s < numFastPresets; ++s)
        fastPresetNames.set (s, document.getSlot (s));
}

void PresetStore::writeChanges()
{
    std::vector<Pending> batch;

    // The names the editor shows now: the adds take none of them for another preset. Its
    // presets are shared, so the copy is a pointer per preset.
    PresetsDocument editorShows;

    {
        const juce::ScopedLock sl (lock);

        // Changes the file could not take are tried again with the next change, not on their own
        // (a request that came while the last try took them in finds nothing new).
        if (pending.empty() || pending.back().sequence <= tried)
            return;

        batch = pending;
        editorShows = document;
    }

    const auto last = batch.back().sequence;
    tried = last;
    bool written = false, changedElsewhere = false;
    Follow follow;
    std::vector<Rename> renamed;

    {
        const FileLock fileLock (file, FileLock::defaultTimeoutMs);

        if (fileLock.isLocked())
        {
            bool known = true;

            // Another program wrote since this store last read or wrote: its presets are kept.
            if (const auto now = FileStamp::of (file); now != stamp)
            {
                Found found = Found::nothing;

                if (auto fresh = read (found, false))
                {
                    onDisk = std::move (*fresh);
                    changedElsewhere = true;
                    unreadableFileInPlace = false;
                }
                else if (found == Found::unreadable)
                {
                    // What this store knows is written in its place; the file is kept aside.
                    unreadableFileInPlace = true;
                }

                // A file that could not be opened now is read again at the next try, and not
                // written over meanwhile.
                known = found != Found::unavailable;

                if (known)
                    stamp = now;
            }

            auto next = onDisk;
            applyInOrder (next, batch.begin(), batch.end(), editorShows, follow, renamed);

            bool mayWrite = known;

            // An unreadable file that could not be moved aside is never overwritten.
            if (mayWrite && unreadableFileInPlace)
            {
                mayWrite = ! file.existsAsFile() || Storage::moveAside (file);
                unreadableFileInPlace = ! mayWrite;
            }

            // Under the lock: what a writer killed mid-write left goes with this write.
            if (mayWrite)
                Storage::removeLeftTemporaries (file);

            written = mayWrite && Storage::writeXml (file, [&next] (juce::OutputStream& out) {
                          next.writeTo (out);
                          return true;
                      });

            if (written)
            {
                onDisk = std::move (next);
                stamp = FileStamp::of (file);
            }
        }
    }

    // Each change is told once when it fails, and when it is written at last.
    std::map<Client*, std::vector<PresetChange>> told;
    bool shown = false;

    {
        const juce::ScopedLock sl (lock);

        // Not written: the changes are shown on the file as read, all of them still pending.
        if (! written && changedElsewhere)
        {
            renamed.clear();
            showFile ({}, renamed);
            shown = true;
        }

        // The first changes pending are the batch: changes only ever join at the end. Each is
        // told under the name the file gave (or would give) it.
        for (size_t i = 0; i < batch.size(); ++i)
        {
            auto& p = pending[i];

            if (p.origin == nullptr || p.change.kind == PresetChange::Kind::none || (p.told && ! written))
                continue;

            told[p.origin].push_back (written ? batch[i].change : p.change);
            p.told = true;
        }

        if (written)
        {
            pending.erase (pending.begin(), pending.begin() + (std::ptrdiff_t) batch.size());

            // The changes after the batch follow the presets it added to their names.
            if (changedElsewhere || ! renamed.empty())
            {
                showFile (follow, renamed);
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

    {
        const std::lock_guard<std::mutex> l (workMutex);
        attempted = juce::jmax (attempted, last);
    }

    workChanged.notify_all();
}

void PresetStore::readChanges()
{
    const auto now = FileStamp::of (file);

    // A file gone stays gone until the next change writes it again.
    if (now == stamp || ! now.exists)
        return;

    Found found = Found::nothing;
    auto fresh = read (found, true);

    // An unreadable file is left to the next change, which keeps it aside; one that could not be
    // opened now is looked at again next time.
    if (fresh == nullptr)
        return;

    onDisk = std::move (*fresh);
    stamp = now;
    unreadableFileInPlace = false;
    std::vector<Rename> renamed;

    {
        const juce::ScopedLock sl (lock);
        showFile ({}, renamed);
    }

    tellRead (renamed);
}
} // namespace zarvel
