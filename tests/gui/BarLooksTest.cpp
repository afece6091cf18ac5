// The looks of the header's tempo display, of the bottom bar's buttons and of the "Presets" toggle.
#include "BottomButtonLAF.h"
#include "Colours.h"
#include "FastPresetsToggleLAF.h"
#include "Fonts.h"
#include "GuiSupport.h"
#include "OctaveButtonLAF.h"
#include "TempoLabelLAF.h"
#include "TempoSliderLAF.h"
#include "TransportToggleLAF.h"

using namespace zarvel;

namespace
{
using zt::names::down;
using zt::names::none;
using zt::names::normal;
using zt::names::over;

// One sampled pixel: the button is drawn in the given pose, and the pixel at the given point must
// match the expected colour.
struct PixelCase
{
    zt::ButtonPose pose;
    juce::Point<int> at;
    juce::Colour expected;
};

struct BarTextCase
{
    zt::ButtonPose pose;
    juce::Colour expected;
};

struct LookCase
{
    const char* name;
    // Owned by the case, so each look lives as long as its entry in the vector that buttonLooks
    // returns.
    std::unique_ptr<juce::LookAndFeel> look;
    std::vector<PixelCase> fills; // drawn with no text
    std::vector<BarTextCase> text;
    // For example, 0.40 on a 30-high button gives a 12-point font, and 0.43 on a 40-high one gives
    // 17.2.
    float fontShare; // font height as a share of the button height
};

// Four looks, each with its own poses; the single test below runs the same three checks on every
// one.
std::vector<LookCase> buttonLooks()
{
    const auto blue = Colours::blueButtonsAndSliders;
    // The pill's top edge row: the blue with a faint white overlay on top, so it differs from the
    // plain blue lower inside the pill.
    const auto lightEdge = blue.overlaidWith (Colours::whiteText.withAlpha ((juce::uint8) 0x1a));

    std::vector<LookCase> cases;

    // Both fill cases sample the centre and expect nothing, so this look paints no background
    // whether it is off or on and held.
    cases.push_back ({ "tempo label", std::make_unique<TempoLabelLAF>(), {
                                                                             { { 60, 30, false, normal }, { 30, 15 }, none },
                                                                             { { 60, 30, true, down }, { 30, 15 }, none },
                                                                         },
                       {
                           { { 60, 30, false, normal }, Colours::whiteText },
                           { { 60, 30, false, over }, Colours::whiteText },
                           { { 60, 30, true, normal }, Colours::whiteText },
                           { { 60, 30, false, down }, Colours::greyText },
                       },
                       0.40f });

    // Only the on pose paints the pill, and rows 3 and 35 bound it: row 3 and column 0 must stay
    // transparent.
    cases.push_back ({ "octave", std::make_unique<OctaveButtonLAF>(), {
                                                                          // 40 high: the pill spans rows 4 to 35, everything outside it is clipped
                                                                          { { 60, 40, false, normal }, { 30, 20 }, none },
                                                                          { { 60, 40, false, down }, { 30, 20 }, none },
                                                                          { { 60, 40, true, normal }, { 30, 20 }, blue },
                                                                          { { 60, 40, true, normal }, { 30, 4 }, lightEdge },
                                                                          { { 60, 40, true, normal }, { 30, 35 }, blue },
                                                                          { { 60, 40, true, normal }, { 30, 3 }, none },
                                                                          { { 60, 40, true, normal }, { 0, 4 }, none },
                                                                      },
                       {
                           { { 60, 40, false, normal }, Colours::greyText },
                           { { 60, 40, false, down }, Colours::greyText },
                           { { 60, 40, true, normal }, Colours::whiteText },
                       },
                       0.40f });

    // Its fill cases are 40 wide, but its text cases are 60 wide; the text checks depend only on
    // the height, through fontShare.
    cases.push_back ({ "bottom", std::make_unique<BottomButtonLAF>(), {
                                                                          { { 40, 40, false, normal }, { 20, 20 }, Colours::controlBackground },
                                                                          { { 40, 40, false, over }, { 20, 4 }, Colours::controlBackground },
                                                                          { { 40, 40, true, normal }, { 20, 35 }, Colours::controlBackground },
                                                                          { { 40, 40, false, down }, { 20, 20 }, Colours::controlDown },
                                                                          { { 40, 40, false, normal }, { 20, 3 }, none },
                                                                          { { 40, 40, false, normal }, { 20, 36 }, none },
                                                                      },
                       {
                           { { 60, 40, false, normal }, Colours::controlInactive },
                           { { 60, 40, false, over }, Colours::controlInactive },
                           { { 60, 40, false, down }, Colours::whiteText },
                           { { 60, 40, true, normal }, Colours::whiteText },
                       },
                       0.43f });

    // The symbol's colour follows the toggle state (off: transportPlay, on: transportStop), while
    // holding it down changes only the background.
    cases.push_back ({ "transport", std::make_unique<TransportToggleLAF>(), {
                                                                                // the symbol sits in the left square, the background around it
                                                                                { { 120, 40, false, normal }, { 18, 20 }, Colours::transportPlay },
                                                                                { { 120, 40, true, normal }, { 20, 20 }, Colours::transportStop },
                                                                                { { 120, 40, false, normal }, { 80, 20 }, Colours::controlBackground },
                                                                                { { 120, 40, true, down }, { 80, 20 }, Colours::controlDown },
                                                                                { { 120, 40, true, down }, { 20, 20 }, Colours::transportStop },
                                                                            },
                       {
                           { { 120, 40, false, normal }, Colours::whiteText },
                           { { 120, 40, true, down }, Colours::whiteText },
                       },
                       0.43f });

    return cases;
}
} // namespace

