// One of two programs that change the presets and user scales of one user folder at once (the
// user folder comes from XDG_CONFIG_HOME). Round i of "SharedFilesHelper <tag> <rounds> <first
// slot>" saves the preset "<tag>-<i>"; every fourth round puts it into the next slot from <first
// slot>; the round after removes the preset of the round before; every other round saves a user
// scale "<tag>-s<i>". It waits a little between rounds, so the two programs interleave.
//
// It prints "scale <name> <id>" for each scale, "lost <n>" for the changes the presets file could
// not take, and "written 1" when its last write took everything.
//
// "SharedFilesHelper fast <slot> <ready file> <go file>" reads the presets, makes the ready file,
// waits (up to a minute) for the go file and then saves into the free fast-preset slot from the
// document it read then. It prints "loaded <name> <slot>" (its loaded preset and slot once the
// file took the save) and "written 1" as above.
//
// "SharedFilesHelper churn" saves presets ("churn-0" to "churn-49" over and over) until it is
// killed, or for a minute: the presets thread rewrites the file all along.
//
// "SharedFilesHelper hold <ms> <gap ms> <stop file>" takes the presets file's lock for <ms> at a
// time, <gap ms> between, until the stop file appears (a busy program). It prints "held <n>".
//
// "SharedFilesHelper stress <tag> <seconds> <first slot> <seed>" changes the presets for that
// long, a change every 20 to 150 ms: mostly new presets "<tag>-<i>", and deletions of its own,
// saves over its own and its own presets put into slots <first slot> to <first slot> + 3. It
// prints what the file must then hold of its own: "alive <name>", "gone <name>", "slot <s> <name>"
// (or "slot <s> -"), the longest a new preset waited for the file ("longest <ms> ms"), and
// "lost <n>" and "written 1" as above.
#include "Processor.h"
#include "SharedFile.h"
#include <cstdio>
#include <map>

using namespace zarvel;

namespace
{
struct LostChanges : Manager::Listener
{
    void presetChangeStored (const PresetChange& change, bool written) override
    {
        lost += written ? 0 : 1;

        // How long the change waited for the file, from the first change of its name not yet written.
        if (const auto made = since.find (change.name); written && made != since.end())
        {
            longest = juce::jmax (longest, juce::Time::getMillisecondCounterHiRes() - made->second);
            since.erase (made);
        }
    }

    void made (const juce::String& name) { since.emplace (name, juce::Time::getMillisecondCounterHiRes()); }

    int lost = 0;
    double longest = 0.0;
    std::map<juce::String, double> since;
};
} // namespace

namespace
{
void runDispatchLoopUntil (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

int fastSave (int slot, const juce::File& ready, const juce::File& go)
{
    juce::ScopedJuceInitialiser_GUI juce;
    bool written = false;

    {
        Processor processor;
        auto& manager = processor.manager;
        manager.presets->waitUntilLoaded();
        runDispatchLoopUntil (20);

        if (! ready.create().wasOk())
            return 3;

        for (int i = 0; i < 6000 && ! go.exists(); ++i)
            juce::Thread::sleep (10);

        if (! go.exists())
            return 4;

        manager.saveFastPreset ((u8) slot);
        written = manager.savePresetsToStorage();
        runDispatchLoopUntil (50);
        std::printf ("loaded %s %d\n", manager.loadedPreset.toRawUTF8(), manager.loadedFastPreset.load());
    }

    std::printf ("written %d\n", written ? 1 : 0);
    return 0;
}

int churn()
{
    juce::ScopedJuceInitialiser_GUI juce;
    Processor processor;
    auto& manager = processor.manager;
    manager.presets->waitUntilLoaded();
    const auto end = juce::Time::getMillisecondCounter() + 60000;

    for (int i = 0; juce::Time::getMillisecondCounter() < end; ++i)
    {
        manager.savePreset ("churn-" + juce::String (i % 50));
        runDispatchLoopUntil (2);
    }

    return 0;
}

int hold (int ms, int gapMs, const juce::File& stop)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto file = Storage::storage().getChildFile ("presets.xml");
    int held = 0;

    // Bounded, in case the test that started it is gone.
    for (int i = 0; i < 2000 && ! stop.exists(); ++i)
    {
        {
            const FileLock lock (file, 60000);
            held += lock.isLocked() ? 1 : 0;
            juce::Thread::sleep (ms);
        }

        juce::Thread::sleep (gapMs);
    }

    std::printf ("held %d\n", held);
    return 0;
}

int stress (const juce::String& tag, double seconds, int firstSlot, int seed)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Random random (seed);
    LostChanges lost;
    bool written = false;
    std::vector<juce::String> alive, gone;
    std::map<int, juce::String> slots;

