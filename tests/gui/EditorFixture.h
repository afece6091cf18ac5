#pragma once

#include "Editor.h"
#include "GuiSupport.h"
#include "Processor.h"
#include "TestSupport.h"

namespace zt
{
using namespace zarvel;

/** A plug-in instance in a user folder of its own, with its editor open in a real window when
        a test asks. */
struct EditorFixture : ::testing::Test
{
    ~EditorFixture() override
    {
        close();
        processor.reset();
        drainMessages();
    }

    Editor& open()
    {
        editor.reset (static_cast<Editor*> (processor->createEditor()));
        window = std::make_unique<Window> (*editor);
        drainMessages();
        return *editor;
    }

    void close()
    {
        window.reset();
        editor.reset();
    }

    /** A click in the middle of a component, through the window's peer. */
    void click (juce::Component& c) { Mouse (c).click (c.getLocalBounds().getCentre()); }

    /** Delivers what the click posted and lets the slides end. */
    void settle()
    {
        drainMessages();
        pumpUntil ([this] { return ! editor->getAnimator().isAnimating(); });
        drainMessages();
    }

    Manager& manager() { return processor->manager; }
    Riff& riff (int i) { return *manager().sequencers[(size_t) i]; }

    /** Undo steps the history holds. */
    int undoSteps()
    {
        int n = 0;

        for (auto& entry : manager().undoManager.history)
            n += entry.used ? 1 : 0;

        return n;
    }

    ScopedUserFolder user;
    std::unique_ptr<Processor> processor = std::make_unique<Processor>();
    std::unique_ptr<Editor> editor;
    std::unique_ptr<Window> window;
};
} // namespace zt
