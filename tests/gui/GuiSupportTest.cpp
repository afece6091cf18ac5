// The helpers the editor's tests build on: if these fail, every window test below them is moot.
#include "GuiSupport.h"
#include <atomic>
#include <pthread.h>

namespace
{
// Logs each mouse and key event as a line of text, so one string comparison checks order,
// positions and modifiers.
struct Probe : juce::Component
{
    // Wanting focus makes zt::key give the probe the focus before it hands over the key.
    Probe() { setWantsKeyboardFocus (true); }

    void mouseDown (const juce::MouseEvent& e) override { log.add ("down " + e.getPosition().toString() + (e.mods.isShiftDown() ? " shift" : "")); }
    void mouseDrag (const juce::MouseEvent& e) override { log.add ("drag " + e.getPosition().toString()); }
    void mouseUp (const juce::MouseEvent& e) override { log.add ("up " + e.getPosition().toString()); }
    void mouseDoubleClick (const juce::MouseEvent&) override { log.add ("double"); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& w) override { log.add ("wheel " + juce::String (w.deltaY)); }
    bool keyPressed (const juce::KeyPress& k) override
    {
        log.add ("key " + k.getTextDescription());
        // Returning true marks the key as used, which zt::key reports back.
        return true;
    }

    juce::StringArray log;
};

struct Host : juce::Component
{
    Host()
    {
        addAndMakeVisible (probe);
        addAndMakeVisible (button);
        // A command shortcut, which sendRealKey types as Control_L on X.
        button.addShortcut (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
        button.onClick = [this] { ++clicks; };
    }

    void resized() override
    {
        probe.setBounds (10, 10, 100, 50);
        button.setBounds (10, 70, 100, 30);
    }

    Probe probe;
    juce::TextButton button { "button" };
    int clicks = 0;
};
} // namespace

TEST (GuiSupport, MouseEventsThroughThePeerReachTheComponentUnderThePointer)
{
    Host host;
    zt::Window window (host, { 100, 100, 200, 120 });
    zt::Mouse mouse (host.probe);

    // Positions are in the probe's own coordinates: two steps from (5, 5) to (25, 5) give drags at
    // (15, 5) and (25, 5); only mouseDown logs shift.
    mouse.dragAndRelease ({ 5, 5 }, { 25, 5 }, 2, juce::ModifierKeys::shiftModifier);
    mouse.click ({ 70, 30 });
    // The second click at the same place comes soon enough to add "double" after its up.
    mouse.click ({ 70, 30 });
    mouse.wheel ({ 70, 30 }, 0.25f);

    EXPECT_EQ (host.probe.log.joinIntoString (", "),
               "down 5, 5 shift, drag 15, 5, drag 25, 5, up 25, 5, down 70, 30, up 70, 30, down 70, 30, up 70, 30, double, wheel 0.25");

    // The button is 100 by 30, so (50, 15) is its centre.
    zt::Mouse (host.button).click ({ 50, 15 });
    EXPECT_EQ (host.clicks, 1);

    // Released outside the button: no click.
    zt::Mouse (host.button).dragAndRelease ({ 50, 15 }, { 150, 15 });
    EXPECT_EQ (host.clicks, 1);
}

TEST (GuiSupport, KeysReachTheFocusedComponentAndRealKeysReachButtonShortcuts)
{
    Host host;
    zt::Window window (host, { 100, 100, 200, 120 });

    // The text description names the modifier and the character: "shift + A".
    EXPECT_TRUE (zt::key (host.probe, juce::KeyPress ('a', juce::ModifierKeys::shiftModifier, 'A')));
    EXPECT_EQ (host.probe.log.joinIntoString (", "), "key shift + A");

    // The shortcut reads the key state the window system keeps, so only a real key reaches it;
    // delivery is asynchronous, hence the pump until the click counts.
    ASSERT_TRUE (zt::pressRealKey (host, juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE (zt::pumpUntil ([&] { return host.clicks == 1; }, 1000));
}

TEST (GuiSupport, DrawingHelpersSeeFillsAndTheGlyphsAskedFor)
{
    // A 20 by 10 image whose left half only is red.
    auto image = zt::render (20, 10, [] (juce::Graphics& g) {
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, 10, 10);
    });
    EXPECT_TRUE (zt::pixelIs (image, 2, 2, juce::Colours::red));
    EXPECT_TRUE (zt::pixelIs (image, 15, 2, juce::Colours::transparentBlack));
    EXPECT_EQ (zt::dominantOpaqueColour (image, image.getBounds()), juce::Colours::red);

    auto glyphs = zt::recordGlyphs (100, 40, [] (juce::Graphics& g) {
        g.setColour (juce::Colours::blue);
        g.setFont (20.0f);
        g.drawText ("ab", 30, 0, 70, 40, juce::Justification::centredLeft);
    });
    ASSERT_EQ (glyphs.size(), 2u);
    EXPECT_EQ (zt::textColour (glyphs), juce::Colours::blue);
    EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 20.0f);
    // Centred-left text starts at the left edge of its area, x = 30.
    EXPECT_NEAR (glyphs[0].position.x, 30.0f, 0.5f);
}

// JUCE learns the desktop's scale and theme from the display the test process serves them on,
// never from a program it starts: a process forked while another thread holds the sanitizer's
// allocator lock hangs before it can start the program, and outlives the test.
TEST (GuiSupport, TheDesktopStartsNoProgram)
{
    static std::atomic<int> forks { 0 };
    // The prepare handler counts each later fork in the process; the statics register it only
    // once, however often the test runs.
    static const bool counting = pthread_atfork ([] { ++forks; }, nullptr, nullptr) == 0;
    ASSERT_TRUE (counting);
    const auto before = forks.load();

    // getDisplays returns a const reference; refresh reads the desktop settings again, which must
    // start no program.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    displays.refresh();

    EXPECT_EQ (forks.load(), before);
    ASSERT_NE (displays.getPrimaryDisplay(), nullptr);
    EXPECT_EQ (displays.getPrimaryDisplay()->scale, 1.0);
    EXPECT_FALSE (juce::Desktop::getInstance().isDarkModeActive());
}
