/*
 * Entry point of the host tests: two setup calls first, then the test run, whose result is the
 * exit code.
 */
#include "TemporaryHome.h"

namespace zh
{
void ignoreX11Errors();
}

namespace zt
{
void provideDesktopSettings();
}

int main (int argc, char** argv)
{
    zh::ignoreX11Errors();
    zt::provideDesktopSettings();
    return zt::runAllTestsInTemporaryHome (argc, argv, "zarvel-host-tests");
}
