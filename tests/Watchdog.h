#pragma once

#include <juce_core/juce_core.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace zt
{
/** Ends the test program with a failure when the scope it guards is not left in time: for code
    that may wait for ever (opening a FIFO) or never end (reading /dev/zero), where no assertion
    would ever come and the run would stall until CTest's time-out. */
class Watchdog
{
public:
    Watchdog (double seconds, std::string whatIn)
        : what (std::move (whatIn)),
          thread ([this, seconds] {
              if (! left.wait ((int) (seconds * 1000.0)))
              {
                  std::fprintf (stderr, "Failure: %s did not end within %g s\n", what.c_str(), seconds);
                  std::fflush (stderr);
                  std::_Exit (1);
              }
          })
    {}

    ~Watchdog()
    {
        left.signal();
        thread.join();
    }

private:
    const std::string what;
    juce::WaitableEvent left;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (Watchdog)
};
} // namespace zt
