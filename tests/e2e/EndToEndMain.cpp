/*
 * Calls the X11 and desktop-settings setup, then runs the tests under a temporary home.
 */
#include "TemporaryHome.h"

namespace ze::x11
{
void ignoreErrors();
}

namespace zt
{
void provideDesktopSettings();
}

int main (int argc, char** argv)
{
    ze::x11::ignoreErrors();
    zt::provideDesktopSettings();
    return zt::runAllTestsInTemporaryHome (argc, argv, "zarvel-e2e-tests");
}
