// The bottom bar through a real window: its commands on the selected riff and in all mode (no undo
// step), the octave buttons, the repeating buttons and the MIDI drag-out.
#include "EditorFixture.h"
#include "FileWriteFaults.h"
#include "RiffElement.h"
#include <map>
#include <sstream>
#include <sys/stat.h>

using namespace zt;

namespace
{
struct Bottom : EditorFixture
{
    Bottom()
    {
        // Riff r plays 16 notes rising from 40 + 10 r.
        for (int r = 0; r < 4; ++r)
            for (u8 i = 0; i < 16; ++i)
            {
                Step s;
                s.initialized = 1;
                s.pitch = 40 + 10 * r + i;
                riff (r).setStep (i, s);
            }

        drainMessages();
    }

    BottomPanel& bar() { return *editor->bottomPanel; }

    std::array<int, 4> firstPitches()
    {
        std::array<int, 4> p {};

        for (int r = 0; r < 4; ++r)
            p[(size_t) r] = riff (r).getStep (0).pitch;

        return p;
    }
};

/** Points the temporary folder somewhere new for as long as it lives. */
struct ScopedTemporaryFolder
{
    ScopedTemporaryFolder()
        : previous (juce::SystemStats::getEnvironmentVariable ("TMPDIR", {})),
          root (juce::File::createTempFile ("zarvel-tmp"))
    {
        root.createDirectory();
        setenv ("TMPDIR", root.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTemporaryFolder()
    {
        if (previous.isEmpty())
            unsetenv ("TMPDIR");
        else
            setenv ("TMPDIR", previous.toRawUTF8(), 1);

        root.deleteRecursively();
    }

    juce::String previous;
    juce::File root;
};
} // namespace

TEST_F (Bottom, CommandsActOnTheSelectedRiffOrAllWithoutUndoSteps)
{
    manager().setSelectedRiff (1);
    drainMessages();
    open();

    using Button = std::shared_ptr<juce::TextButton> BottomPanel::*;
    struct Case
    {
        const char* name;
        Button button, inverse;
        int firstPitchChange;
    };

    // Riff r's steps rise from 40 + 10 r: a shift left brings the second step to the front, a
    // shift right the sixteenth.
    const Case cases[] = { { "shift left", &BottomPanel::shiftLeftButton, &BottomPanel::shiftRightButton, 1 },
                           { "shift right", &BottomPanel::shiftRightButton, &BottomPanel::shiftLeftButton, 15 },
                           { "transpose up", &BottomPanel::transposeUpButton, &BottomPanel::transposeDownButton, 1 },
                           { "transpose down", &BottomPanel::transposeDownButton, &BottomPanel::transposeUpButton, -1 } };

    for (bool all : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + (all ? " in all mode" : ""));
            manager().setAllMode (all);
            drainMessages();
            const auto before = firstPitches();

            click (*(bar().*c.button));
            drainMessages();
            const auto after = firstPitches();

            for (size_t r = 0; r < 4; ++r)
                EXPECT_EQ (after[r] - before[r], all || r == 1 ? c.firstPitchChange : 0) << "riff " << r;

            EXPECT_EQ (undoSteps(), 0);

            click (*(bar().*c.inverse));
            drainMessages();
            EXPECT_EQ (firstPitches(), before);
        }
}

TEST_F (Bottom, OctaveButtonsFollowTheSelectedRiff)
{
    manager().setSelectedRiff (1);
    drainMessages();
    open();
    auto& buttons = bar().octaveRadioButtons;
    auto octaves = [this] { return std::array<int, 4> { riff (0).getOctaveState(), riff (1).getOctaveState(), riff (2).getOctaveState(), riff (3).getOctaveState() }; };

    EXPECT_TRUE (buttons[2]->getToggleState());

    click (*buttons[3]); // "+12"
    drainMessages();
    EXPECT_EQ (octaves(), (std::array<int, 4> { 2, 3, 2, 2 }));
    EXPECT_EQ (riff (1).getStep (0).pitch, 62); // the notes move with the octave
    EXPECT_TRUE (buttons[3]->getToggleState());

    click (*buttons[3]); // on already: nothing changes
    drainMessages();
    EXPECT_EQ (octaves(), (std::array<int, 4> { 2, 3, 2, 2 }));

    // Another riff selected, or a riff's octave changed elsewhere: the buttons show the selected
    // riff's octave and run no command.
    manager().setSelectedRiff (2);
    drainMessages();
    EXPECT_TRUE (buttons[2]->getToggleState());
    riff (2).setOctaveState (0, true);
    drainMessages();
    EXPECT_TRUE (buttons[0]->getToggleState());
    EXPECT_FALSE (buttons[2]->getToggleState());
    EXPECT_EQ (octaves(), (std::array<int, 4> { 2, 3, 0, 2 }));

    manager().setAllMode (true);
    drainMessages();
    click (*buttons[4]);
    drainMessages();
    EXPECT_EQ (octaves(), (std::array<int, 4> { 4, 4, 4, 4 }));
    EXPECT_EQ (undoSteps(), 0);
}

// The octave, shift and transpose commands make no undo step, mixed with edits that do: each
// Undo brings riff 0 back to the octave and notes it had before the last edit, together, as the
// saved state shows them, and the octave buttons then move the notes by exactly their difference.
TEST_F (Bottom, UndoBringsTheOctaveBackWithTheNotes)
{
    open();
    auto& p = editor->page (0);

    struct Saved
    {
        int octave;
        std::array<int, 16> pitches;
    };

    auto saved = [this] {
        juce::MemoryBlock blob;
        processor->getStateInformation (blob);
        const auto xml = Processor::readStateBlob (blob.getData(), (int) blob.getSize());
        const auto* element = xml != nullptr ? xml->getChildByName ("Sequencer0") : nullptr;
        Saved s {};

        if (element == nullptr)
        {
            ADD_FAILURE() << "no riff 0 in the state";
            return s;
        }

        const auto loaded = RiffElement::read (*element);
        s.octave = loaded.settings.octaveState;

        for (size_t i = 0; i < s.pitches.size(); ++i)
            s.pitches[i] = loaded.settings.steps[i].pitch;

        return s;
    };

    auto describe = [] (const Saved& s) {
        std::ostringstream o;
        o << "octave " << s.octave << ":";
        for (auto pitch : s.pitches)
            o << ' ' << pitch;
        return o.str();
    };

    const std::map<std::string, juce::Button*> commands {
        { "<", bar().shiftLeftButton.get() },
        { ">", bar().shiftRightButton.get() },
        { "v", bar().transposeDownButton.get() },
        { "^", bar().transposeUpButton.get() },
    };
    const std::map<std::string, juce::Button*> edits {
        { "reverse", editor->controlPanel->reverseButton.get() },
        { "key3", p.keyButtons[3].get() },
        { "key7", p.keyButtons[7].get() },
    };
    const std::vector<std::string> octaves { "-24", "-12", "0", "+12", "+24" };

    const std::vector<std::vector<std::string>> cases {
        { "reverse", "+12", "undo", "0", "+24" },
        { "+12", "reverse", "-24", "undo", "+24" },
        { "key3", "<", "^", "+24", "reverse", "v", "-12", "undo", "undo", "0", "undo", "-24" },
        { "-12", "key3", "+12", ">", "key7", "-24", "undo", "+24", "undo", "-12", "key7", "0", "undo", "+12" },
    };

    for (const auto& sequence : cases)
    {
        std::string trace;
        for (const auto& t : sequence)
            trace += t + " ";
        SCOPED_TRACE (trace);

        // Riff 0 as the fixture made it, key C, octave 0, no history.
        riff (0).getScale().setKey (0);
        riff (0).setOctaveState (2, false);
        for (u8 i = 0; i < 16; ++i)
        {
            Step s;
            s.initialized = 1;
            s.pitch = 40 + i;
            riff (0).setStep (i, s);
        }
        manager().undoManager.clear();
        drainMessages();

        std::vector<Saved> beforeEdits;

        for (const auto& token : sequence)
        {
            SCOPED_TRACE (token);
            const auto before = saved();

            if (const auto o = std::find (octaves.begin(), octaves.end(), token); o != octaves.end())
            {
                const int octave = (int) (o - octaves.begin());
                click (*bar().octaveRadioButtons[(size_t) octave]);
                drainMessages();
                const auto after = saved();
                ASSERT_EQ (after.octave, octave);

                for (size_t i = 0; i < after.pitches.size(); ++i)
                    EXPECT_EQ (after.pitches[i] - before.pitches[i], 12 * (octave - before.octave)) << "step " << i;
            }
            else if (token == "undo")
            {
                click (*editor->headerPanel->undoButton);
                drainMessages();
                const auto expected = beforeEdits.empty() ? before : beforeEdits.back();

                if (! beforeEdits.empty())
                    beforeEdits.pop_back();

                EXPECT_EQ (describe (saved()), describe (expected));
                EXPECT_TRUE (bar().octaveRadioButtons[(size_t) saved().octave]->getToggleState());
            }
            else if (commands.count (token) != 0)
            {
                click (*commands.at (token));
                drainMessages();
            }
            else
            {
                ASSERT_EQ (edits.count (token), 1u);
                beforeEdits.push_back (before);
                click (*edits.at (token));
                drainMessages();
                ASSERT_NE (describe (saved()), describe (before)) << "the edit changed nothing";
            }
        }
    }
}

TEST_F (Bottom, PaintsTheOctaveBackdropTheExportTabAndTheSelectedOctavesShadow)
{
    open();
    auto& b = bar();
    const auto own = [&] { return render (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) { b.paint (g); }); };
    const auto& octaves = b.octaveRadioButtons;
    const int y = octaves[0]->getBounds().getCentreY();

