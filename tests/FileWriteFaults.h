#pragma once

#include <juce_core/juce_core.h>
#include <csignal>
#include <sys/resource.h>

namespace zt
{
/** While it lives, a file cannot grow past a few bytes: writes beyond the limit fall short and
        then fail, as on a full disk. Works for root too, where folder permissions do not. */
struct ScopedFileSizeLimit
{
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN); // the write fails instead of ending the process

        auto limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

/** The names of the files in a folder, sorted; hidden ones (the lock files that programs sharing
    the folder take) left out. */
inline juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
        names.add (f.getFileName());

    names.sort (false);
    return names;
}
}
