#include "StandaloneSession.h"
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace ze::x11
{
unsigned long windowOfProcess (long pid);
bool windowBounds (unsigned long window, int& x, int& y, int& width, int& height);
std::vector<std::uint32_t> screenPixels (int x, int y, int width, int height);
} // namespace ze::x11

namespace ze
{
namespace
{
    /** The process's environment with these variables replaced. */
    std::vector<std::string> environmentWith (const juce::StringPairArray& replaced)
    {
        std::vector<std::string> result;

        for (auto** e = environ; *e != nullptr; ++e)
        {
            const juce::String entry (*e);

            if (! replaced.containsKey (entry.upToFirstOccurrenceOf ("=", false, false)))
                result.push_back (*e);
        }

        for (auto& key : replaced.getAllKeys())
            result.push_back ((key + "=" + replaced[key]).toStdString());

        return result;
    }

    /** The image of the screen's pixels in the area. */
    juce::Image grab (juce::Rectangle<int> area)
    {
        const auto pixels = x11::screenPixels (area.getX(), area.getY(), area.getWidth(), area.getHeight());

        if (area.isEmpty() || pixels.size() != (size_t) (area.getWidth() * area.getHeight()))
            return {};

        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour (pixels[(size_t) (y * area.getWidth() + x)]));

        return image;
    }
} // namespace

StandaloneSession::StandaloneSession()
    // A folder of its own under the test's temporary home: nothing of this process's plug-in
    // instances (they write presets and scales files too) reaches it.
    : homeFolder (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("standalone-home", {}, false))
{
    homeFolder.createDirectory();
}

StandaloneSession::~StandaloneSession()
{
    if (pid > 0)
    {
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }
}

bool StandaloneSession::start (juce::Point<int> editorSize)
{
    // The pointer starts off the middle of the screen, where the window will open.
    if (! xdotool ({ "mousemove", "0", "0" }))
        return false;

    pointer = {};

    juce::StringPairArray overrides;
    overrides.set ("HOME", homeFolder.getFullPathName());
    overrides.set ("XDG_CONFIG_HOME", homeFolder.getChildFile (".config").getFullPathName());
    overrides.set ("XDG_DATA_HOME", homeFolder.getChildFile (".local/share").getFullPathName());
    overrides.set ("XDG_CACHE_HOME", homeFolder.getChildFile (".cache").getFullPathName());

    auto environment = environmentWith (overrides);
    std::vector<char*> envp;

    for (auto& e : environment)
        envp.push_back (e.data());

    envp.push_back (nullptr);

    std::string program = ZARVEL_STANDALONE;
    std::string logFile = homeFolder.getChildFile ("standalone.log").getFullPathName().toStdString();
    char* argv[] = { program.data(), nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);
    const bool spawned = posix_spawn (&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy (&actions);

    if (! spawned)
    {
        pid = -1;
        return false;
    }

    // The window, at the editor's size plus a frame whose sides are alike: the title bar adds to
    // the top only.
    return waitFor ([&] {
        window = x11::windowOfProcess (pid);
        const auto bounds = windowOnScreen();

        if (window == 0 || bounds.getWidth() <= editorSize.x || bounds.getHeight() <= editorSize.y)
            return false;

        const int side = (bounds.getWidth() - editorSize.x) / 2;
        frame = juce::BorderSize<int> (bounds.getHeight() - editorSize.y - side, side, side, side);
        return true;
    },
                    30000); // a sanitizer build on a loaded machine starts slowly
}

juce::Rectangle<int> StandaloneSession::windowOnScreen() const
{
    int x = 0, y = 0, w = 0, h = 0;

    if (window == 0 || ! x11::windowBounds (window, x, y, w, h))
        return {};

    return { x, y, w, h };
}

juce::Rectangle<int> StandaloneSession::editorOnScreen() const
{
    return frame.subtractedFrom (windowOnScreen());
}

juce::Image StandaloneSession::screenshot() const
{
    return grab (editorOnScreen());
}

bool StandaloneSession::waitFor (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        if (done())
            return true;

        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (20);
    }
}

bool StandaloneSession::waitForScreen (const std::function<bool (const juce::Image&)>& done, juce::Image* last, int timeoutMs) const
{
    juce::Image image;
    const bool ok = waitFor ([&] {
        image = screenshot();
        return image.isValid() && done (image);
    },
                             timeoutMs);

    if (last != nullptr)
        *last = image;

    return ok;
}

