#include "ScalesStore.h"
#include "Storage.h"
#include "UserScales.h"
#include <algorithm>
#include <map>

namespace zarvel
{
namespace
{
    std::vector<ScaleType> scalesOf (const juce::XmlElement& xml)
    {
        std::vector<ScaleType> stored;

        for (auto* scale : xml.getChildIterator())
        {
            std::set<u8> notes;

            for (auto* item : scale->getChildIterator())
            {
                const int value = item->getAllSubText().trim().getIntValue();

                if (value >= 0 && value < 12)
                    notes.insert ((u8) value);
            }

            const auto idText = scale->getStringAttribute ("id").trim();
            const auto id = idText.containsOnly ("0123456789") && idText.isNotEmpty() && idText.length() <= 5
                ? juce::jmin (idText.getIntValue(), 0xffff)
                : 0;

            stored.emplace_back (scale->getStringAttribute ("name"), notes, (u16) id);
        }

        return stored;
    }

    std::unique_ptr<juce::XmlElement> tableXml()
    {
        auto xml = std::make_unique<juce::XmlElement> (Storage::scalesRoot);

        for (auto& scale : UserScales::getInstance().getScales())
        {
            auto* e = xml->createNewChildElement ("Scale");
            e->setAttribute ("id", (int) scale.id);
            e->setAttribute ("name", scale.name);

            for (auto c : scale.notes)
                e->createNewChildElement ("I")->addTextElement (juce::String ((int) c));
        }

        return xml;
    }
} // namespace

std::mutex& ScalesStore::followersMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<ScalesStore::Follower*>& ScalesStore::followers()
{
    static std::vector<Follower*> list;
    return list;
}

void ScalesStore::addFollower (Follower* follower)
{
    const std::lock_guard<std::mutex> l (followersMutex());
    followers().push_back (follower);
}

void ScalesStore::removeFollower (Follower* follower)
{
    const std::lock_guard<std::mutex> l (followersMutex());
    auto& list = followers();
    list.erase (std::remove (list.begin(), list.end(), follower), list.end());
}

ScalesStore& ScalesStore::forFile (const juce::File& scalesFile)
{
    static std::mutex mutex;
    static std::map<juce::String, std::unique_ptr<ScalesStore>> stores;

    const std::lock_guard<std::mutex> guard (mutex);
    auto& store = stores[scalesFile.getFullPathName()];

    if (store == nullptr)
        store = std::make_unique<ScalesStore> (scalesFile);

    return *store;
}

ScalesStore::ScalesStore (const juce::File& scalesFile)
    : file (scalesFile)
{}

bool ScalesStore::refresh()
{
    const std::lock_guard<std::mutex> l (mutex);
    auto looked = look();

    // An unreadable file goes aside only under the file's lock, once a second look there finds it
    // still unreadable: another program may have put a good one in its place meanwhile.
    if (unreadableFileInPlace)
    {
        const FileLock fileLock (file, lockTimeoutMs);
        const auto again = fileLock.isLocked() ? look() : Look::unavailable;

        if (again == Look::read)
            looked = Look::read;
        else if (again == Look::same)
            keepUnreadableAside();
    }

    return looked == Look::read;
}

ScalesStore::Look ScalesStore::look()
{
    const auto now = FileStamp::of (file);

    if (everRead && now == stamp)
        return Look::same;

    // A folder in its place is left alone, as a missing file is.
    auto [xml, error] = file.existsAsFile() ? Storage::readDocument (file, Storage::scalesRoot) : Storage::Read { nullptr, Storage::ReadError::noFile };

    // Nothing is known of a file that could not be opened now: looked at again next time, and
    // not written over meanwhile.
    if (error == Storage::ReadError::unavailable)
        return Look::unavailable;

    everRead = true;
    stamp = now;

    if (error == Storage::ReadError::noFile)
        return Look::same;

    // The user's scales stay on disk under another name instead of being overwritten.
    unreadableFileInPlace = xml == nullptr;

    if (xml == nullptr)
        return Look::same;

    // The riffs keep copies of their scales: the audio thread never waits for this.
    auto& table = UserScales::getInstance();
    table.setStoredScales (scalesOf (*xml));

    // What this process could not write yet stays, on top of what another program wrote.
    UserScales::Renumbering renumbering;
    auto& moves = renumbering.moves;

    for (auto& change : unwritten)
    {
        if (! change.added)
        {
            // A scale removed after it took another id: that one goes, not what now has its old id.
            const auto move = std::find_if (moves.begin(), moves.end(), [&change] (auto& m) { return m.first == change.id; });

            if (move != moves.end())
            {
                change.id = move->second;
                moves.erase (move);
            }

            table.removeScale (change.id);
            continue;
        }

        // Already there; or its id went to another program's scale meanwhile, and this one takes
        // a fresh one (addUserScale gives it).
        const auto scales = table.getScales();
        const auto same = std::find_if (scales.begin(), scales.end(), [&change] (const ScaleType& s) { return s.id == change.id; });

        if (same != scales.end() && same->name == change.name && same->notes == change.notes)
            continue;

        const auto id = UserScales::addUserScale (change.name, change.notes, change.id);

        if (id != change.id && id != 0)
            moves.emplace_back (change.id, id);

        change.id = id;
    }

    // All moves at once: a scale may take the old id of another that moved too.
    if (! moves.empty())
    {
        const std::lock_guard<std::mutex> l (followersMutex());

        for (auto* follower : followers())
            follower->userScalesRenumbered (renumbering);
    }

    return Look::read;
}

void ScalesStore::keepUnreadableAside()
{
    if (! unreadableFileInPlace || (file.existsAsFile() && ! Storage::moveAside (file)))
        return;

    unreadableFileInPlace = false;
    stamp = FileStamp::of (file);
}

bool ScalesStore::writeLocked()
{
    // An unreadable file that could not be moved aside is never overwritten.
    keepUnreadableAside();

    if (unreadableFileInPlace)
        return false;

    // Under the lock: what a writer killed mid-write left goes with this write.
    Storage::removeLeftTemporaries (file);

    if (! Storage::writeXml (*tableXml(), file))
        return false;

    unwritten.clear();
    stamp = FileStamp::of (file);
    return true;
}

bool ScalesStore::lockFor (const FileLock& fileLock)
{
    lastLockProblem = fileLock.problem();
    return fileLock.isLocked();
}

juce::String ScalesStore::lockProblem() const
{
    const std::lock_guard<std::mutex> l (mutex);
    return lastLockProblem;
}

std::pair<u16, bool> ScalesStore::add (const juce::String& name, const std::set<u8>& notes)
{
    const std::lock_guard<std::mutex> l (mutex);
    const FileLock fileLock (file, lockTimeoutMs);

    // Without the lock (or a file that could not be read now) the id is chosen from what this
    // process knows, and the file read again before the next write settles any clash.
    const bool mayWrite = lockFor (fileLock) && look() != Look::unavailable;
    const auto id = UserScales::addUserScale (name, notes, 0);

    if (id == 0)
        return { 0, false };

    unwritten.push_back ({ true, name, notes, id });
    return { id, mayWrite && writeLocked() };
}

bool ScalesStore::remove (u16 id)
{
    const std::lock_guard<std::mutex> l (mutex);
    const FileLock fileLock (file, lockTimeoutMs);

    const bool mayWrite = lockFor (fileLock) && look() != Look::unavailable;
    UserScales::getInstance().removeScale (id);
    unwritten.push_back ({ false, {}, {}, id });
    return mayWrite && writeLocked();
}

bool ScalesStore::write()
{
    const std::lock_guard<std::mutex> l (mutex);
    const FileLock fileLock (file, lockTimeoutMs);

    return lockFor (fileLock) && look() != Look::unavailable && writeLocked();
}
} // namespace zarvel