    // One pill behind all five octave buttons, nothing left of it.
    auto image = own();
    EXPECT_TRUE (pixelIs (image, (octaves[0]->getRight() + octaves[1]->getX()) / 2, y, Colours::controlBackground));
    EXPECT_TRUE (pixelIs (image, octaves[0]->getX() - 10, y, juce::Colours::transparentBlack));

    // The dark tab that carries the export handle: under the handle, but neither between the
    // transpose buttons nor at the right edge.
    const auto handle = b.midiExportButton->getBounds();
    EXPECT_EQ (dominantOpaqueColour (image, handle.withSizeKeepingCentre (6, 6)), Colours::controlBackground);
    EXPECT_TRUE (pixelIs (image, (b.transposeDownButton->getRight() + b.transposeUpButton->getX()) / 2, handle.getCentreY(), juce::Colours::transparentBlack));
    EXPECT_TRUE (pixelIs (image, b.getWidth() - 2, handle.getCentreY(), juce::Colours::transparentBlack));

    // The shadow lies under the selected riff's octave button and moves with it.
    const auto shadowBelow = [&] (const juce::Image& i, int octave) {
        const auto r = octaves[(size_t) octave]->getBounds();
        return (int) pixel (i, r.getCentreX(), r.getBottom() + 4).getAlpha();
    };
    EXPECT_GT (shadowBelow (image, 2), 0);
    EXPECT_EQ (shadowBelow (image, 4), 0);

