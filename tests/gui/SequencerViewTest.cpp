// The piano roll's geometry and paint: key column, step columns and rows, cell greys by beat
// group, play range and key colour, the note names, the tie and sustain marks and the play band.
#include "PianoRollFixture.h"

using namespace zt;

namespace
{
using L = SequencerViewLayout;

juce::Colour grey (juce::uint32 level) { return juce::Colour (0xFF000000 | level * 0x010101u); }

/** The glyphs drawn over the key column, with their font heights. */
std::vector<DrawnGlyph> keyGlyphs (SequencerView& v)
{
    std::vector<DrawnGlyph> result;

    for (auto& g : recordGlyphs (v))
        if (g.position.x < v.getLayout().keyWidth)
            result.push_back (g);

    return result;
}
} // namespace

TEST (SequencerViewLayoutTest, ColumnsRowsAndPointerMapping)
{
    const auto l = L::forSize (640, 300, 16, { 60, 72 });
    EXPECT_FLOAT_EQ (l.keyWidth, 32.0f);
    EXPECT_FLOAT_EQ (l.stepWidth, 38.0f);
    EXPECT_EQ (l.shownRows, 13);
    EXPECT_FLOAT_EQ (l.rowHeight, 300.0f / 13.0f);
    EXPECT_EQ (l.overlay, juce::Rectangle<int> (32, 0, 608, 300));
    EXPECT_EQ (l.columns[0], juce::Rectangle<int> (32, 0, 38, 300));
    EXPECT_EQ (l.columns[15], juce::Rectangle<int> (602, 0, 38, 300));
    EXPECT_TRUE (l.columns[16].isEmpty());
    EXPECT_TRUE (l.columns[63].isEmpty());

    // Far outside, the column stops one past either end and the row is none: nothing wraps.
    const struct
    {
        float x;
        int column;
    } columns[] = { { 31.9f, -1 }, { 32.0f, 0 }, { 69.9f, 0 }, { 70.0f, 1 }, { 639.0f, 15 }, { -1.0e9f, -1 }, { 1.0e9f, 64 }, { NAN, -1 } };

    for (auto& c : columns)
        EXPECT_EQ (l.columnAt (c.x), c.column) << c.x;

    EXPECT_EQ (l.pitchAt (0.0f), 72);
    EXPECT_EQ (l.pitchAt (299.9f), 60);
    EXPECT_EQ (l.pitchAt (300.0f), -1);
    EXPECT_EQ (l.pitchAt (-0.1f), -1);
    EXPECT_EQ (l.pitchAt (-1.0e9f), -1);

    // One pitch: one row of full height. A window with its end below its start, or no steps,
    // never divides by zero.
    EXPECT_FLOAT_EQ (L::forSize (640, 300, 16, { 64, 64 }).rowHeight, 300.0f);
    EXPECT_EQ (L::forSize (640, 300, 16, { 64, 60 }).shownRows, 1);
    EXPECT_EQ (L::forSize (640, 300, 0, { 60, 72 }).columnAt (100.0f), -1);

    // Labels on every row only above 5 % of the height a row.
    EXPECT_TRUE (L::forSize (640, 300, 16, { 60, 78 }).labelsOnEveryRow()); // 19 rows
    EXPECT_FALSE (L::forSize (640, 300, 16, { 60, 80 }).labelsOnEveryRow()); // 21 rows
    EXPECT_FALSE (L::forSize (640, 300, 16, { 0, 127 }).labelsOnEveryRow());
}

