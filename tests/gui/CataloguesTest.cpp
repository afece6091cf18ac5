// The image and font catalogues: every member built from the data compiled into the program.
#include "Fonts.h"
#include "GuiSupport.h"
#include "Images.h"
#include "ZarvelBinaryData.h"
#include <unistd.h>

using namespace zarvel;

namespace
{
// One row of the expected catalogue. The name is the key for the embedded SVG resource (name +
// "_svg") and the test's failure label. The member pointer picks the matching field of the
// singleton.
struct ImageEntry
{
    const char* name;
    // Applied as images.*(e.member), so one loop can reach every catalogue member without naming
    // each one.
    std::unique_ptr<juce::Drawable> Images::*member;
    // For an SVG this is checked against the parsed viewBox within 0.001. For a bitmap it is
    // checked exactly against the drawable's bounds.
    float width, height; // the view box, or the pixel size of a bitmap
    // Zero means the expected aspect is width / height. A positive value replaces it: for
    // midiKeyboardModeNormal, 100 / 60 ≈ 1.667 instead of 1.0.
    float shapesAspect = 0.0f; // when the shapes fill a box of another shape than the view box
};

// In the catalogue's order of declaration.
const ImageEntry imageTable[] = {
    { "diceNormal", &Images::diceNormal, 112.3f, 111.1f },
    { "diceDown", &Images::diceDown, 112.3f, 111.1f },
    { "infinityOn", &Images::infinityOn, 87.9f, 39.8f },
    { "infinityOff", &Images::infinityOff, 100.0f, 100.0f },
    { "lockDiceOn", &Images::lockDiceOn, 36.0f, 36.0f },
    { "lockDiceOff", &Images::lockDiceOff, 36.0f, 36.0f },
    { "logo", &Images::logo, 812.0f, 196.0f },
    { "headerBadge", &Images::headerBadge, 42.3f, 40.1f },
    { "eraseNormal", &Images::eraseNormal, 64.0f, 64.0f },
    { "eraseDown", &Images::eraseDown, 64.0f, 64.0f },
    { "comboArrowActive", &Images::comboArrowActive, 16.6f, 10.6f },
    { "comboArrow", &Images::comboArrow, 16.6f, 10.6f },
    { "sliderBoxArrow", &Images::sliderBoxArrow, 16.6f, 10.6f },
    { "decrementNormal", &Images::decrementNormal, 100.0f, 100.0f },
    { "decrementDown", &Images::decrementDown, 100.0f, 100.0f },
    { "incrementNormal", &Images::incrementNormal, 0.543f, 0.689f },
    { "incrementDown", &Images::incrementDown, 0.543f, 0.689f },
    { "presetsNormal", &Images::presetsNormal, 100.0f, 100.0f },
    { "presetsDown", &Images::presetsDown, 100.0f, 100.0f },
    { "settingsNormal", &Images::settingsNormal, 100.0f, 100.0f },
    { "settingsDown", &Images::settingsDown, 100.0f, 100.0f },
    { "closeNormal", &Images::closeNormal, 27.0f, 27.0f },
    { "closeDown", &Images::closeDown, 27.0f, 27.0f },
    { "collapseDown", &Images::collapseDown, 100.0f, 100.0f },
    { "collapseNormal", &Images::collapseNormal, 100.0f, 100.0f },
    { "rootNoteOn", &Images::rootNoteOn, 46.0f, 32.0f },
    { "rootNoteOff", &Images::rootNoteOff, 46.0f, 32.0f },
    { "rangeIncrementNormal", &Images::rangeIncrementNormal, 10.6f, 10.6f },
    { "rangeDecrementNormal", &Images::rangeDecrementNormal, 10.6f, 10.6f },
    { "rangeIncrementDown", &Images::rangeIncrementDown, 10.6f, 10.6f },
    { "rangeDecrementDown", &Images::rangeDecrementDown, 10.6f, 10.6f },
    { "notesIcon", &Images::notesIcon, 80.2f, 52.5f },
    { "fitToScaleNormal", &Images::fitToScaleNormal, 87.5f, 87.5f },
    { "fitToScaleDown", &Images::fitToScaleDown, 87.5f, 87.5f },
    { "fitToScaleOver", &Images::fitToScaleOver, 87.5f, 87.5f },
    { "lockNotesOn", &Images::lockNotesOn, 83.4f, 40.3f },
    { "lockOff", &Images::lockOff, 83.4f, 40.3f },
    { "lockStepsOn", &Images::lockStepsOn, 83.4f, 40.3f },
    { "resetNormal", &Images::resetNormal, 169.0f, 86.0f },
    { "resetDown", &Images::resetDown, 169.0f, 86.0f },
    { "chevronLeft", &Images::chevronLeft, 8.9f, 15.6f },
    { "chevronRight", &Images::chevronRight, 8.9f, 15.6f },
    { "chevronDown", &Images::chevronDown, 15.7f, 8.8f },
    { "arrowUp", &Images::arrowUp, 100.0f, 100.0f },
    { "trashNormal", &Images::trashNormal, 512.0f, 512.0f },
    { "trashDown", &Images::trashDown, 512.0f, 512.0f },
    { "presetRowMarker", &Images::presetRowMarker, 10.6f, 16.6f },
    { "fastPresetsToggleOn", &Images::fastPresetsToggleOn, 40.0f, 40.0f },
    { "fastPresetsToggleOff", &Images::fastPresetsToggleOff, 40.0f, 40.0f },
    { "modePitchOn", &Images::modePitchOn, 30.653f, 30.508f },
    { "modePitchOff", &Images::modePitchOff, 30.653f, 30.508f },
    { "modeDurationOn", &Images::modeDurationOn, 100.0f, 100.0f },
    { "modeDurationOff", &Images::modeDurationOff, 100.0f, 100.0f },
    { "modeVelocityOn", &Images::modeVelocityOn, 60.0f, 60.0f },
    { "modeVelocityOff", &Images::modeVelocityOff, 60.0f, 60.0f },
    { "midiExportDown", &Images::midiExportDown, 100.0f, 100.0f },
    { "midiExportNormal", &Images::midiExportNormal, 100.0f, 100.0f },
    { "motionForwardNormal", &Images::motionForwardNormal, 270.0f, 150.0f },
    { "motionForwardOn", &Images::motionForwardOn, 270.0f, 150.0f },
    { "motionBackwardsNormal", &Images::motionBackwardsNormal, 100.0f, 100.0f },
    { "motionBackwardsOn", &Images::motionBackwardsOn, 100.0f, 100.0f },
    { "motionPingPongNormal", &Images::motionPingPongNormal, 100.0f, 100.0f },
    { "motionPingPongOn", &Images::motionPingPongOn, 100.0f, 100.0f },
    { "modeDensityOff", &Images::modeDensityOff, 100.0f, 100.0f },
    { "modeDensityOn", &Images::modeDensityOn, 100.0f, 100.0f },
    { "sliderBoxIcon", &Images::sliderBoxIcon, 100.0f, 100.0f },
    { "modeGlow", &Images::modeGlow, 315.0f, 300.0f },
    { "greenGlow", &Images::greenGlow, 369.0f, 369.0f },
    { "panelShape", &Images::panelShape, 200.0f, 70.0f },
    // Drawn wide, as the header's toggle leaves room for.
    { "midiKeyboardModeNormal", &Images::midiKeyboardModeNormal, 100.0f, 100.0f, 100.0f / 60.0f },
    { "midiKeyboardModeOn", &Images::midiKeyboardModeOn, 100.0f, 100.0f, 100.0f / 60.0f },
    { "exportNormal", &Images::exportNormal, 42.8f, 42.8f },
    { "exportDown", &Images::exportDown, 42.8f, 42.8f },
    { "removeMapping", &Images::removeMapping, 100.0f, 100.0f },
};

// Bitmaps are told apart only by the case-sensitive suffix "Glow", which in the table matches
// modeGlow and greenGlow. Those entries skip the SVG viewBox check.
bool isBitmap (const ImageEntry& e) { return juce::String (e.name).endsWith ("Glow"); }

/** The view box of an embedded SVG document, parsed from the compiled-in bytes. */
juce::Rectangle<float> viewBoxOf (const juce::String& name)
{
    // Filled in by getNamedResource with the resource's byte count. It stays 0 when the name is
    // not found.
    int size = 0;
    // The lookup key is the catalogue name plus "_svg", so "logo" looks up "logo_svg".
    auto* data = BinaryData::getNamedResource ((name + "_svg").toRawUTF8(), size);

    // With no such resource the result is an empty rectangle. The caller's width and height checks
    // then fail against the table's non-zero values instead of crashing.
    if (data == nullptr)
        return {};

    // The explicit size is passed, so the bytes need no terminating zero. A parse failure leaves
    // xml null.
    auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (data, size));
    // A null document gives an empty string and therefore no tokens. Splitting on spaces and
    // commas turns "0 0 112.3 111.1" into four tokens.
    auto numbers = juce::StringArray::fromTokens (xml != nullptr ? xml->getStringAttribute ("viewBox") : juce::String(), " ,", "");
    // Separators such as ", " produce empty tokens between them, and those would break the count
    // of four.
    numbers.removeEmptyStrings();