    {
        Processor processor;
        auto& manager = processor.manager;
        manager.presets->waitUntilLoaded();
        manager.addListener (&lost);
        const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

        for (int i = 0; juce::Time::getMillisecondCounterHiRes() < end; ++i)
        {
            manager.sequencers[0]->setStepsCount ((u8) (1 + i % 64));
            const int choice = alive.size() < 3 ? 0 : random.nextInt (10);

            if (choice < 5)
            {
                alive.push_back (tag + "-" + juce::String (i));
                lost.made (alive.back());
                manager.savePreset (alive.back());
            }
            else if (choice < 7)
            {
                const auto at = alive.begin() + random.nextInt ((int) alive.size());
                manager.removePreset (*at);
                gone.push_back (*at);

                for (auto& [slot, name] : slots)
                    if (name == *at)
                        name = {};

                alive.erase (at);
            }
            else if (choice < 8)
            {
                manager.savePreset (alive[(size_t) random.nextInt ((int) alive.size())]);
            }
            else
            {
                const auto& name = alive[(size_t) random.nextInt ((int) alive.size())];
                const int slot = firstSlot + random.nextInt (4);
                manager.setAssignedFastPresetForPreset (name, slot);

                for (auto& [s, n] : slots)
                    if (n == name)
                        n = {};

                slots[slot] = name;
            }

            runDispatchLoopUntil (20 + random.nextInt (130));
        }

        written = manager.savePresetsToStorage();
        runDispatchLoopUntil (20);
        manager.removeListener (&lost);
    }

    for (auto& name : alive)
        std::printf ("alive %s\n", name.toRawUTF8());

    for (auto& name : gone)
        std::printf ("gone %s\n", name.toRawUTF8());

    for (auto& [slot, name] : slots)
        std::printf ("slot %d %s\n", slot, name.isEmpty() ? "-" : name.toRawUTF8());

    std::printf ("longest %.0f ms\nlost %d\nwritten %d\n", lost.longest, lost.lost, written ? 1 : 0);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const auto arg = [argv] (int i) { return juce::String (argv[i]); };

    if (argc == 2 && arg (1) == "churn")
        return churn();

    if (argc == 5 && arg (1) == "fast")
        return fastSave (arg (2).getIntValue(), juce::File (argv[3]), juce::File (argv[4]));

    if (argc == 5 && arg (1) == "hold")
        return hold (arg (2).getIntValue(), arg (3).getIntValue(), juce::File (argv[4]));

    if (argc == 6 && arg (1) == "stress")
        return stress (arg (2), arg (3).getDoubleValue(), arg (4).getIntValue(), arg (5).getIntValue());

    if (argc != 4)
        return 2;

    const juce::String tag (argv[1]);
    const int rounds = juce::String (argv[2]).getIntValue(), firstSlot = juce::String (argv[3]).getIntValue();
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Random random (tag.hashCode64());
    LostChanges lost;
    bool written = false;

    {
        Processor processor;
        auto& manager = processor.manager;
        manager.addListener (&lost);

        for (int i = 0; i < rounds; ++i)
        {
            const auto name = tag + "-" + juce::String (i);
            manager.sequencers[0]->setStepsCount ((u8) (1 + i % 64));
            manager.savePreset (name);

            if (i % 4 == 0)
            {
                const juce::ScopedLock sl (manager.presets->lock);
                manager.setAssignedFastPresetForPreset (manager.presets->indexOfPreset (name), firstSlot + i / 4);
            }

            if (i % 4 == 3)
                manager.removePreset (tag + "-" + juce::String (i - 1));

            if (i % 2 == 1)
            {
                const auto scale = tag + "-s" + juce::String (i);
                const bool stored = manager.saveUserScale (scale);
                std::printf ("scale %s %d %d\n", scale.toRawUTF8(), (int) manager.selected().getScale().getTypeId(), stored ? 1 : 0);
            }

            runDispatchLoopUntil (1 + random.nextInt (15));
        }

        written = manager.savePresetsToStorage();
        runDispatchLoopUntil (20);
        manager.removeListener (&lost);
    }

    std::printf ("lost %d\nwritten %d\n", lost.lost, written ? 1 : 0);
    return 0;
}
