/*
 * Sets up X error handling and desktop settings, then runs the tests in a temporary home.
 */
#include "TemporaryHome.h"

namespace zt
{
void provideDesktopSettings();

namespace x11
{
    void ignoreErrors();
}
} // namespace zt

int main (int argc, char** argv)
{
    zt::x11::ignoreErrors();
    zt::provideDesktopSettings();
    return zt::runAllTestsInTemporaryHome (argc, argv, "zarvel-gui-tests");
}
