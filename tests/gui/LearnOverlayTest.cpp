// MIDI learn in the window: the overlay and its learn boxes through a real window (arming, a
// controller learnt through the audio callback, the removal gestures, "Clear Mappings", the
// "Presets" toggle), where the boxes lie, how a box draws, and registration and teardown.
#include "Colours.h"
#include "EditorFixture.h"
#include "MidiMappingPanel.h"
#include "Percent.h"
#include <map>

using namespace zt;

namespace
{
struct Learn : EditorFixture
{
    MidiMappingPanel& overlay() { return *editor->midiMappingPanel; }
    MidiMapping& mapping() { return manager().midiManager.mapping; }
    u8 target() { return mapping().learnCommandId.load(); }

    MidiMappingBox& box (u8 id)
    {
        auto* b = overlay().getBox (id);
        jassert (b != nullptr);
        return *b;
    }

    Editor& openLearning()
    {
        open();
        click (*editor->headerPanel->learnButton);
        settle();
        return *editor;
    }

    /** A press on a box, released at once: the box arms on the press. */
    void press (juce::Component& c) { click (c); }

    /** One audio block carrying a controller change on channel 1. */
    void sendController (int cc, int value)
    {
        juce::AudioBuffer<float> audio (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, value), 0);
        processor->processBlock (audio, midi);
    }

    /** Only these boxes are on. */
    ::testing::AssertionResult onlyOn (std::initializer_list<u8> ids)
    {
        for (u8 id = 0; id < 255; ++id)
            if (auto* b = overlay().getBox (id))
                if (b->getToggleState() != (std::find (ids.begin(), ids.end(), id) != ids.end()))
                    return ::testing::AssertionFailure() << "box " << (int) id << (b->getToggleState() ? " on" : " off");

        return ::testing::AssertionSuccess();
    }

    juce::String info() { return overlay().infoLabel->getText(); }
};
} // namespace

TEST_F (Learn, SwitchingLearnOnWithTheSettingsOpenShowsTheOverlayWithoutTheMask)
{
    open();
    click (*editor->headerPanel->settingsButton);
    settle();
    click (*editor->headerPanel->learnButton);
    settle();

    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::midiLearn);
    EXPECT_FALSE (editor->maskButton->isVisible());
    EXPECT_TRUE (overlay().isVisible());
    EXPECT_EQ (overlay().getBounds(), editor->getLocalBounds());
    EXPECT_EQ (editor->settingsPanel->getBounds(), editor->getLayout().sidePanelHidden());
    EXPECT_EQ (info(), MidiMappingPanel::chooseText);
    EXPECT_EQ (box (52).getTooltip(), "Shift Left");
}

TEST_F (Learn, PressingABoxMakesItTheOnlyTargetAndTheBackgroundEndsLearning)
{
    openLearning();

    // The background: nothing was being learnt, nothing is.
    const auto background = editor->getLayout().pages.getTopLeft() + juce::Point<int> (10, 10);
    Mouse (overlay()).click (background);
    settle();
    EXPECT_EQ (target(), MidiMapping::notLearning);
    EXPECT_EQ (info(), MidiMappingPanel::chooseText);

    for (u8 id : { 52, 53, 53 })
    {
        press (box (id));
        settle();
        EXPECT_EQ (target(), id);
        EXPECT_TRUE (onlyOn ({ id }));
        EXPECT_EQ (info(), MidiMappingPanel::learningText);
    }

    Mouse (overlay()).click (background);
    settle();
    EXPECT_EQ (target(), MidiMapping::notLearning);
    EXPECT_TRUE (onlyOn ({}));
    EXPECT_EQ (info(), MidiMappingPanel::chooseText);
}

