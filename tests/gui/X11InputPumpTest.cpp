// A real click that Xlib read off JUCE's connection before JUCE looked (as the tooltip's pointer
// queries do) acts with the pointer held still: nothing else comes along to deliver it.
#include "EditorFixture.h"
#include <iostream>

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

TEST_F (HeldInput, AClickReadIntoXlibsQueueActsWithThePointerStill)
{
    auto& e = open();
    auto& toggle = *e.fastPresetsToggle;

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

        // Nothing else comes to deliver it: without the pump it waits for good. How soon it acts
        // (two ticks of the pump on a quiet machine) is printed, not asserted: a loaded machine
        // delays any timer.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        ASSERT_TRUE (pumpUntil ([&] { return toggle.getToggleState() != wasOn; }, 5000)) << "the click waited for another event";
        std::cout << "the click acted after " << juce::Time::getMillisecondCounterHiRes() - start << " ms\n";
    }
}
} // namespace
