#pragma once

#include "TestSupport.h"
#include "Manager.h"
#include <string>
#include <vector>

namespace zt
{
using namespace zarvel;

/** Records a manager's notifications as "name:value" strings, in the order they arrive. */
struct ManagerRecorder : Manager::Listener
{
    /** A tag marks this recorder's lines; a shared log lets several recorders show their joint order. */
    explicit ManagerRecorder (Manager& m, std::string tagIn = {}, std::vector<std::string>* sharedLog = nullptr)
        : manager (m),
          tag (std::move (tagIn)),
          log (sharedLog != nullptr ? sharedLog : &events)
    {
        manager.addListener (this);
    }

    ~ManagerRecorder() override { manager.removeListener (this); }

    /** Delivers what is pending and returns what arrived since the last call. */
    std::vector<std::string> take()
    {
        drainMessages();
        auto result = *log;
        log->clear();
        return result;
    }

    void add (const std::string& text) { log->push_back (tag + text); }

    void selectedRiffChanged (u8 r) override { add ("selected:" + std::to_string (r)); }
    void lockModeChanged (LockMode m) override { add ("lockMode:" + std::to_string ((int) m)); }
    void assignedFastPresetChanged (int p, int s) override { add ("assigned:" + std::to_string (p) + "," + std::to_string (s)); }
    void loadedPresetChanged (juce::String n) override { add ("loadedPreset:" + n.toStdString()); }
    void loadedFastPresetChanged (int s) override { add ("loadedFast:" + std::to_string (s)); }
    void allModeChanged (bool on) override { add ("allMode:" + std::to_string (on)); }
    void userScalesUpdated() override { add ("userScales"); }
    void editorSizeChanged (int w, int h) override { add ("editorSize:" + std::to_string (w) + "x" + std::to_string (h)); }

    void presetChangeStored (const PresetChange& c, bool written) override
    {
        static const char* const kinds[] { "none", "save", "fastSave", "fastOverwrite", "remove", "slot", "import" };

        if (recordStores)
            add ("stored:" + std::string (kinds[(int) c.kind]) + " " + c.name.toStdString() + (written ? " written" : " lost")
                 + (c.why.isEmpty() ? "" : " (" + c.why.toStdString() + ")"));
    }

    /** Whether presetChangeStored is recorded: it comes when the presets store's thread has
        written, so a record of other events is taken without it. */
    bool recordStores = false;

    Manager& manager;
    std::string tag;
    std::vector<std::string> events;
    std::vector<std::string>* log;
};

/** The lines of a record that start with prefix. */
inline std::vector<std::string> only (const std::vector<std::string>& events, const std::string& prefix)
{
    std::vector<std::string> kept;

    for (auto& e : events)
        if (e.rfind (prefix, 0) == 0)
            kept.push_back (e);

    return kept;
}
}