    // Anything other than exactly x, y, width and height gives an empty rectangle.
    if (numbers.size() != 4)
        return {};

    return { numbers[0].getFloatValue(), numbers[1].getFloatValue(), numbers[2].getFloatValue(), numbers[3].getFloatValue() };
}

/** Files the process holds open whose names end in one of the artwork's or fonts' extensions. */
juce::StringArray openResourceFiles()
{
    // Collects full target paths. The same path can appear more than once if it is open on several
    // descriptors.
    juce::StringArray found;

    // On Linux, /proc/self/fd lists one symbolic link per descriptor the process holds open.
    for (auto& fd : juce::File ("/proc/self/fd").findChildFiles (juce::File::findFiles, false))
    {
        // Resolves the link to the opened path. Pipes and sockets resolve to names that match none
        // of the extensions.
        auto target = fd.getLinkedTarget().getFullPathName();

        // Matching ignores case, so ".SVG" counts. A path can end in only one of these, so each
        // descriptor adds at most once.
        for (auto* extension : { ".svg", ".png", ".ttf", ".otf" })
            if (target.endsWithIgnoreCase (extension))
                found.add (target);
    }

    return found;
}
} // namespace

// Checks that every catalogue image exists and is non-empty. An SVG must match its viewBox size
// and draw its shapes at the table's aspect. A glow must be a bitmap at its pixel size.
TEST (Catalogues, EveryImageIsBuiltWithTheProportionsOfItsViewBox)
{
    auto& images = Images::images();
    // images() must hand back the same object on every call.
    EXPECT_EQ (&images, &Images::images());
    // Pins the table to the catalogue's member count, so a new image must be added to the table as
    // well.
    ASSERT_EQ (std::size (imageTable), 74u);

    for (auto& e : imageTable)
    {
        // Tags every failure below with the image's name.
        SCOPED_TRACE (e.name);
        auto& drawable = images.*(e.member);
        // ASSERT ends the test at the first missing image, since the next line dereferences it.
        ASSERT_NE (drawable, nullptr);

        auto bounds = drawable->getDrawableBounds();
        // Empty bounds would also make the aspect below a division by zero height.
        ASSERT_FALSE (bounds.isEmpty());

        if (isBitmap (e))
        {
            // A glow is a bitmap drawn at its own pixel size.
            ASSERT_NE (dynamic_cast<juce::DrawableImage*> (drawable.get()), nullptr);
            // Exact equality holds because a bitmap's bounds are its pixel size, e.g. 369 x 369
            // for greenGlow.
            EXPECT_EQ (bounds, juce::Rectangle<float> (e.width, e.height));
            // A glow has no "_svg" resource, so the viewBox checks are skipped.
            continue;
        }

        auto viewBox = viewBoxOf (e.name);
        EXPECT_NEAR (viewBox.getWidth(), e.width, 0.001f);
        EXPECT_NEAR (viewBox.getHeight(), e.height, 0.001f);

        // A panel fits an image by the box its shapes cover: that box is the view box, so every
        // icon keeps its margins and proportions.
        auto aspect = bounds.getWidth() / bounds.getHeight();
        // For the logo this is 812 / 196 ≈ 4.143. For midiKeyboardModeNormal the override 1.667 is
        // used instead of 100 / 100.
        const auto expected = e.shapesAspect > 0.0f ? e.shapesAspect : e.width / e.height;
        // The ratio allows 1 %: an aspect of 4.10 against 4.143 gives 0.9896 and fails.
        EXPECT_NEAR (aspect / expected, 1.0f, 0.01f) << "shapes cover " << bounds.toString() << " of " << viewBox.toString();
    }
}

