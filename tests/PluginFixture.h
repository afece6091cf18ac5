#pragma once

#include "ManagerRecorder.h"
#include "Processor.h"
#include "UserScales.h"
#include <gtest/gtest.h>

namespace zt
{
using namespace zarvel;

/** A plug-in instance built when a test asks (after it wrote its user files), in a user folder
        of its own, with a recorder of its manager's notifications. */
struct PluginFixture : ::testing::Test
{
    /** fileName: the user file the tests look at when they name none; emptyUserScales: the
        process-wide user scales are emptied before and after each test. */
    explicit PluginFixture (const char* fileNameIn, bool emptyUserScalesIn = false)
        : fileName (fileNameIn),
          emptyUserScales (emptyUserScalesIn)
    {
        if (emptyUserScales)
            UserScales::getInstance().setScales ({});
    }

    ~PluginFixture() override
    {
        release();

        if (emptyUserScales)
            UserScales::getInstance().setScales ({});
    }

    /** The presets file is read before it returns (what happens earlier is the presets store's own test). */
    void build()
    {
        processor = std::make_unique<Processor>();
        processor->manager.presets->waitUntilLoaded();
        rec = std::make_unique<ManagerRecorder> (processor->manager);
        rec->take();
    }

    /** Removes the instance and delivers what it posted. */
    void release()
    {
        rec.reset();
        processor.reset();
        drainMessages();
    }

    Manager& manager() { return processor->manager; }
    Riff& riff (int i) { return *manager().sequencers[(size_t) i]; }

    /** A file of the user folder, once the presets store has written every change made so far. */
    juce::File file (const char* name = nullptr) const
    {
        if (processor != nullptr)
            processor->manager.presets->flush();

        return user.folder().getChildFile (name != nullptr ? name : fileName);
    }

    void writeFile (const juce::String& text, const char* name = nullptr) const
    {
        ASSERT_TRUE (file (name).getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file (name).replaceWithText (text));
    }

    const char* fileName;
    const bool emptyUserScales;
    ScopedUserFolder user;
    std::unique_ptr<Processor> processor;
    std::unique_ptr<ManagerRecorder> rec;
};
}