TEST (BarLooks, ButtonFillsTextColoursAndFonts)
{
    for (auto& look : buttonLooks())
    {
        SCOPED_TRACE (look.name);
        // blank has no text, so the fill checks see the background alone; labelled's "+12" must
        // come out as exactly three glyphs.
        juce::TextButton blank, labelled ("+12");

        for (auto& c : look.fills)
        {
            auto image = zt::drawButton (blank, *look.look, c.pose);
            // The failure message names the pose, and SCOPED_TRACE adds the look's name, so a
            // failing pixel can be traced to its case.
            EXPECT_TRUE (zt::pixelIs (image, c.at.x, c.at.y, c.expected))
                << (c.pose.on ? "on " : "off ") << zt::stateName (c.pose.state);
        }

        for (auto& c : look.text)
        {
            auto glyphs = zt::buttonGlyphs (labelled, *look.look, c.pose);
            // ASSERT stops this case if the glyph count is wrong, so front() below never reads
            // from an empty list.
            ASSERT_EQ (glyphs.size(), 3u) << (c.pose.on ? "on " : "off ") << zt::stateName (c.pose.state);
            EXPECT_EQ (zt::textColour (glyphs), c.expected) << (c.pose.on ? "on " : "off ") << zt::stateName (c.pose.state);
            // The font follows the pose height, not the width: a 40-high case with share 0.43
            // expects 17.2.
            EXPECT_FLOAT_EQ (glyphs.front().font.getHeight(), (float) c.pose.height * look.fontShare);
        }

        labelled.setSize (60, 50);
        // The 7 passed as the height is expected to be ignored: with share 0.40 the result must be
        // 50 × 0.40 = 20, not anything derived from 7.
        auto font = look.look->getTextButtonFont (labelled, 7); // from the button's own height
        EXPECT_FLOAT_EQ (font.getHeight(), 50.0f * look.fontShare);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.1f);
        EXPECT_EQ (font.getTypefacePtr(), Fonts::fonts().extraboldFont.getTypefacePtr());
    }
}

TEST (BarLooks, OctaveTextIsClippedToThePill)
{
    // Text far too big for the button: nothing may show outside the pill.
    OctaveButtonLAF look;
    juce::TextButton button ("+24");
    // Only 10 high, with the look's own font share, so the glyphs reach past the pill; row 0 lies
    // outside it, and any alpha there would mean the text escaped the clip.
    auto image = zt::drawButton (button, look, { 60, 10, true, normal });

    for (int x = 0; x < 60; ++x)
        EXPECT_EQ (image.getPixelAt (x, 0).getAlpha(), 0) << x;
}