// Renders each lock icon and compares the colour reported for the whole image with the one its
// state should use, exactly and with no tolerance.
TEST (Catalogues, IconsOfOneShapeAreFilledInTheirOwnStatesColours)
{
    auto& images = Images::images();

    struct Case
    {
        const char* name;
        // A reference to the catalogue's own pointer, so the test draws the member itself rather
        // than a copy.
        const std::unique_ptr<juce::Drawable>& image;
        juce::Colour fill;
    };

    // The lit locks match the texts beside them: "Notes" green, "Steps" blue.
    const Case cases[] = {
        { "lockNotesOn", images.lockNotesOn, juce::Colour (0xff50d2a0) },
        { "lockStepsOn", images.lockStepsOn, juce::Colour (0xff0068ff) },
        { "lockOff", images.lockOff, juce::Colour (0xff4c4f58) },
    };

    for (auto& c : cases)
    {
        // 167 x 81 is about twice the 83.4 x 40.3 view box, so centred placement fills the surface
        // at the icon's own proportions.
        const auto image = zt::render (167, 81, [&] (juce::Graphics& g) { c.image->drawWithin (g, { 167.0f, 81.0f }, juce::RectanglePlacement::centred, 1.0f); });
        EXPECT_EQ (zt::dominantOpaqueColour (image, image.getBounds()), c.fill) << c.name;
    }
}