TEST (SequencerViewLayoutTest, CellGreysByBeatGroupRangeAndKey)
{
    const SequencerRange all { 0, 15 }, inner { 2, 13 };
    const struct
    {
        int column;
        SequencerRange range;
        NoteLength length;
        bool black;
        juce::uint32 level;
    } cases[] = {
        { 0, all, noteLength1_16, false, 0xF5 },
        { 3, all, noteLength1_16, false, 0xF5 },
        { 4, all, noteLength1_16, false, 0xDB },
        { 8, all, noteLength1_16, false, 0xF5 },
        { 0, all, noteLength1_16, true, 0xDB },
        { 4, all, noteLength1_16, true, 0xC2 },
        { 3, all, noteLength1_16T, false, 0xDB },
        { 2, all, noteLength1_16T, false, 0xF5 },
        { 4, all, noteLength1_1, false, 0xDB },
        { 3, all, noteLength1_2T, false, 0xDB },
        { 0, inner, noteLength1_16, false, 0x99 },
        { 14, inner, noteLength1_16, false, 0x99 }, // outside: no beat group
        { 0, inner, noteLength1_16, true, 0x80 },
    };

    for (auto& c : cases)
        EXPECT_EQ (L::cellColour (c.column, c.range, c.length, c.black), grey (c.level))
            << "column " << c.column << " length " << (int) c.length << (c.black ? " black" : " white");

    for (int p = 0; p < 12; ++p)
        EXPECT_EQ (L::isBlackKey (p + 60), p == 1 || p == 3 || p == 6 || p == 8 || p == 10) << p;
}

TEST_F (PianoRoll, PaintsKeysCellsAndNotesAtTheirPlaces)
{
    riff0().setRange ({ 2, 13 });
    note (5, 64);
    note (6, 65, false);
    note (14, 67);
    auto image = snapshot (*view);

    // Row 0 is pitch 72 (white), row 2 pitch 70 (black); the key column at x 1.
    EXPECT_TRUE (pixelIs (image, 1, cell (0, 72).y, grey (0xE6)));
    EXPECT_TRUE (pixelIs (image, 1, cell (0, 70).y, grey (0x66)));

    EXPECT_TRUE (pixelIs (image, cell (0, 72).x, cell (0, 72).y, grey (0x99))); // outside the range
    EXPECT_TRUE (pixelIs (image, cell (0, 70).x, cell (0, 70).y, grey (0x80)));
    EXPECT_TRUE (pixelIs (image, cell (2, 72).x, cell (2, 72).y, grey (0xF5)));
    EXPECT_TRUE (pixelIs (image, cell (4, 72).x, cell (4, 72).y, grey (0xDB)));
    EXPECT_TRUE (pixelIs (image, cell (4, 70).x, cell (4, 70).y, grey (0xC2)));

    // Notes: sounding inside the range, muted, sounding outside it (alpha 0xCC over the grey).
    EXPECT_TRUE (pixelIs (image, cell (5, 64).x, cell (5, 64).y, zarvel::Colours::notes));
    EXPECT_TRUE (pixelIs (image, cell (5, 65).x, cell (5, 65).y, grey (0xDB))); // the note's column, another row
    EXPECT_TRUE (pixelIs (image, cell (6, 65).x, cell (6, 65).y, zarvel::Colours::notesPaused));
    EXPECT_TRUE (pixelIs (image, cell (14, 67).x, cell (14, 67).y, grey (0x99).overlaidWith (zarvel::Colours::notes.withAlpha ((juce::uint8) 0xCC))));

    // The grid line between columns 4 and 5 (Wg 608: 0.912 pixels thick, centred on x 222) darkens
    // the two pixels it half covers, and no pixel between the lines.
    EXPECT_LT (pixel (image, 221, cell (4, 72).y).getRed(), 0xDB - 8);
    EXPECT_LT (pixel (image, 222, cell (4, 72).y).getRed(), 0xDB - 8);
    EXPECT_TRUE (pixelIs (image, 205, cell (4, 72).y, grey (0xDB)));
}

TEST_F (PianoRoll, NamesEveryRowOrOnlyTheEnds)
{
    // 13 rows: a name per row, the first and last in the larger font (3.75 % and 3 % of 300).
    auto glyphs = keyGlyphs (*view);
    std::set<int> tops;

    for (auto& g : glyphs)
    {
        const int row = (int) (g.position.y / layout().rowHeight);
        const bool end = row == 0 || row == 12;
        EXPECT_FLOAT_EQ (g.font.getHeight(), end ? 11.25f : 9.0f) << "row " << row;
        EXPECT_EQ (g.colour, L::keyTextColour (L::isBlackKey (72 - row))) << "row " << row;
        tops.insert (row);
    }

    EXPECT_EQ (tops.size(), 13u);

    // 21 rows (20 would put a row at exactly 5 %): only the two label boxes, top and bottom.
    riff0().getDice().setPitch ({ 60, 80 });
    drainMessages();
    ASSERT_EQ (layout().shownRows, 21);
    glyphs = keyGlyphs (*view);
    ASSERT_FALSE (glyphs.empty());

    for (auto& g : glyphs)
    {
        EXPECT_FLOAT_EQ (g.font.getHeight(), 11.25f);
        EXPECT_TRUE (g.position.y < 15.0f || g.position.y > 285.0f) << g.position.y;
    }

    // The boxes take the key colour of their pitch: 80 (G#, black) at the top, 60 (C) below.
    auto image = snapshot (*view);
    EXPECT_TRUE (pixelIs (image, 1, 7, grey (0x66)));
    EXPECT_TRUE (pixelIs (image, 1, 292, grey (0xE6)));
}

