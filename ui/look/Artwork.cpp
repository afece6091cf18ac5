#include "Artwork.h"

namespace zarvel
{

JUCE_IMPLEMENT_SINGLETON (Artwork)

Artwork::Artwork()
    : juce::Thread ("Zarvel artwork")
{
}

Artwork::~Artwork()
{
    stopThread (-1);
    clearSingletonInstance();
}

void Artwork::prepare()
{
    auto& artwork = *getInstance();
    const std::lock_guard<std::mutex> held (artwork.lock);

    if ((artwork.imagesState == State::none || artwork.fontsState == State::none) && ! artwork.isThreadRunning())
        artwork.startThread (juce::Thread::Priority::low);
}

bool Artwork::isPrepared()
{
    auto& artwork = *getInstance();
    const std::lock_guard<std::mutex> held (artwork.lock);
    return artwork.imagesState == State::built && artwork.fontsState == State::built;
}

const Images& Artwork::images()
{
    auto& artwork = *getInstance();
    std::unique_lock<std::mutex> held (artwork.lock);

    if (artwork.imagesState == State::none)
    {
        artwork.imagesState = State::building;
        held.unlock();
        std::unique_ptr<Images> built (new Images());
        held.lock();
        artwork.imageCatalogue = std::move (built);
        artwork.imagesState = State::built;
        artwork.done.notify_all();
    }

    artwork.done.wait (held, [&] { return artwork.imagesState == State::built; });
    return *artwork.imageCatalogue;
}

const Fonts& Artwork::fonts()
{
    auto& artwork = *getInstance();
    std::unique_lock<std::mutex> held (artwork.lock);

    // Not begun: built here, the glyphs loaded as text needs them.
    if (artwork.fontsState == State::none)
    {
        artwork.fontCatalogue.reset (new Fonts());
        artwork.fontsState = State::built;
        artwork.done.notify_all();
    }

    artwork.done.wait (held, [&] { return artwork.fontsState == State::built; });
    return *artwork.fontCatalogue;
}

void Artwork::run()
{
    buildImages();
    buildFonts();
}

void Artwork::buildImages()
{
    {
        const std::lock_guard<std::mutex> held (lock);

        if (imagesState != State::none)
            return;

        imagesState = State::building;
    }

    // Drawables are components, but never on the screen: JUCE lets any thread make them.
    std::unique_ptr<Images> built (new Images());

    const std::lock_guard<std::mutex> held (lock);
    imageCatalogue = std::move (built);
    imagesState = State::built;
    done.notify_all();
}

void Artwork::buildFonts()
{
    {
        const std::lock_guard<std::mutex> held (lock);

        if (fontsState != State::none)
            return;
    }

    {
        // JUCE's list of typefaces and FreeType's library are the message thread's: the
        // typefaces are made while it is held. An editor asking for them meanwhile cannot: the
        // message thread is held.
        const juce::MessageManagerLock messageThread (this);

        if (! messageThread.lockWasGained())
            return;

        const std::lock_guard<std::mutex> held (lock);

        if (fontsState != State::none)
            return;

        fontCatalogue.reset (new Fonts());
        fontsState = State::building;
    }

    // Each face is this thread's alone until the state says built. A glyph's first use reads
    // the font's kerning against every other character: done here for the printable ones.
    juce::String printable;

    for (juce::juce_wchar c = 32; c < 127; ++c)
        printable += juce::String::charToString (c);

    for (const auto* font : { &fontCatalogue->extraboldFont, &fontCatalogue->boldFont, &fontCatalogue->semiboldFont, &fontCatalogue->bookFont })
        font->getStringWidthFloat (printable);

    const std::lock_guard<std::mutex> held (lock);
    fontsState = State::built;
    done.notify_all();
}

} // namespace zarvel
