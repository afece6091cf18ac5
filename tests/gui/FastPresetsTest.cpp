// The fast-preset bar: its slots' places, saving, loading and overwriting through a real window,
// the lit slot after loads from clicks and controllers, and a slot's pulse, flash and fills.
#include "Colours.h"
#include "EditorFixture.h"
#include "FastPresetsPanel.h"
#include "FileWriteFaults.h"

using namespace zt;

namespace
{
struct FastPresets : EditorFixture
{
    FastPresetsPanel& bar() { return *editor->fastPresetsPanel; }
    PresetButton& slot (int i) { return *bar().presetButtons[(size_t) i]; }

    /** The editor with the bar slid in. */
    void openWithBar()
    {
        open();
        click (*editor->fastPresetsToggle);
        settle();
    }

    juce::String slotName (int i)
    {
        const juce::ScopedLock sl (manager().presets->lock);
        return manager().presets->fastPresetNames[i];
    }

    /** The slots lit, as a string of their indices. */
    juce::String lit()
    {
        juce::String s;

        for (int i = 0; i < FastPresetsPanel::numSlots; ++i)
            if (slot (i).getToggleState())
                s << i << " ";

        return s.trim();
    }
};
} // namespace

TEST (FastPresetSlots, SixteenSquaresAcrossTheBarRoundedAsRoundToInt)
{
    // 756 x 75 (the bar at 1024 x 768): the slot area starts at (30.24, 20.25) and is
    // 695.52 x 34.5; each column 43.47 wide holds a 34.5 square, whose size rounds to 34 (half to even).
    const auto slots = FastPresetsPanel::slotBounds (756, 75);
    EXPECT_EQ (slots[0], juce::Rectangle<int> (35, 20, 34, 34));
    EXPECT_EQ (slots[1], juce::Rectangle<int> (78, 20, 34, 34));
    EXPECT_EQ (slots[15], juce::Rectangle<int> (687, 20, 34, 34));

    // Too low a bar for its width: the squares are as wide as a column, centred in the height.
    const auto wide = FastPresetsPanel::slotBounds (200, 400);
    EXPECT_EQ (wide[0], juce::Rectangle<int> (8, 194, 12, 12)); // column 11.5 wide from 8, centred at 200
    EXPECT_EQ (FastPresetsPanel::slotBounds (0, 0)[3], juce::Rectangle<int>());
}

TEST_F (FastPresets, APressOnPlusSavesTheReleaseLoadsAndAHoldOverwrites)
{
    openWithBar();
    EXPECT_EQ (slot (0).getButtonText(), "+");

    // A press on "+" saves at once, before the release.
    Mouse mouse (slot (0));
    const auto centre = slot (0).getLocalBounds().getCentre();
    mouse.move (centre);
    mouse.press (centre);
    EXPECT_EQ (slotName (0), "Preset 1");
    mouse.release (centre);
    drainMessages();
    EXPECT_EQ (slot (0).getButtonText(), "1");
    EXPECT_EQ (lit(), "0");

    riff (0).setStepsCount (8);
    click (slot (1));
    drainMessages();
    EXPECT_EQ (slotName (1), "Preset 2");
    EXPECT_EQ (lit(), "1");

    // A release loads, also away from the button.
    mouse.move (centre);
    mouse.press (centre);
    mouse.release (centre + juce::Point<int> (0, 200));
    drainMessages();
    EXPECT_EQ (riff (0).getStepsCount(), 16);
    EXPECT_EQ (lit(), "0");

    // A hold saves over the preset and flashes; neither the release nor a drag after it loads.
    riff (0).setStepsCount (5);
    int clicks = 0;
    slot (0).onClick = [&clicks] { ++clicks; };
    mouse.press (centre);
    pump (1200);
    EXPECT_NE (slot (0).getFlashColour().getAlpha(), 0);
    riff (0).setStepsCount (7);
    mouse.drag (centre + juce::Point<int> (1, 0));
    mouse.release (centre + juce::Point<int> (1, 0));
    drainMessages();
    EXPECT_EQ (riff (0).getStepsCount(), 7);
    EXPECT_EQ (clicks, 0);
    EXPECT_EQ (lit(), "0");
    slot (0).onClick = nullptr;

    click (slot (1));
    click (slot (0));
    drainMessages();
    EXPECT_EQ (riff (0).getStepsCount(), 5);
}

// The presets file cannot be written (a full disk): "+" and the hold say so once the store's
// thread has tried, the hold does not flash, and the presets stay in memory for the next save
// that can write.
TEST_F (FastPresets, AFailedSaveSaysSoAndKeepsThePreset)
{
    openWithBar();
    std::vector<std::pair<juce::String, juce::String>> failures;
    bar().reportFailure = [&failures] (const juce::String& title, const juce::String& message) { failures.emplace_back (title, message); };

    Mouse mouse (slot (0));
    const auto centre = slot (0).getLocalBounds().getCentre();

    {
        ScopedFileSizeLimit full (100);
        mouse.move (centre);
        mouse.press (centre);
        mouse.release (centre);
        manager().presets->flush();
        drainMessages();

        ASSERT_EQ (failures.size(), 1u);
        EXPECT_EQ (failures[0].first, "Preset not saved");
        EXPECT_TRUE (failures[0].second.contains ("\"Preset 1\"")) << failures[0].second;
        EXPECT_EQ (slot (0).getButtonText(), "1");

        riff (0).setStepsCount (6);
        mouse.press (centre);
        pump (1200);
        mouse.release (centre);
        manager().presets->flush();
        drainMessages();
        EXPECT_EQ (failures.size(), 2u);
        EXPECT_EQ (slot (0).getFlashColour().getAlpha(), 0);
    }

    click (slot (1));
    manager().presets->flush();
    drainMessages();
    EXPECT_EQ (failures.size(), 2u);

    const auto onDisk = juce::parseXML (manager().presetsFile);
    ASSERT_NE (onDisk, nullptr);
    ASSERT_NE (onDisk->getChildByAttribute ("name", "Preset 1"), nullptr);
    EXPECT_EQ (onDisk->getChildByAttribute ("name", "Preset 1")->getChildByName ("Sequencer0")->getIntAttribute ("steps-count"), 6);
    EXPECT_EQ (onDisk->getStringAttribute ("f-0"), "Preset 1");
}