TEST_F (PianoRoll, InactiveRiffIsWashedGrey)
{
    note (5, 64);
    riff0().setActive (false);
    drainMessages();
    auto image = snapshot (*view);
    const auto wash = zarvel::Colours::greyText.withAlpha ((juce::uint8) 0x4C);
    EXPECT_TRUE (pixelIs (image, cell (0, 72).x, cell (0, 72).y, grey (0xF5).overlaidWith (wash)));
    EXPECT_TRUE (pixelIs (image, cell (5, 64).x, cell (5, 64).y, zarvel::Colours::notes)); // beneath the notes

    // Also when the view is built while the riff is inactive.
    view = std::make_unique<SequencerView> (manager(), (u8) 0);
    view->setBounds (0, 0, width, height);
    image = snapshot (*view);
    EXPECT_TRUE (pixelIs (image, cell (0, 72).x, cell (0, 72).y, grey (0xF5).overlaidWith (wash)));
}

TEST_F (PianoRoll, TieMarksJoinsAndLoopPoints)
{
    using Mark = SequencerView::Ties::Mark;
    using Marks = std::vector<Mark>;

    struct Case
    {
        const char* name;
        bool tie, sustain;
        Motion motion;
        SequencerRange range;
        std::vector<std::pair<int, int>> notes; // step, pitch
        juce::Range<int> window;
        Marks expected;
        int direction = 0; // 0: the riff's own way
    };

    const Case cases[] = {
        { "no switch", false, false, Motion::forward, { 0, 15 }, { { 0, 64 }, { 1, 64 } }, { 60, 72 }, {} },
        { "loop tie", true, false, Motion::forward, { 0, 15 }, { { 0, 64 }, { 15, 64 } }, { 60, 72 }, { { -0.25f, 64 }, { 15.75f, 64 } } },
        { "no loop tie in ping-pong", true, false, Motion::pingPong, { 0, 15 }, { { 0, 64 }, { 15, 64 } }, { 60, 72 }, {} },
        { "one-step range", true, false, Motion::forward, { 5, 5 }, { { 5, 64 } }, { 60, 72 }, { { 4.75f, 64 }, { 5.75f, 64 } } },
        { "inner tie", true, false, Motion::forward, { 0, 15 }, { { 3, 64 }, { 4, 64 }, { 5, 65 } }, { 60, 72 }, { { 3.75f, 64 } } },
        { "tie outside the window", true, false, Motion::forward, { 0, 15 }, { { 3, 80 }, { 4, 80 } }, { 60, 72 }, {} },
        { "sustain forward", false, true, Motion::forward, { 0, 15 }, { { 3, 64 } }, { 60, 72 }, { { 3.75f, 64 } } },
        { "sustain backwards", false, true, Motion::backwards, { 0, 15 }, { { 5, 64 } }, { 60, 72 }, { { 4.75f, 64 } } },
        { "sustain at the loop point", false, true, Motion::forward, { 0, 15 }, { { 15, 64 } }, { 60, 72 }, { { 15.75f, 64 } } },
        { "sustain ping-pong going up", false, true, Motion::pingPong, { 0, 15 }, { { 5, 64 } }, { 60, 72 }, { { 5.75f, 64 } } },
        { "sustain ping-pong after a turn", false, true, Motion::pingPong, { 0, 15 }, { { 5, 64 } }, { 60, 72 }, { { 4.75f, 64 } }, -1 },
        { "tie ping-pong after a turn", true, false, Motion::pingPong, { 0, 15 }, { { 3, 64 }, { 4, 64 } }, { 60, 72 }, { { 3.75f, 64 } }, -1 },
    };

    for (auto& c : cases)
    {
        auto& r = riff0();
        r.erase();
        r.setTie (c.tie);
        r.setSustain (c.sustain);
        r.setMotion (c.motion);
        r.setRange (c.range);

        for (auto [step, pitch] : c.notes)
        {
            Step s;
            s.initialized = 1;
            s.pitch = pitch;
            r.setStep ((u8) step, s);
        }

        auto marks = c.direction == 0 ? SequencerView::Ties::marks (r, c.window) : SequencerView::Ties::marks (r, c.window, c.direction);
        EXPECT_EQ (marks.size(), c.expected.size()) << c.name;

        for (auto& m : c.expected)
            EXPECT_NE (std::find (marks.begin(), marks.end(), m), marks.end()) << c.name << ": no mark at " << m.x0 << ", " << m.pitch;
    }
}

