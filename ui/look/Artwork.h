#pragma once

#include "Fonts.h"
#include "Images.h"
#include <condition_variable>
#include <memory>
#include <mutex>

namespace zarvel
{

/**
    Holds the editor's fonts and pictures, built once and shared by every editor while JUCE runs
    (it goes with JUCE's shutdown, before the library can be unloaded). prepare(), called when the
    plug-in is made, builds them on a thread of its own so that they are ready before a window
    opens: the pictures, then the typefaces (while the message thread is held, as JUCE's font
    list is the message thread's) and their glyphs. An editor asking meanwhile waits only for what
    that thread is building and builds what it has not begun itself: its first paint is always
    whole.
*/
class Artwork : public juce::DeletedAtShutdown,
                private juce::Thread
{
public:
    /** Starts building what is not built yet on the thread. Any thread, once or many times. */
    static void prepare();

    /** The catalogues, built on the calling thread if nobody has begun them. Message thread. */
    static const Fonts& fonts();
    static const Images& images();

    /** Both catalogues built and the glyphs loaded. */
    static bool isPrepared();

    Artwork();
    ~Artwork() override;

    JUCE_DECLARE_SINGLETON (Artwork, false)

private:
    enum class State
    {
        none,
        building,
        built
    };

    void run() override;
    void buildImages();
    void buildFonts();

    std::mutex lock;
    std::condition_variable done;
    State imagesState = State::none, fontsState = State::none;
    std::unique_ptr<Images> imageCatalogue;
    std::unique_ptr<Fonts> fontCatalogue;

    JUCE_DECLARE_NON_COPYABLE (Artwork)
};

} // namespace zarvel