bool StandaloneSession::settle() const
{
    // The window unchanged over two looks a moment apart: the program is done with what came before.
    juce::Image previous;
    return waitFor ([&] {
        auto now = screenshot();
        const bool same = previous.isValid() && now.isValid() && now.getBounds() == previous.getBounds()
            && [&] {
                   const juce::Image::BitmapData a (now, juce::Image::BitmapData::readOnly), b (previous, juce::Image::BitmapData::readOnly);

                   for (int y = 0; y < a.height; ++y)
                       if (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (a.width * a.pixelStride)) != 0)
                           return false;

                   return true;
               }();
        previous = now;

        if (! same)
            juce::Thread::sleep (40);

        return same;
    },
                    5000);
}

bool StandaloneSession::xdotool (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);

    return process.start (command, 0) && process.waitForProcessToFinish (10000) && process.getExitCode() == 0;
}

bool StandaloneSession::focus()
{
    // No window manager runs here: the keyboard goes where the input focus is put, or under the
    // pointer while the focus follows it. The pointer rests on the top strip, where nothing reacts.
    const auto s = toScreen ({ editorOnScreen().getWidth() / 2, 1 });
    return xdotool (moveTo (s))
        && xdotool ({ "windowfocus", "--sync", juce::String (window) });
}

juce::StringArray StandaloneSession::moveTo (juce::Point<int> screenPoint)
{
    // xdotool's --sync waits until the pointer has moved: never, when it is there already.
    const bool there = screenPoint == pointer;
    pointer = screenPoint;

    if (there)
        return { "mousemove", juce::String (screenPoint.x), juce::String (screenPoint.y) };

    return { "mousemove", "--sync", juce::String (screenPoint.x), juce::String (screenPoint.y) };
}

// Each gesture waits for a still window first; the pointer stays where the gesture left it.
bool StandaloneSession::click (juce::Point<int> p)
{
    settle();
    auto arguments = moveTo (toScreen (p));
    arguments.addArray ({ "sleep", "0.1", "mousedown", "1", "sleep", "0.05", "mouseup", "1" });
    return xdotool (arguments);
}

bool StandaloneSession::hover (juce::Point<int> p)
{
    settle();
    auto arguments = moveTo (toScreen (p));
    arguments.addArray ({ "sleep", "0.2" });

    if (! xdotool (arguments))
        return false;

    settle();
    return xdotool (moveTo ({}));
}

bool StandaloneSession::doubleClick (juce::Point<int> p)
{
    settle();
    auto arguments = moveTo (toScreen (p));
    arguments.addArray ({ "click", "--repeat", "2", "--delay", "60", "1" });
    return xdotool (arguments);
}

bool StandaloneSession::drag (juce::Point<int> from, juce::Point<int> to)
{
    settle();
    const auto a = toScreen (from), b = toScreen (to);
    auto arguments = moveTo (a);
    arguments.addArray ({ "sleep", "0.1", "mousedown", "1" });
    constexpr int steps = 12;

    // Small moves with pauses, as a hand makes them: JUCE's drag and drop follows the pointer
    // on a timer as well as by the events.
    for (int i = 1; i <= steps; ++i)
    {
        arguments.add ("sleep");
        arguments.add ("0.03");
        arguments.addArray (moveTo (a + (b - a) * i / steps));
    }

    arguments.addArray ({ "sleep", "0.2", "mouseup", "1" });
    return xdotool (arguments);
}

bool StandaloneSession::type (const juce::String& text)
{
    settle();
    return focus() && xdotool ({ "type", "--delay", "40", text });
}

bool StandaloneSession::key (const juce::String& keys)
{
    settle();
    return focus() && xdotool ({ "key", "--delay", "40", keys });
}

bool StandaloneSession::closeWindowAndWait()
{
    // JUCE's own title bar: the close button is the rightmost, 1.2 title bars wide.
    const auto w = windowOnScreen();
    const int titleBar = frame.getTop() - frame.getBottom();
    const juce::Point<int> button { w.getRight() - frame.getRight() - titleBar * 6 / 10, w.getY() + frame.getBottom() + titleBar / 2 };

    auto arguments = moveTo (button);
    arguments.addArray ({ "click", "1" });

    if (! xdotool (arguments))
        return false;

    int status = 0;
    const bool ended = waitFor ([&] { return waitpid (pid, &status, WNOHANG) == pid; }, 20000);

    if (ended)
        pid = -1;

    return ended && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

juce::MemoryBlock StandaloneSession::savedState() const
{
    juce::MemoryBlock data;

    if (auto xml = juce::XmlDocument::parse (settingsFile()))
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == "filterState")
                data.fromBase64Encoding (value->getStringAttribute ("val"));

    return data;
}
} // namespace ze
