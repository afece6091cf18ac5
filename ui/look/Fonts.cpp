/*
 * Builds the catalogue's four fonts from typefaces compiled into the program and hands out sized
 * copies of them. The catalogue comes from Artwork, so the first call may build it or wait for it.
 * extrabold, bold, semibold and book each copy one catalogue font and set its height and extra
 * kerning on the copy.
 */
#include "Fonts.h"
#include "Artwork.h"
#include "ZarvelBinaryData.h"

namespace zarvel
{

namespace
{
    juce::Font load (const char* data, int size)
    {
        return juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size));
    }

    juce::Font sized (const juce::Font& font, float height, float kerning)
    {
        // withHeight returns a copy, so the kerning set next changes only the copy, never the
        // catalogue font.
        auto copy = font.withHeight (height);
        copy.setExtraKerningFactor (kerning);
        return copy;
    }
} // namespace

// bookFont is loaded from the same semibold data as semiboldFont.
Fonts::Fonts()
    : extraboldFont (load (BinaryData::OpenSansExtraBold_ttf, BinaryData::OpenSansExtraBold_ttfSize)),
      boldFont (load (BinaryData::OpenSansBold_ttf, BinaryData::OpenSansBold_ttfSize)),
      semiboldFont (load (BinaryData::OpenSansSemibold_ttf, BinaryData::OpenSansSemibold_ttfSize)),
      bookFont (load (BinaryData::OpenSansSemibold_ttf, BinaryData::OpenSansSemibold_ttfSize))
{
}

const Fonts& Fonts::fonts() { return Artwork::fonts(); }

juce::Font Fonts::extrabold (float height, float kerning) { return sized (fonts().extraboldFont, height, kerning); }
juce::Font Fonts::bold (float height, float kerning) { return sized (fonts().boldFont, height, kerning); }
juce::Font Fonts::semibold (float height, float kerning) { return sized (fonts().semiboldFont, height, kerning); }
juce::Font Fonts::book (float height, float kerning) { return sized (fonts().bookFont, height, kerning); }

} // namespace zarvel