TEST_F (PianoRoll, TieMarksAreDrawnHalfAColumnWideOnTheirRow)
{
    note (3, 64);
    note (4, 64);
    riff0().setTie (true);
    drainMessages();
    auto image = snapshot (*view);

    // The mark straddles columns 3 and 4 (x 32 + 3.75 * 38 to + 19), centred on row 64.
    const int y = cell (0, 64).y;
    EXPECT_TRUE (pixelIs (image, 32 + 4 * 38 + 5, y, zarvel::Colours::gradientLeft));
    EXPECT_TRUE (pixelIs (image, 32 + 4 * 38 - 5, y, zarvel::Colours::gradientLeft));
    EXPECT_TRUE (pixelIs (image, 32 + 4 * 38 + 15, y, zarvel::Colours::notes));
}

TEST_F (PianoRoll, APingPongTurnRepaintsOnlyTheMarksThatMove)
{
    using Mark = SequencerView::Ties::Mark;
    auto& ties = *view->ties;
    auto& head = manager().playhead;
    note (1, 64);
    riff0().setRange ({ 0, 3 });
    riff0().setMotion (Motion::pingPong);
    riff0().setSustain (true);
    drainMessages();
    EXPECT_EQ (ties.getDrawnDirection(), 1);
    EXPECT_TRUE (ties.update().isEmpty());

    // Played as the audio thread does: 0, 1, 2, 3, and the held 3 at 200 turns downwards.
    head.setSamplesPerBar (800.0);
    head.isPlaying = true;
    riff0().setSamplesPerBlock (0);
    juce::MidiBuffer midi;
    head.timeInSamples = 0;
    riff0().getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, 201), midi);
    head.isPlaying = false;
    ASSERT_EQ (riff0().getUiDirection(), -1);

    // The sustain mark of step 1 moves from its right border to its left one: only those two.
    const Mark up { 1.75f, 64 }, down { 0.75f, 64 };
    auto dirty = ties.update();
    EXPECT_EQ (ties.getDrawnDirection(), -1);
    juce::RectangleList<int> expected;
    expected.add (ties.markArea (up));
    expected.add (ties.markArea (down));
    EXPECT_EQ (dirty.getBounds(), expected.getBounds());
    EXPECT_TRUE (ties.update().isEmpty());

    drainMessages(); // the turn's motion notification finds nothing more to repaint
    const auto image = snapshot (*view);
    const int y = cell (0, 64).y;
    EXPECT_TRUE (pixelIs (image, 32 + 1 * 38 - 5, y, zarvel::Colours::gradientLeft));
    EXPECT_FALSE (pixelIs (image, 32 + 2 * 38 + 5, y, zarvel::Colours::gradientLeft));
}

