#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarvel
{

/**
    The editor's typefaces, one family in three weights compiled into the program, built once
    and shared by every editor of the process. Message thread only.
*/
class Fonts
{
public:
    /** The catalogue, from Artwork (built once, or waited for while another thread builds it). */
    static const Fonts& fonts();

    /** A copy of a catalogue font at this height with this extra kerning factor. */
    static juce::Font extrabold (float height, float kerning);
    static juce::Font bold (float height, float kerning);
    static juce::Font semibold (float height, float kerning);
    static juce::Font book (float height, float kerning);

    juce::Font extraboldFont, boldFont, semiboldFont, bookFont;

private:
    friend class Artwork;
    Fonts();
    JUCE_DECLARE_NON_COPYABLE (Fonts)
};

} // namespace zarvel