TEST_F (FastPresets, OneSlotLitAfterAClickAndAControllerLoadBeforeOneDelivery)
{
    openWithBar();
    manager().saveFastPreset (0);
    manager().saveFastPreset (1);
    manager().loadPreset (slotName (0));
    drainMessages();
    ASSERT_EQ (lit(), "0");

    // The click lights slot 1 at once; the controller's load of slot 0 comes before either
    // notification is delivered.
    click (slot (1));
    EXPECT_EQ (lit(), "0 1");
    manager().loadPreset (slotName (0));
    drainMessages();
    EXPECT_EQ (lit(), "0");
    EXPECT_EQ (bar().getLitSlot(), 0);

    // A mapped controller through the audio callback.
    manager().midiManager.mapping.setCCForCommandId (101, 30);
    processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 30, 127), 0);
    processor->processBlock (audio, midi);
    drainMessages();
    EXPECT_EQ (lit(), "1");

    // A load without a slot lights none.
    manager().savePreset ("Loose");
    drainMessages();
    EXPECT_EQ (lit(), "");
}

TEST (PresetSlot, ThePulseFollowsTheQuarterNoteAndTheFlashFades)
{
    Playhead playhead;
    PresetButton b (playhead);
    b.setButtonText ("1");

    b.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (b.isTicking());

    const auto mid = Colours::activePresetButton.interpolatedWith (Colours::fastPresetsBlinking, 0.5f);

    struct Case
    {
        double position;
        juce::Colour colour;
    };

    for (const auto& c : { Case { 0.0, Colours::activePresetButton }, Case { 0.5, Colours::fastPresetsBlinking },
                           Case { 1.0 / 6.0, mid }, Case { 5.0 / 6.0, mid } })
    {
        playhead.quarterPosition = c.position;
        b.tick();
        EXPECT_TRUE (sameColour (b.getPulseColour(), c.colour)) << c.position << ": " << b.getPulseColour().toDisplayString (true);
    }

    // Unlit: the timer stops and the pulse rests on the light blue.
    b.setToggleState (false, juce::dontSendNotification);
    EXPECT_FALSE (b.isTicking());
    EXPECT_EQ (b.getPulseColour(), Colours::fastPresetsBlinking);

    // A flash starts white and is gone after 50 ticks; then the unlit slot's timer stops.
    b.flash();
    EXPECT_TRUE (b.isTicking());
    b.tick();
    EXPECT_EQ (b.getFlashColour(), Colours::whiteText);

    for (int i = 0; i < 50; ++i)
        b.tick();

    EXPECT_EQ (b.getFlashColour().getAlpha(), 0);
    b.tick(); // the tick that finds it faded stops the timer
    EXPECT_FALSE (b.isTicking());
}

TEST (PresetSlot, FillsByState)
{
    Playhead playhead;
    PresetButton b (playhead);
    b.setSize (40, 40);

    struct Case
    {
        const char* name;
        const char* text;
        bool lit;
        juce::Button::ButtonState state;
        juce::Colour fill;
    };

    const Case cases[] = {
        { "empty", "+", false, juce::Button::buttonNormal, Colours::controlBackground },
        { "assigned", "3", false, juce::Button::buttonOver, Colours::availablePresetButton },
        { "lit", "3", true, juce::Button::buttonNormal, Colours::activePresetButton },
        { "held", "+", false, juce::Button::buttonDown, Colours::activePresetButton },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        b.setButtonText (c.text);
        b.setToggleState (c.lit, juce::dontSendNotification);
        b.setState (c.state);

        if (c.lit)
            b.tick(); // the pulse at a quarter-note boundary (the transport stands)

        const auto image = snapshot (b);

        // Top middle: inside the rounded corners, above the text.
        EXPECT_TRUE (pixelIs (image, 20, 2, c.fill));
        EXPECT_EQ (pixel (image, 0, 0).getAlpha(), 0) << "rounded corner";
    }
}

TEST (PresetSlot, ACancelledPressNeverClicksEvenAfterADrag)
{
    Playhead playhead;
    PresetButton b (playhead);
    // As large as the screen: a drag tests the pointer's real place on the screen.
    Window window (b, { 0, 0, 1024, 768 });
    Mouse mouse (b);
    int clicks = 0;
    b.onClick = [&clicks] { ++clicks; };

    for (bool cancelled : { false, true })
    {
        SCOPED_TRACE (cancelled ? "cancelled by a long press" : "a plain press");
        clicks = 0;
        mouse.move ({ 20, 20 });
        mouse.press ({ 20, 20 });

        // What the bar does when the press has lasted its second.
        if (cancelled)
            b.cancelPress();

        mouse.drag ({ 21, 20 });
        mouse.release ({ 21, 20 });
        EXPECT_EQ (clicks, cancelled ? 0 : 1);
    }
}
