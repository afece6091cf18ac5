#include "TemporaryHome.h"

namespace zt::x11
{
void ignoreErrors();
}

int main (int argc, char** argv)
{
    zt::x11::ignoreErrors();
    return zt::runAllTestsInTemporaryHome (argc, argv, "zarvel-gui-tests");
}
