// A real click that Xlib read off JUCE's connection before JUCE looked (as the tooltip's pointer
// queries do) acts with the pointer held still: nothing else comes along to deliver it.
#include "EditorFixture.h"
#include "X11InputPump.h"

namespace zt::x11
{
bool movePointer (int x, int y);
bool clickHere();
int queryPointerOnJuceConnection();
} // namespace zt::x11

using namespace zt;

namespace
{
struct HeldInput : EditorFixture
{
};

TEST_F (HeldInput, AClickReadIntoXlibsQueueActsWithinTwoTicksWithThePointerStill)
{
    auto& e = open();
    auto& toggle = *e.fastPresetsToggle;

    // Events read into the queue wait one tick to be seen and one more before the pump runs
    // JUCE's handler; the rest is room for a busy machine.
    constexpr double boundMs = 2 * zarvel::X11InputPump::tickMs + 30;

    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE (round);

        // The pointer comes to rest on the toggle (the fast-preset bar moves it) and the window
        // is done with the visit: nothing is left to read.
        settle();
        const auto at = toggle.getScreenBounds().getCentre();
        ASSERT_TRUE (x11::movePointer (at.x, at.y));
        pump (250);

        const bool wasOn = toggle.getToggleState();
        ASSERT_TRUE (x11::clickHere());
        ASSERT_GE (x11::queryPointerOnJuceConnection(), 2) << "the press and the release are in Xlib's queue";

        const auto start = juce::Time::getMillisecondCounterHiRes();
        ASSERT_TRUE (pumpUntil ([&] { return toggle.getToggleState() != wasOn; }, 1000)) << "the click waited for another event";
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_LE (elapsed, boundMs);
    }
}
} // namespace