//==============================================================================
TEST (TempoSliderLook, TrackFillsUpToTheThumbAtTheSkewedPosition)
{
    TempoSliderLAF look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    slider.setRange (0.0, 999.0, 0.0);
    // JUCE derives the skew so that 200 lands halfway along; the exponent comes out near 0.431.
    slider.setSkewFactorFromMidPoint (200.0);
    slider.setSize (200, 30);

    // With a width of 200, the thumb centre's range follows from this radius, as the comment below
    // spells out.
    EXPECT_EQ (look.getSliderThumbRadius (slider), 9);

    // Thumb diameter 9, so its centre runs from 4.5 to 195.5; the track spans rows 13.5 to 16.5.
    // With the skew, 200 is the middle and 50 already a quarter of the way (linearly it would be 5 %).
    auto gradient = juce::ColourGradient::horizontal (Colours::gradientLeft, 0.0f, Colours::gradientRight, 200.0f);
    // Samples the gradient at the pixel's centre: x = 3 reads position 3.5 / 200 = 0.0175.
    auto along = [&] (int x) { return gradient.getColourAtPosition ((x + 0.5) / 200.0); };

    struct Case
    {
        double value;
        int thumbX;
    };

    // Traced for 50: the proportion is (50 / 999) to the power 0.431, about 0.275, so the centre
    // is at 4.5 + 0.275 × 191 ≈ 57. The value 0 gives 4.5, read as pixel 4.
    for (auto c : { Case { 200.0, 100 }, Case { 0.0, 4 }, Case { 999.0, 195 }, Case { 50.0, 57 } })
    {
        SCOPED_TRACE (c.value);
        slider.setValue (c.value, juce::dontSendNotification);
        auto image = zt::snapshot (slider);

        // Rows 15 and 12 fall on the thumb, and row 12 is above the track, so it is white only
        // because of the thumb; row 8 is above the thumb as well.
        EXPECT_TRUE (zt::pixelIs (image, c.thumbX, 15, Colours::controlWhite));
        EXPECT_TRUE (zt::pixelIs (image, c.thumbX, 12, Colours::controlWhite));
        EXPECT_TRUE (zt::pixelIs (image, c.thumbX, 8, none));

        // The samples run 3, 10, … 192, 196 and skip the two pixels at each end where the ends are
        // rounded.
        for (int x = 3; x < 197; x += 7) // clear of the rounded ends
        {
            if (std::abs (x - c.thumbX) <= 5)
                continue; // under the thumb

            // Left of the thumb, the track shows the gradient at its own x, not stretched to the
            // thumb; right of it, the flat inactive colour.
            auto expected = x < c.thumbX ? along (x) : Colours::controlInactive;
            // The tolerance of 2 absorbs small colour differences from antialiasing and the
            // gradient; rows 14 and 15 lie inside the 13.5–16.5 track.
            EXPECT_TRUE (zt::pixelIs (image, x, 14, expected, 2));
            EXPECT_TRUE (zt::pixelIs (image, x, 15, expected, 2));
            // Rows 12 and 17 lie just outside the track, so away from the thumb they must stay
            // transparent.
            EXPECT_TRUE (zt::pixelIs (image, x, 12, none));
            EXPECT_TRUE (zt::pixelIs (image, x, 17, none));
        }
    }

    // Clears the slider's reference to the stack-allocated look before the test ends.
    slider.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (FastPresetsToggleLook, IconAndTextDimWhileOnOrHeld)
{
    FastPresetsToggleLAF look;
    juce::TextButton button ("Presets");
    // The icon is drawn in one of these two colours; which one depends on whether the toggle is
    // lit.
    const auto lightIcon = juce::Colour (0xFFEEEEEE), dimIcon = juce::Colour (0xFF808B97);
    // The rightmost 30 × 30 square of the 120 × 30 button; the glyph check below also uses its
    // left edge, 90.
    const auto iconArea = juce::Rectangle<int> (90, 0, 30, 30);

    struct Case
    {
        bool on;
        juce::Button::ButtonState state;
        bool lit;
    };

    // Lit means on or held down; merely hovering (off, over) still counts as unlit.
    for (auto c : { Case { false, normal, false }, Case { false, over, false }, Case { false, down, true }, Case { true, normal, true }, Case { true, down, true } })
    {
        SCOPED_TRACE (juce::String (c.on ? "on " : "off ") + zt::stateName (c.state));
        zt::ButtonPose pose { 120, 30, c.on, c.state };

        auto image = zt::drawButton (button, look, pose);
        // At least 21 pixels in the lit colour and none in the other, so a blend of the two
        // colours passes neither check.
        EXPECT_GT (zt::countPixels (image, iconArea, c.lit ? dimIcon : lightIcon), 20);
        EXPECT_EQ (zt::countPixels (image, iconArea, c.lit ? lightIcon : dimIcon), 0);

        auto glyphs = zt::buttonGlyphs (button, look, pose);
        // One glyph for each letter of "Presets".
        ASSERT_EQ (glyphs.size(), 7u);
        EXPECT_EQ (zt::textColour (glyphs), c.lit ? Colours::fastPresetsInactive : Colours::whiteText);
        // The font height follows the 30-pixel height: 30 × 0.65 = 19.5.
        EXPECT_FLOAT_EQ (glyphs.front().font.getHeight(), 30.0f * 0.65f);

        // Every glyph must end up left of the icon square, so the text never overlaps the icon.
        for (auto& g : glyphs)
            EXPECT_LT (g.position.x, 90.0f); // left of the icon
    }
}