TEST_F (Learn, AnArmedBoxShowsTheControllerTheAudioCallbackLearns)
{
    openLearning();
    processor->prepareToPlay (48000.0, 256);

    press (box (55));
    sendController (7, 64);
    drainMessages();
    EXPECT_EQ (mapping().getCommandForCC (7), 55);
    EXPECT_EQ (box (55).getMappedController(), 7);
    EXPECT_TRUE (box (55).removeButton->isVisible());

    // The number is drawn in the transport-stop red.
    const auto glyphs = recordGlyphs (box (55));
    ASSERT_FALSE (glyphs.empty());
    EXPECT_EQ (textColour (glyphs), Colours::transportStop);

    // Controller 7 learnt for another command: box 55 loses its number, box 54 takes it.
    press (box (54));
    sendController (7, 0);
    drainMessages();
    EXPECT_EQ (box (54).getMappedController(), 7);
    EXPECT_EQ (box (55).getMappedController(), MidiMappingBox::noController);
    EXPECT_FALSE (box (55).removeButton->isVisible());
    EXPECT_TRUE (onlyOn ({ 54 }));
}

TEST_F (Learn, LongPressDoubleClickAndCrossRemoveAMappingAndAShortPressKeepsIt)
{
    openLearning();

    enum Gesture
    {
        shortPress,
        longPress,
        doubleClick,
        cross,
        longPressUnmapped
    };

    struct Case
    {
        Gesture gesture;
        const char* name;
        bool removed;
        u8 targetAfter;
    };

    const Case cases[] = {
        { shortPress, "short press", false, 52 },
        { longPress, "long press", true, MidiMapping::notLearning }, // it was the target: learning ends
        { doubleClick, "double-click", true, MidiMapping::notLearning },
        { cross, "cross", true, MidiMapping::notLearning }, // the cross does not arm
        { longPressUnmapped, "long press without a mapping", false, 52 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Mouse (overlay()).click (editor->getLayout().pages.getTopLeft() + juce::Point<int> (10, 10));
        mapping().clear();

        if (c.gesture != longPressUnmapped)
            mapping().setCCForCommandId (52, 20);

        settle();
        auto& b = box (52);
        const auto centre = b.getLocalBounds().getCentre().translated (-5, 5); // clear of the cross
        Mouse mouse (b);

        switch (c.gesture)
        {
            case shortPress:
            case longPress:
            case longPressUnmapped:
                mouse.move (centre);
                mouse.press (centre);

                // A short press runs no message loop while held, so a slow machine cannot let the
                // long-press timer fire before the release.
                if (c.gesture != shortPress)
                    pump (1200);

                mouse.release (centre);
                break;

            case doubleClick:
                mouse.click (centre);
                mouse.click (centre);
                break;

            case cross: click (*b.removeButton); break;
        }

        settle();
        EXPECT_EQ (mapping().getCCForCommandId (52), c.removed || c.gesture == longPressUnmapped ? -1 : 20);
        EXPECT_EQ (b.getMappedController(), c.removed || c.gesture == longPressUnmapped ? MidiMappingBox::noController : 20);
        EXPECT_EQ (b.removeButton->isVisible(), ! c.removed && c.gesture != longPressUnmapped);
        EXPECT_EQ (target(), c.targetAfter);
        EXPECT_EQ (b.getToggleState(), c.targetAfter == 52);
    }
}

TEST_F (Learn, ClearMappingsEndsLearningAndEmptiesEveryBox)
{
    openLearning();
    mapping().setCCForCommandId (52, 20);
    mapping().setCCForCommandId (56, 21);
    press (box (56));
    settle();
    ASSERT_EQ (box (52).getMappedController(), 20);
    ASSERT_EQ (target(), 56);

    click (*overlay().clearButton);
    settle();

    EXPECT_EQ (target(), MidiMapping::notLearning);
    EXPECT_TRUE (onlyOn ({}));
    EXPECT_EQ (box (52).getMappedController(), MidiMappingBox::noController);
    EXPECT_EQ (box (56).getMappedController(), MidiMappingBox::noController);
    EXPECT_EQ (info(), MidiMappingPanel::chooseText);
}

TEST_F (Learn, ThePresetsToggleSwapsTheBottomBoxesForTheSlotBoxesAndEndsLearning)
{
    openLearning();
    auto& bar = *editor->fastPresetsPanel;

    for (bool shown : { true, false })
    {
        SCOPED_TRACE (shown ? "bar shown" : "bar hidden");

        // A box of what the bottom band shows now.
        const u8 armed = shown ? 53 : 101;
        press (box (armed));
        settle();
        ASSERT_EQ (target(), armed);

        click (*editor->fastPresetsToggle);
        settle();
        EXPECT_EQ (target(), MidiMapping::notLearning);
        EXPECT_TRUE (onlyOn ({}));

        for (u8 id = 52; id <= 56; ++id)
            EXPECT_EQ (box (id).isVisible(), ! shown) << (int) id;

        // After the slide the slots' boxes lie exactly on the slots.
        for (u8 i = 0; i < 16; ++i)
        {
            auto& slot = *bar.presetButtons[i];
            EXPECT_EQ (box ((u8) (100 + i)).isVisible(), shown) << (int) i;
            EXPECT_EQ (box ((u8) (100 + i)).getBounds(), overlay().getLocalArea (&slot, slot.getLocalBounds())) << (int) i;
        }
    }
}

TEST_F (Learn, TheBottomBarBoxesAt1024x768)
{
    open();
    ASSERT_EQ (editor->getBounds().getHeight(), 768);
    auto& bottom = *editor->bottomPanel;
    const auto in = [this] (juce::Component& c) { return overlay().getLocalArea (&c, c.getLocalBounds()); };

    // Shift and transpose: 3 pixels (0.5 % of 768, truncated) wider on each side.
    EXPECT_EQ (box (52).getBounds(), in (*bottom.shiftLeftButton).expanded (3, 0));
    EXPECT_EQ (box (53).getBounds(), in (*bottom.shiftRightButton).expanded (3, 0));
    EXPECT_EQ (box (54).getBounds(), in (*bottom.transposeDownButton).expanded (3, 0));
    EXPECT_EQ (box (55).getBounds(), in (*bottom.transposeUpButton).expanded (3, 0));

    // The octave box, on the middle button, spans all five.
    const auto octave = box (56).getBounds();
    const auto middle = in (*bottom.octaveRadioButtons[2]);
    const int k = (int) ((float) middle.getHeight() * 490.0f * 0.01f);
    EXPECT_EQ (octave, middle.expanded (k, 0));

    // ...to within the truncation at either end.
    for (auto& b : bottom.octaveRadioButtons)
        EXPECT_TRUE (octave.expanded (1, 0).contains (in (*b))) << in (*b).toString() << " outside " << octave.toString();
}

//==============================================================================
namespace
{
// How each command's box is grown or cut from its control, row by row of the placement table,
// written out here on their own so that a slip in the overlay's table shows.
using Box = juce::Rectangle<int>;

/** A box from its edges; a size below 0 is 0. */
Box boxOf (int x, int y, int w, int h) { return { x, y, juce::jmax (0, w), juce::jmax (0, h) }; }

int percent (int n, float p) { return Percent::truncated (n, p); }

/** Where a command's box lies over its control c in an overlay H high; box76 is the infinity
    factor's box, where the infinity switch's box ends. */
using Rule = Box (*) (Box c, int H, Box box76);

Box asItIs (Box c, int, Box) { return c; }
Box grownByOne (Box c, int H, Box) { return c.expanded (percent (H, 1.0f)); }
Box grownByPoint3 (Box c, int H, Box) { return c.expanded (percent (H, 0.3f)); }
Box upperPart (Box c, int, Box) { return boxOf (c.getX(), c.getY(), c.getWidth(), c.getHeight() - percent (c.getHeight(), 40.0f)); }

Box lowerPart (Box c, int, Box)
{
    const int k = percent (c.getHeight(), 63.0f);
    return boxOf (c.getX(), c.getY() + k, c.getWidth(), c.getHeight() - k);
}

Box threeWide (Box c, int H, Box)
{
    const int m = percent (H, 1.0f);
    return boxOf (c.getX() - m, c.getY() - m, 3 * (c.getWidth() + 2 * m), c.getHeight() + 2 * m);
}

Box startHandle (Box c, int H, Box)
{
    const int m = percent (H, 1.0f), w = juce::jmin (c.getWidth(), percent (c.getWidth(), 10.0f));
    return boxOf (c.getX() - m, c.getY() - m, w + 2 * m, c.getHeight() + 2 * m);
}

Box endHandle (Box c, int H, Box)
{
    const int m = percent (H, 1.0f), w = juce::jmin (c.getWidth(), percent (c.getWidth(), 10.0f));
    return boxOf (c.getRight() - w - m, c.getY() - m, w + 2 * m, c.getHeight() + 2 * m);
}

Box withLabelAbove (Box c, int H, Box)
{
    const int m = percent (H, 1.0f), k = percent (H, 2.5f);
    return boxOf (c.getX(), c.getY() - m - k, c.getWidth(), c.getHeight() + 2 * m + k);
}

Box raisedTop (Box c, int H, Box) { return c.withTop (c.getY() - percent (H, 2.0f)); }
Box tallerByAHalf (Box c, int H, Box) { return c.expanded (0, percent (H, 0.5f)); }
Box tallerByOne (Box c, int H, Box) { return c.expanded (0, percent (H, 1.0f)); }
Box widerByAHalf (Box c, int H, Box) { return c.expanded (percent (H, 0.5f), 0); }
Box widerByOne (Box c, int H, Box) { return c.expanded (percent (H, 1.0f), 0); }
Box overFiveButtons (Box c, int, Box) { return c.expanded (percent (c.getHeight(), 490.0f), 0); }

Box upToTheFactor (Box c, int H, Box box76)
{
    const int left = (int) ((float) c.getX() - Percent::of ((float) H, 1.0f));
    return boxOf (left, box76.getY(), box76.getX() - left, box76.getHeight());
}

Box infinityFactor (Box c, int H, Box)
{
    const int a = percent (H, 11.5f), b = percent (H, 4.0f), m = percent (H, 1.0f);
    return boxOf (c.getX() + a, c.getY() - m, juce::jmax (c.getWidth() - a, 0) - b, c.getHeight() + 2 * m);
}

Box movedUp (Box c, int H, Box)
{
    const int m = percent (H, 1.0f);
    return boxOf (c.getX(), c.getY() - m, c.getWidth(), juce::jmax (c.getHeight() - m, 0) + m);
}

Box lowerFifth (Box c, int, Box)
{
    const int k = juce::jmin (c.getHeight(), percent (c.getHeight(), 80.0f));
    return boxOf (c.getX(), c.getY() + k, c.getWidth(), c.getHeight() - k);
}

Box upperFifth (Box c, int, Box) { return boxOf (c.getX(), c.getY(), c.getWidth(), c.getHeight() - percent (c.getHeight(), 80.0f)); }
} // namespace

TEST_F (Learn, EveryCommandHasOneBoxOverItsControlAsTheTablePlacesIt)
{
    openLearning();
    auto& panel = *editor->controlPanel;
    auto& page = editor->page (0); // the first page built carries the boxes
    auto& bottom = *editor->bottomPanel;
    auto& bar = *editor->fastPresetsPanel;

    enum Shown
    {
        always,
        withoutBar, // the bottom bar's boxes give way to the fast-preset slots' ...
        withBar // ... while the bar is shown
    };

    struct Row
    {
        u8 first, last;
        std::function<juce::Component*(size_t i)> control; // i counts from first
        Rule rule;
        Shown shown;
    };

    const auto one = [] (auto& member) { return [&member] (size_t) -> juce::Component* { return member.get(); }; };
    const auto nth = [] (auto& members) { return [&members] (size_t i) -> juce::Component* { return members[i].get(); }; };

    const Row rows[] = {
        { 0, 0, one (panel.diceButton), grownByOne, always },
        { 1, 4, nth (panel.riffButtons), upperPart, always },
        { 5, 8, nth (panel.riffButtons), lowerPart, always },
        { 9, 9, one (panel.allButton), upperPart, always },
        { 20, 20, nth (panel.motionButtons), threeWide, always }, // on "forward", over all three
        { 21, 21, one (panel.reverseButton), grownByOne, always },
        { 22, 22, one (panel.eraseButton), grownByOne, always },
        { 23, 23, one (panel.fitToScaleButton), asItIs, always },
        { 24, 24, one (panel.scaleCombo), asItIs, always },
        { 25, 36, nth (page.keyButtons), asItIs, always },
        { 37, 37, one (page.rangeBar), startHandle, always },
        { 38, 38, one (page.rangeBar), endHandle, always },
        { 39, 39, one (page.quantizeCombo), asItIs, always },
        { 40, 40, one (page.shuffleSlider), withLabelAbove, always },
        { 41, 41, one (page.stepsBox), asItIs, always },
        { 42, 42, one (page.loopBox), asItIs, always },
        { 43, 43, one (page.tieSwitch), raisedTop, always },
        { 44, 44, one (page.sustainSwitch), raisedTop, always },
        { 45, 48, nth (page.modeButtons), asItIs, always },
        { 49, 49, one (page.pitchBox), tallerByAHalf, always },
        { 50, 50, one (page.durationSlider), withLabelAbove, always },
        { 51, 51, one (page.velocitySlider), withLabelAbove, always },
        { 52, 52, one (bottom.shiftLeftButton), widerByAHalf, withoutBar },
        { 53, 53, one (bottom.shiftRightButton), widerByAHalf, withoutBar },
        { 54, 54, one (bottom.transposeDownButton), widerByAHalf, withoutBar },
        { 55, 55, one (bottom.transposeUpButton), widerByAHalf, withoutBar },
        { 56, 56, [&] (size_t) -> juce::Component* { return bottom.octaveRadioButtons[2].get(); }, overFiveButtons, withoutBar },
        { 70, 70, one (panel.lockNotesButton), grownByPoint3, always },
        { 71, 71, one (panel.lockStepsButton), grownByPoint3, always },
        { 72, 72, one (panel.lockDiceButton), grownByOne, always },
        { 73, 73, one (panel.resetLocksButton), grownByPoint3, always },
        { 74, 74, one (panel.activeNotesBox), widerByOne, always },
        { 75, 75, one (panel.infinityButton), upToTheFactor, always },
        { 76, 76, one (panel.infinityStepper), infinityFactor, always },
        { 77, 77, one (page.densityStepsBox), asItIs, always },
        { 78, 78, one (page.densityResetButton), asItIs, always },
        { 79, 79, one (page.rootNotesSwitch), movedUp, always },
        { 80, 80, one (page.rootNotesStepper), tallerByOne, always },
        { 81, 81, one (page.rangeSlider), lowerFifth, always },
        { 82, 82, one (page.rangeSlider), upperFifth, always },
        { 100, 115, nth (bar.presetButtons), asItIs, withBar },
    };

    // Every command has a row, and every row stands for commands.
    std::map<int, const Row*> rowOf;

    for (const auto& row : rows)
        for (int id = row.first; id <= row.last; ++id)
            rowOf[id] = &row;

    ASSERT_EQ (rowOf.size(), Global::midiCommands.size());

    for (const auto& command : Global::midiCommands)
        ASSERT_EQ (rowOf.count ((int) command.id), 1u) << "command " << (int) command.id;

    auto& boxes = overlay();
    const auto in = [&] (juce::Component& c) { return boxes.getLocalArea (&c, c.getLocalBounds()); };

    // 615 high: 1 % is 6.15, so the infinity switch's box starts 7 pixels left of the switch.
    struct State
    {
        int width, height;
        bool barShown;
    };

    for (const auto state : { State { 1024, 768, false }, State { 1024, 768, true }, State { 820, 615, true }, State { 820, 615, false } })
    {
        SCOPED_TRACE (juce::String (state.width) + "x" + juce::String (state.height) + (state.barShown ? ", bar shown" : ", bar hidden"));

        editor->setSize (state.width, state.height);

        if (editor->fastPresetsToggle->getToggleState() != state.barShown)
            click (*editor->fastPresetsToggle);

        settle();
        ASSERT_TRUE (boxes.isVisible());
        ASSERT_EQ (boxes.getBounds(), editor->getLocalBounds());

        const int H = boxes.getHeight();
        const auto box76 = infinityFactor (in (*panel.infinityStepper), H, {});

        // One box for each command and none for any other id.
        std::map<int, int> boxesOf;

        for (auto* child : boxes.getChildren())
            if (auto* b = dynamic_cast<MidiMappingBox*> (child))
                ++boxesOf[b->commandId];

        for (int id = 0; id < 256; ++id)
        {
            const bool isCommand = rowOf.count (id) != 0;
            EXPECT_EQ (boxes.getBox ((u8) id) != nullptr, isCommand) << "id " << id;
            EXPECT_EQ (boxesOf[id], isCommand ? 1 : 0) << "id " << id;
        }

        for (const auto& [id, row] : rowOf)
        {
            auto* b = boxes.getBox ((u8) id);

            if (b == nullptr)
                continue;

            auto* control = row->control ((size_t) (id - row->first));
            ASSERT_NE (control, nullptr) << "command " << id;
            EXPECT_EQ (b->control.get(), control) << "command " << id;
            EXPECT_EQ (b->getParentComponent(), &boxes) << "command " << id;
            EXPECT_EQ (b->getBounds(), row->rule (in (*control), H, box76)) << "command " << id << " over " << in (*control).toString();
            EXPECT_EQ (b->isVisible(), row->shown == always || (row->shown == withBar) == state.barShown) << "command " << id;
        }
    }
}

//==============================================================================
namespace
{
/** An overlay 1024 x 768 on its own, with the controls it places inside a panel at (10, 20). */
struct LoneOverlay : ::testing::Test
{
    LoneOverlay()
    {
        root.setBounds (0, 0, 1024, 768);
        panel.setBounds (10, 20, 1000, 740);
        root.addAndMakeVisible (panel);
        root.addAndMakeVisible (*overlay);
    }

    ~LoneOverlay() override { drainMessages(); }

    std::shared_ptr<juce::Component> control (juce::Rectangle<int> inOverlay)
    {
        auto c = std::make_shared<juce::Component>();
        c->setBounds (inOverlay - panel.getPosition());
        panel.addAndMakeVisible (*c);
        return c;
    }

    juce::CriticalSection callbackLock;
    MidiMapping mapping { callbackLock };
    juce::Component root, panel;
    std::unique_ptr<MidiMappingPanel> overlay = std::make_unique<MidiMappingPanel> (mapping);
};
} // namespace

TEST_F (LoneOverlay, PlacesEveryCommandsBoxByItsTable)
{
    // At 768 high: 1 % is 7, 0.3 % is 2, 0.5 % is 3, 2 % is 15, 2.5 % is 19, 4 % is 30, 11.5 % is 88.
    const juce::Rectangle<int> c (100, 200, 50, 40);

    struct Case
    {
        u8 id;
        juce::Rectangle<int> control, box;
    };

    const Case cases[] = {
        { 0, c, { 93, 193, 64, 54 } }, // grown by 7
        { 21, c, { 93, 193, 64, 54 } },
        { 22, c, { 93, 193, 64, 54 } },
        { 72, c, { 93, 193, 64, 54 } },
        { 70, c, { 98, 198, 54, 44 } }, // grown by 2
        { 71, c, { 98, 198, 54, 44 } },
        { 73, c, { 98, 198, 54, 44 } },
        { 1, c, { 100, 200, 50, 24 } }, // 40 % of 40 off the bottom
        { 4, c, { 100, 200, 50, 24 } },
        { 9, c, { 100, 200, 50, 24 } },
        { 5, c, { 100, 225, 50, 15 } }, // below 63 % of 40
        { 8, c, { 100, 225, 50, 15 } },
        { 20, c, { 93, 193, 192, 54 } }, // grown by 7, three times as wide
        { 37, c, { 93, 193, 19, 54 } }, // the left 10 % of 50, grown by 7
        { 38, c, { 138, 193, 19, 54 } }, // the right 10 %
        { 40, c, { 100, 174, 50, 73 } }, // 7 below, 7 + 19 above
        { 50, c, { 100, 174, 50, 73 } },
        { 51, c, { 100, 174, 50, 73 } },
        { 43, c, { 100, 185, 50, 55 } }, // 15 above
        { 44, c, { 100, 185, 50, 55 } },
        { 49, c, { 100, 197, 50, 46 } }, // 3 above and below
        { 80, c, { 100, 193, 50, 54 } }, // 7 above and below
        { 52, c, { 97, 200, 56, 40 } }, // 3 left and right
        { 55, c, { 97, 200, 56, 40 } },
        { 74, c, { 93, 200, 64, 40 } }, // 7 left and right
        { 56, c, { -96, 200, 442, 40 } }, // 490 % of 40 left and right
        { 79, c, { 100, 193, 50, 40 } }, // 7 higher, same height
        { 81, c, { 100, 232, 50, 8 } }, // below 80 % of 40
        { 82, c, { 100, 200, 50, 8 } }, // the top 8
        { 23, c, c }, // the others as they are
        { 39, c, c },
        { 78, c, c },
        { 115, c, c },
        // The infinity switch ends where the factor's box begins, whichever registered first.
        { 75, { 250, 410, 30, 20 }, { 242, 393, 146, 44 } },
        { 76, { 300, 400, 200, 30 }, { 388, 393, 82, 44 } },
    };

    for (const auto& k : cases)
        MidiMappingPanel::addMappingBox (k.id, control (k.control), true);

    overlay->setBounds (0, 0, 1024, 768);

    for (const auto& k : cases)
    {
        auto* b = overlay->getBox (k.id);
        ASSERT_NE (b, nullptr) << (int) k.id;
        EXPECT_EQ (b->getBounds(), k.box) << "command " << (int) k.id;
    }

    // Too narrow for the factor's box: it closes up, and the switch's box with it.
    auto* factor = overlay->getBox (76);
    factor->control->setBounds (factor->control->getBounds().withWidth (100));
    overlay->placeBoxes();
    EXPECT_EQ (factor->getBounds(), juce::Rectangle<int> (388, 393, 0, 44));
}

TEST_F (LoneOverlay, TheFirstRegistrationWinsAndNoneWithoutAnOverlay)
{
    const auto first = control ({ 100, 100, 20, 20 });
    MidiMappingPanel::addMappingBox (23, first, true);
    MidiMappingPanel::addMappingBox (23, control ({ 300, 300, 20, 20 }), true);
    MidiMappingPanel::addMappingBox (100, control ({ 400, 300, 20, 20 }), false);

    EXPECT_EQ (overlay->getBox (23)->control, first);
    EXPECT_EQ (overlay->getNumChildComponents(), 2 + 2); // label, button, two boxes
    EXPECT_TRUE (overlay->getBox (23)->isVisible());
    EXPECT_FALSE (overlay->getBox (100)->isVisible());

    // A second overlay (another editor) takes registrations; closing the first leaves it so.
    auto second = std::make_unique<MidiMappingPanel> (mapping);
    overlay.reset();
    EXPECT_EQ (MidiMappingPanel::instance, second.get());
    MidiMappingPanel::addMappingBox (24, control ({ 100, 100, 20, 20 }), true);
    EXPECT_NE (second->getBox (24), nullptr);

    second.reset();
    EXPECT_EQ (MidiMappingPanel::instance, nullptr);
    MidiMappingPanel::addMappingBox (25, control ({ 100, 100, 20, 20 }), true); // dropped, no crash
}

TEST_F (LoneOverlay, ABoxDrawsItsNumberStripCrossAndFrameInUnitsOfTheOverlay)
{
    mapping.setCCForCommandId (23, 7);
    MidiMappingPanel::addMappingBox (23, control ({ 100, 100, 60, 40 }), true);
    overlay->setBounds (0, 0, 1024, 768);
    drainMessages();

    auto& b = *overlay->getBox (23);
    ASSERT_EQ (b.getBounds(), juce::Rectangle<int> (100, 100, 60, 40));
    EXPECT_EQ (b.getMappedController(), 7);

    // Unit 15.36: the cross 13 x 13, 1 pixel inside the top-right 15-pixel square.
    EXPECT_EQ (b.removeButton->getBounds(), juce::Rectangle<int> (46, 1, 13, 13));
    EXPECT_TRUE (b.removeButton->isVisible());

    const auto fill = Colours::greenActive.withAlpha ((juce::uint8) 0x33);
    const auto strip = render (1, 1, [&] (juce::Graphics& g) {
                           g.fillAll (fill);
                           g.fillAll (Colours::panelBackground.withAlpha ((juce::uint8) 0xb2));
                       }).getPixelAt (0, 0);

    for (bool on : { false, true })
    {
        SCOPED_TRACE (on ? "learn target" : "not the target");
        b.setToggleState (on, juce::dontSendNotification);
        b.removeButton->setVisible (false); // not in the way of the frame's pixels
        const auto image = snapshot (b);
        b.removeButton->setVisible (true);

        // A 1-pixel frame, red on the target.
        if (on)
            EXPECT_TRUE (pixelIs (image, 0, 0, Colours::transportStop));
        else
            EXPECT_FALSE (sameColour (pixel (image, 0, 0), fill));

        EXPECT_TRUE (pixelIs (image, 1, 1, fill));

        // The strip: 30 x 16, centred at the bottom (x 15 to 44, y 24 to 39).
        EXPECT_TRUE (pixelIs (image, 15, 30, strip, 2));
        EXPECT_TRUE (pixelIs (image, 44, 30, strip, 2));
        EXPECT_TRUE (pixelIs (image, 16, 24, strip, 2));
        EXPECT_TRUE (pixelIs (image, 14, 30, fill));
        EXPECT_TRUE (pixelIs (image, 45, 30, fill));
        EXPECT_TRUE (pixelIs (image, 16, 23, fill));
    }

    // Without a controller: no strip, no cross.
    mapping.removeMappingForCommandId (23);
    drainMessages();
    EXPECT_FALSE (b.removeButton->isVisible());
    EXPECT_TRUE (pixelIs (snapshot (b), 15, 30, fill));
}

TEST_F (LoneOverlay, TheRemoveCrossSpansItsBoxAtBothSizes)
{
    mapping.setCCForCommandId (23, 7);
    MidiMappingPanel::addMappingBox (23, control ({ 100, 100, 60, 40 }), true);
    auto& b = *overlay->getBox (23);

    // Unit 15.36 gives a 13-pixel box, 12.3 a 10-pixel one.
    for (auto [height, side] : { std::pair { 768, 13 }, std::pair { 615, 10 } })
    {
        SCOPED_TRACE (height);
        b.control->setSize (height * 60 / 768, height * 40 / 768); // a window's controls scale with it
        overlay->setBounds (0, 0, height * 4 / 3, height);
        drainMessages();
        ASSERT_EQ (b.removeButton->getWidth(), side);

        // Light where the two strokes reach the corners and cross in the middle, the box's own
        // fill between their ends.
        const auto image = snapshot (*b.removeButton);
        const auto light = [&] (int x, int y) { return image.getPixelAt (x, y).getBrightness() > 0.6f && image.getPixelAt (x, y).getAlpha() > 0xc0; };
        const int last = side - 1;

        for (auto [x, y] : { std::pair { 1, 1 }, std::pair { last - 1, 1 }, std::pair { 1, last - 1 }, std::pair { last - 1, last - 1 }, std::pair { side / 2, side / 2 } })
            EXPECT_TRUE (light (x, y)) << x << ", " << y;

        for (auto [x, y] : { std::pair { side / 2, 0 }, std::pair { 0, side / 2 }, std::pair { last, side / 2 }, std::pair { side / 2, last } })
            EXPECT_FALSE (light (x, y)) << x << ", " << y;
    }
}

TEST_F (Learn, ClosingTheEditorWhileLearningLeavesNoLateNotificationBehind)
{
    openLearning();
    processor->prepareToPlay (48000.0, 256);
    press (box (52));

    // Posted, not yet delivered, when the editor goes.
    sendController (11, 1);
    mapping().removeMappingForCommandId (52);
    mapping().clear();
    editor->fastPresetsToggle->triggerClick();
    close();

    EXPECT_EQ (MidiMappingPanel::instance, nullptr);
    drainMessages();
    EXPECT_EQ (target(), MidiMapping::notLearning);
}
