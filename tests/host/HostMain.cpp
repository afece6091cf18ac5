#include "TemporaryHome.h"

namespace zh
{
void ignoreX11Errors();
}

int main (int argc, char** argv)
{
    zh::ignoreX11Errors();
    return zt::runAllTestsInTemporaryHome (argc, argv, "zarvel-host-tests");
}
