#include "TemporaryHome.h"

int main (int argc, char** argv)
{
    return zt::runAllTestsInTemporaryHome (argc, argv, "zarvel-host-tests");
}
