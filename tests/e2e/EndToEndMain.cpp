#include "TemporaryHome.h"

namespace ze::x11
{
void ignoreErrors();
}

int main (int argc, char** argv)
{
    ze::x11::ignoreErrors();
    return zt::runAllTestsInTemporaryHome (argc, argv, "zarvel-e2e-tests");
}
