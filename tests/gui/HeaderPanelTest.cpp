// The header's own actions through a real window: Undo and Ctrl+Z, Panic on the next block, the
// keyboard-mode toggle both ways, collapse, and the tempo display.
#include "EditorFixture.h"

using namespace zt;

namespace
{
struct Header : EditorFixture
{
    HeaderPanel& header() { return *editor->headerPanel; }

    /** One undoable edit: riff 0 drops to 8 steps. */
    void edit()
    {
        auto& undo = manager().undoManager;
        undo.startUndoableAction();
        riff (0).setStepsCount (8);
        undo.endUndoableAction();
        drainMessages();
    }

    /** The note-offs and all-notes-off one block sends to the host. */
    int panicMessagesInNextBlock()
    {
        juce::AudioBuffer<float> audio (2, 256);
        juce::MidiBuffer midi;
        processor->processBlock (audio, midi);
        int n = 0;

        for (const auto m : midi)
            n += m.getMessage().isAllNotesOff() ? 1 : 0;

        return n;
    }
};
} // namespace

TEST_F (Header, UndoButtonAndCtrlZRestoreAnEdit)
{
    open();

    for (bool byKey : { false, true })
    {
        SCOPED_TRACE (byKey ? "Ctrl+Z" : "Undo button");
        edit();
        ASSERT_EQ (riff (0).getStepsCount(), 8);
        ASSERT_EQ (undoSteps(), 1);

        if (byKey)
            ASSERT_TRUE (pressRealKey (*editor, juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
        else
            click (*header().undoButton);

        drainMessages();
        EXPECT_EQ (riff (0).getStepsCount(), 16);
        EXPECT_EQ (undoSteps(), 0);
    }

    // Nothing left to undo: nothing changes.
    riff (0).setStepsCount (12);
    click (*header().undoButton);
    drainMessages();
    EXPECT_EQ (riff (0).getStepsCount(), 12);
}

TEST_F (Header, PanicActsOnTheNextBlockOnce)
{
    processor->prepareToPlay (48000.0, 256);
    open();

    click (*header().panicButton);
    click (*header().panicButton);
    EXPECT_TRUE (manager().midiManager.panicRequested.load());

    EXPECT_EQ (panicMessagesInNextBlock(), 4); // one per riff, all routed to the host
    EXPECT_FALSE (manager().midiManager.panicRequested.load());
    EXPECT_EQ (panicMessagesInNextBlock(), 0);
}

TEST_F (Header, KeyboardModeToggleBothWaysAndFromAStateLoad)
{
    open();
    auto& button = *header().midiKeyboardModeButton;
    auto& mode = manager().midiManager.midiKeyboardMode;

    for (bool on : { true, false })
    {
        click (button);
        drainMessages();
        EXPECT_EQ (mode.load(), on);
        EXPECT_EQ (button.getToggleState(), on);
    }

    // A state load that switches it on turns the toggle on, and the toggle does not answer back.
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    auto xml = Processor::readStateBlob (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("midiInMode", 1);
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    processor->setStateInformation (blob.getData(), (int) blob.getSize());
    drainMessages();
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (mode.load());
}

TEST_F (Header, CollapseGivesTheSmallWindow)
{
    open();

    for (int i = 0; i < 2; ++i) // the second time at that size already
    {
        click (*header().collapseButton);
        drainMessages();
        EXPECT_EQ (editor->getBounds().getWidth(), 820);
        EXPECT_EQ (editor->getHeight(), 615);
        EXPECT_EQ (manager().editorWidth.load(), 820);
        EXPECT_EQ (manager().editorHeight.load(), 615);
        EXPECT_EQ (editor->headerPanel->getBounds(), juce::Rectangle<int> (0, 6, 820, 54));
        EXPECT_EQ (editor->bottomPanel->getBounds(), juce::Rectangle<int> (0, 552, 820, 63));
    }
}

TEST_F (Header, PaintsARoundedCardOpenAtTheBottomAndTheBadgeBesideTheTempo)
{
    open();
    auto& h = header();
    const int w = h.getWidth(), ht = h.getHeight();
    const auto image = render (w, ht, [&] (juce::Graphics& g) { h.paint (g); });

    // A line of window colour along the top, the card below it down to the bottom edge.
    EXPECT_TRUE (pixelIs (image, w / 2, 0, Colours::editorBackground));
    EXPECT_TRUE (pixelIs (image, w / 2, ht / 2, Colours::controlBackground));
    EXPECT_TRUE (pixelIs (image, w / 2, ht - 1, Colours::controlBackground));

    // What lies behind shows at both sides, along the left edge of the card and in its lower
    // corners, which the clip rounds.
    for (auto [x, y] : { std::pair { 2, ht / 2 }, std::pair { w - 2, ht / 2 }, std::pair { 5, ht / 2 }, std::pair { 6, ht - 1 } })
        EXPECT_EQ ((int) pixel (image, x, y).getAlpha(), 0) << x << ", " << y;

    // The badge stands left of the tempo slider, its centre two and a half of its sides away: a
    // light seal with a metronome cut out of it, through which the card shows.
    const auto slider = h.tempoSlider->getBounds();
    const int side = slider.getHeight() - ht / 5;
    const juce::Rectangle<float> badge ((float) (slider.getX() - 3 * side), (float) (slider.getY() + ht / 10), (float) side, (float) side);
    const auto at = [&] (float x, float y) { return badge.getRelativePoint (x, y).toInt(); };
    const juce::Colour light (0xffdce1e5);

    for (auto p : { at (0.12f, 0.5f), at (0.88f, 0.5f), at (0.5f, 0.1f), at (0.5f, 0.88f) })
        EXPECT_TRUE (pixelIs (image, p.x, p.y, light)) << "rim at " << p.toString();

    for (auto p : { at (0.43f, 0.6f), at (0.5f, 0.33f) })
        EXPECT_TRUE (pixelIs (image, p.x, p.y, Colours::controlBackground)) << "cut out at " << p.toString();
}

TEST_F (Header, TheKeyboardModeIconFillsThePlaceItsToggleGivesIt)
{
    open();
    auto& b = *header().midiKeyboardModeButton;

    for (auto [width, height] : { std::pair { 1024, 768 }, std::pair { 820, 615 } })
    {
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        editor->setSize (width, height);
        drainMessages();

        // The framework fits the image into the toggle less its edge indent (at most 30 % of
        // each side): the keyboard spans that place edge to edge.
        const auto place = b.getImageBounds().toNearestInt();
        const auto image = snapshot (b);
        juce::Rectangle<int> keys;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0x80)
                    keys = keys.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : keys.getUnion ({ x, y, 1, 1 });

        EXPECT_GE (keys.getWidth(), place.getWidth() - 1) << keys.toString() << " in " << place.toString();
        EXPECT_GE (keys.getHeight(), place.getHeight() - 2) << keys.toString() << " in " << place.toString();
        EXPECT_TRUE (place.expanded (1).contains (keys));
        EXPECT_EQ (dominantOpaqueColour (image, keys), juce::Colour (0xff545d67));
    }
}

TEST_F (Header, TempoDisplayFollowsTheTransport)
{
    open();
    auto& label = *header().tempoLabel;
    EXPECT_EQ (label.getButtonText(), "120");

    struct Case
    {
        double bpm;
        const char* text;
        double slider;
    };

    for (auto c : { Case { 120.5, "120.50", 120.5 }, Case { 119.995, "120", 119.995 }, Case { 133.3333, "133.33", 133.3333 },
                    Case { 1200.0, "999", 999.0 }, Case { 60.0, "60", 60.0 } })
    {
        processor->playhead.bpm = c.bpm;
        EXPECT_TRUE (pumpUntil ([&] { return label.getButtonText() == c.text; }, 1000)) << c.bpm << " shows " << label.getButtonText();
        EXPECT_DOUBLE_EQ (header().tempoSlider->getValue(), c.slider);
    }

    // The display only shows: clicks on it do nothing.
    click (label);
    settle();
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::none);
}