    riff (0).setOctaveState (4, false);
    drainMessages();
    image = own();
    EXPECT_EQ (shadowBelow (image, 2), 0);
    EXPECT_GT (shadowBelow (image, 4), 0);
}

TEST_F (Bottom, HeldButtonsRepeatAfter300MsThenEvery100Ms)
{
    open();
    auto& button = *bar().transposeUpButton;
    const auto centre = button.getLocalBounds().getCentre();
    const int first = riff (0).getStep (0).pitch;
    auto steps = [&] { return riff (0).getStep (0).pitch - first; };
    Mouse mouse (button);
    mouse.move (centre);

    // JUCE's timer thread counts a new timer down from its own last wake. Kept waiting 250 ms for
    // the message thread to take a timer's message, it starts the button's 300 ms delay with most
    // of it gone and fires its first repeat some 50 ms after the press.
    struct Tick : juce::Timer
    {
        void timerCallback() override { stopTimer(); }
    } tick;
    tick.startTimer (1);
    juce::Thread::sleep (250);

    const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };
    const auto pressed = now();
    mouse.press (centre);
    EXPECT_EQ (steps(), 1); // at the press

    // No repeat before the delay. The count is read before the time, so a repeat it shows came
    // after that much of the hold.
    pump (200);
    const int early = steps();

    if (now() - pressed < BottomPanel::repeatDelayMs)
    {
        EXPECT_EQ (early, 1);
    }

    ASSERT_TRUE (pumpUntil ([&] { return steps() >= 2; }, 2000));
    const auto atTwo = now();
    EXPECT_GE (atTwo - pressed, BottomPanel::repeatDelayMs);
    ASSERT_TRUE (pumpUntil ([&] { return steps() >= 4; }, 2000));

    // The next two come faster than the first did: every 100 ms, not every 300.
    EXPECT_LT (now() - atTwo, 550.0);

    mouse.release (centre);
    const int released = steps();
    pump (400);
    EXPECT_EQ (steps(), released); // no click on release, no repeat after it
}

