#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

namespace zt
{
/** What was written to file descriptor 2 while the code ran: by C's stdio, by C++'s streams and by
    libraries that write to the descriptor directly alike. */
inline std::string captureStderr (const std::function<void()>& code)
{
    std::fflush (stderr);
    auto* file = std::tmpfile();
    const int saved = dup (2);

    if (file == nullptr || saved < 0 || dup2 (fileno (file), 2) < 0)
    {
        code();
        return "(stderr could not be captured)";
    }

    code();
    std::fflush (stderr);
    dup2 (saved, 2);
    close (saved);

    std::string text;
    std::rewind (file);

    for (int c; (c = std::fgetc (file)) != EOF;)
        text += (char) c;

    std::fclose (file);
    return text;
}

/** How often `part` occurs in the text. */
inline int occurrences (const std::string& text, const std::string& part)
{
    int count = 0;

    for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + part.size()))
        ++count;

    return count;
}
} // namespace zt