TEST_F (PianoRoll, NoPlayBandWhileTheHostIsBeforeTheTimelineStart)
{
    auto& band = *view->position;
    auto& head = manager().playhead;
    head.isPlaying = true;
    head.beforeStart = true; // a pre-roll
    EXPECT_TRUE (band.update().isEmpty());
    EXPECT_EQ (band.getPlayingStep(), -1);

    head.beforeStart = false;
    EXPECT_FALSE (band.update().isEmpty());
    EXPECT_EQ (band.getPlayingStep(), (int) riff0().getUiStep());

    head.beforeStart = true;
    EXPECT_EQ (band.update().getBounds(), band.columnArea (riff0().getUiStep()));
    EXPECT_EQ (band.getPlayingStep(), -1);
}

TEST_F (PianoRoll, PlayBandColours)
{
    auto& band = *view->position;
    auto& head = manager().playhead;
    auto& midi = manager().midiManager;
    const auto play = zarvel::Colours::transportPlay;

    EXPECT_TRUE (band.update().isEmpty());
    EXPECT_EQ (band.getPlayingStep(), -1); // stopped: no band

    head.isPlaying = true;
    auto dirty = band.update();
    EXPECT_EQ (band.getPlayingStep(), (int) riff0().getUiStep());
    EXPECT_EQ (band.getColour(), play.withAlpha ((juce::uint8) 0x80));
    EXPECT_EQ (dirty.getBounds(), band.columnArea (band.getPlayingStep()));
    EXPECT_TRUE (band.update().isEmpty()); // nothing changed: nothing repainted

    auto image = snapshot (*view);
    const int x = 32 + band.getPlayingStep() * 38 + 19;
    EXPECT_TRUE (pixelIs (image, x, cell (0, 72).y, grey (0xF5).overlaidWith (play.withAlpha ((juce::uint8) 0x80))));

    // Keyboard mode and no key held: fainter, the same column repainted.
    midi.midiKeyboardMode = true;
    dirty = band.update();
    EXPECT_EQ (band.getColour(), play.withAlpha ((juce::uint8) 0x33));
    EXPECT_EQ (dirty.getBounds(), band.columnArea (band.getPlayingStep()));

    // Key held on the edit target (riff 0 is selected): full again.
    midi.keyHeld = true;
    band.update();
    EXPECT_EQ (band.getColour(), play.withAlpha ((juce::uint8) 0x80));

    // An inactive riff shows no band (the band's own timer may have seen it while the notification
    // was delivered).
    riff0().setActive (false);
    drainMessages();
    band.update();
    EXPECT_EQ (band.getPlayingStep(), -1);
}

namespace
{
/** Installed on a component: records every area repainted in it or its children, and paints
        nothing. */
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        all = true;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::Rectangle<int> bounds() const { return areas.getBounds(); }

    void reset()
    {
        areas.clear();
        all = false;
    }

    juce::RectangleList<int> areas;
    bool all = false;
};
} // namespace

TEST_F (PianoRoll, StepEditsAndTheBandRepaintOnlyTheirColumns)
{
    auto* recorder = new RepaintRecorder();
    view->setVisible (true);
    view->setCachedComponentImage (recorder); // the view owns it
    drainMessages();
    recorder->reset();
    const auto column = [this] (int c) { return layout().columns[(size_t) c].expanded (1, 0); };

    // One step: its column only (38 pixels of 608).
    note (5, 64);
    EXPECT_FALSE (recorder->all);
    EXPECT_FALSE (recorder->areas.isEmpty());
    EXPECT_TRUE (column (5).contains (recorder->bounds())) << recorder->bounds().toString();

    // The same again: nothing changed, nothing repainted.
    recorder->reset();
    note (5, 64);
    EXPECT_TRUE (recorder->areas.isEmpty());

    // With tie on, the neighbours that may hold a join as well.
    riff0().setTie (true);
    drainMessages();
    recorder->reset();
    note (9, 64);
    EXPECT_TRUE (column (8).getUnion (column (10)).contains (recorder->bounds())) << recorder->bounds().toString();

    // The band entering a column, then leaving it for none: that column only.
    recorder->reset();
    manager().playhead.isPlaying = true;
    view->position->update();
    const int step = view->position->getPlayingStep();
    ASSERT_GE (step, 0);
    manager().playhead.isPlaying = false;
    view->position->update();
    EXPECT_FALSE (recorder->all);
    EXPECT_TRUE (column (step).contains (recorder->bounds())) << recorder->bounds().toString();

    view->setCachedComponentImage (nullptr);
}