TEST_F (Bottom, DragOutWritesOneMidiFilePerGesture)
{
    ScopedTemporaryFolder temp;
    open();
    auto& button = *bar().midiExportButton;
    juce::Array<juce::File> dragged;
    button.startExternalDrag = [&] (const juce::File& f) { dragged.add (f); };

    const auto centre = button.getLocalBounds().getCentre();
    const auto folder = MidiExportButton::exportFolder();
    ASSERT_NE (folder, juce::File());
    EXPECT_EQ (folder.getParentDirectory(), temp.root);

    // A click, or a drag that stays inside, writes nothing.
    Mouse (button).click (centre);
    Mouse (button).dragAndRelease (centre, centre + juce::Point<int> (3, 3));
    EXPECT_TRUE (dragged.isEmpty());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);

    // Out of the window's riff area in many steps: one file, one drag, named by the local time.
    const auto before = juce::Time::getCurrentTime();
    Mouse (button).dragAndRelease (centre, centre - juce::Point<int> (200, 300), 12);
    const auto after = juce::Time::getCurrentTime();
    ASSERT_EQ (dragged.size(), 1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_EQ (dragged[0].getParentDirectory(), folder);
    const auto name = dragged[0].getFileName();
    EXPECT_TRUE (name == MidiExportButton::fileNameAt (before) || name == MidiExportButton::fileNameAt (after)) << name;
    EXPECT_EQ (MidiExportButton::fileNameAt (juce::Time (2024, 2, 3, 9, 7, 30, 0, true)), "riff_2024-03-03_09-07.mid");

    struct stat info
    {};
    ASSERT_EQ (stat (folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    // The selected riff's sixteen notes, read back as a standard MIDI file.
    juce::MidiFile file;
    juce::FileInputStream in (dragged[0]);
    ASSERT_TRUE (file.readFrom (in));
    ASSERT_EQ (file.getNumTracks(), 1);
    int notes = 0;

    for (auto* e : *file.getTrack (0))
        notes += e->message.isNoteOn() ? 1 : 0;

    EXPECT_EQ (notes, 16);
}

TEST_F (Bottom, FailedDragOutStartsNoDrag)
{
    ScopedTemporaryFolder temp;
    open();
    auto& button = *bar().midiExportButton;
    int drags = 0;
    button.startExternalDrag = [&] (const juce::File&) { ++drags; };
    const auto centre = button.getLocalBounds().getCentre();

    {
        const ScopedFileSizeLimit full (16);
        Mouse (button).dragAndRelease (centre, centre - juce::Point<int> (0, 300), 8);
    }

    EXPECT_EQ (drags, 0);
    EXPECT_EQ (MidiExportButton::exportFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);

    // A folder that is not private (here: someone else's link) is never written into.
    const auto folder = MidiExportButton::exportFolder();
    folder.deleteRecursively();
    ASSERT_TRUE (temp.root.getChildFile ("elsewhere").createDirectory());
    ASSERT_TRUE (temp.root.getChildFile ("elsewhere").createSymbolicLink (folder, false));
    Mouse (button).dragAndRelease (centre, centre - juce::Point<int> (0, 300), 8);
    EXPECT_EQ (drags, 0);
    EXPECT_EQ (temp.root.getChildFile ("elsewhere").getNumberOfChildFiles (juce::File::findFiles), 0);

    // The next gesture tries again.
    folder.deleteFile();
    Mouse (button).dragAndRelease (centre, centre - juce::Point<int> (0, 300), 8);
    EXPECT_EQ (drags, 1);
}