// Each font must be the compiled-in "Open Sans" face of the expected style, at height 14 with no
// horizontal scaling.
TEST (Catalogues, FontsAreTheThreeCompiledInWeights)
{
    auto& fonts = Fonts::fonts();
    // fonts() must return one shared instance.
    EXPECT_EQ (&fonts, &Fonts::fonts());

    // bookFont is expected to report "Semibold", the same style as semiboldFont.
    const std::pair<const juce::Font*, const char*> expected[] = {
        { &fonts.extraboldFont, "Extrabold" }, { &fonts.boldFont, "Bold" }, { &fonts.semiboldFont, "Semibold" }, { &fonts.bookFont, "Semibold" }
    };

    for (auto& [font, style] : expected)
    {
        SCOPED_TRACE (style);
        // A null typeface means no face could be built for the font.
        auto typeface = font->getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Open Sans");
        EXPECT_EQ (typeface->getStyle(), style);
        EXPECT_FLOAT_EQ (font->getHeight(), 14.0f);
        EXPECT_FLOAT_EQ (font->getHorizontalScale(), 1.0f);
    }

    // The fourth font is a face of its own, built from the same data as the third.
    EXPECT_NE (fonts.bookFont.getTypefacePtr(), fonts.semiboldFont.getTypefacePtr());

    // Heavier weights set the same text wider.
    auto width = [] (const juce::Font& f) { return f.withHeight (40.0f).getStringWidthFloat ("Panic Undo Learn"); };
    // Both widths use the same string at height 40, so only the weight differs between them. The
    // larger height makes the gaps between widths plain.
    EXPECT_GT (width (fonts.extraboldFont), width (fonts.boldFont));
    EXPECT_GT (width (fonts.boldFont), width (fonts.semiboldFont));
}

TEST (Catalogues, FontAccessorsCopyWithHeightAndKerning)
{
    struct Case
    {
        // A plain function pointer taking height, then kerning, so only static accessors fit.
        juce::Font (*accessor) (float, float);
        const juce::Font* source;
    };

    auto& fonts = Fonts::fonts();
    // Each accessor is paired with the catalogue member whose typeface it must reuse.
    const Case cases[] = { { &Fonts::extrabold, &fonts.extraboldFont }, { &Fonts::bold, &fonts.boldFont }, { &Fonts::semibold, &fonts.semiboldFont }, { &Fonts::book, &fonts.bookFont } };

    for (auto& c : cases)
    {
        auto f = c.accessor (16.5f, 0.1f);
        EXPECT_FLOAT_EQ (f.getHeight(), 16.5f);
        EXPECT_FLOAT_EQ (f.getExtraKerningFactor(), 0.1f);
        // The copy shares the member's typeface pointer rather than building a new face.
        EXPECT_EQ (f.getTypefacePtr(), c.source->getTypefacePtr());

        // The framework's height limits.
        EXPECT_FLOAT_EQ (c.accessor (0.0f, 0.0f).getHeight(), 0.1f);
        // Heights are clamped to the framework's range: 0 becomes 0.1 and 20000 becomes 10000.
        EXPECT_FLOAT_EQ (c.accessor (20000.0f, 0.0f).getHeight(), 10000.0f);
    }

    // The catalogue itself is never changed by a copy.
    EXPECT_FLOAT_EQ (fonts.extraboldFont.getHeight(), 14.0f);
    // Asking for kerning 0.1 above left the source member's kerning at 0.
    EXPECT_FLOAT_EQ (fonts.extraboldFont.getExtraKerningFactor(), 0.0f);
}

// After every image and a font have been used, no artwork or font file may be open, and the
// embedded resource count is pinned.
TEST (Catalogues, NothingIsReadFromResourceFiles)
{
    // Build both (a no-op if an earlier test did) and draw with a font: a face loaded from a
    // file would keep that file open for as long as it lives.
    Images::images();
    // Drawing text makes the font's typeface produce glyphs, so a file-backed face would have to
    // be opened by now.
    zt::render (100, 30, [] (juce::Graphics& g) {
        g.setFont (Fonts::bold (20.0f, 0.1f));
        g.drawText ("Zarvel", 0, 0, 100, 30, juce::Justification::centred);
    });

    // Joining the paths makes a failure list every offending file, while success is the empty
    // string.
    EXPECT_EQ (openResourceFiles().joinIntoString (", "), "");
    // Pins the embedded resource count at 77, so a resource added or dropped must be matched here.
    EXPECT_EQ (BinaryData::namedResourceListSize, 74 + 3);
}
