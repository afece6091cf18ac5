// The control panel's looks and widgets, drawn into images and checked at fill pixels, images
// against the catalogue's own drawing, and text through the glyphs drawn.
#include "AllRiffAtonceButtonLAF.h"
#include "BevelButtonLAF.h"
#include "CircularBevel.h"
#include "Colours.h"
#include "EditorFixture.h"
#include "Images.h"
#include "LockButtonLAF.h"
#include "ResetNotesButtonLAF.h"
#include "ReverseButtonLAF.h"
#include "ScaleComboLAF.h"

using namespace zt;
namespace C = zarvel::Colours;

namespace
{
using zt::names::down;
using zt::names::normal;
using zt::names::over;

/** A catalogue image drawn fitted into area of a surface of the given size. */
juce::Image drawn (const std::unique_ptr<juce::Drawable>& d, int w, int h, juce::Rectangle<float> area)
{
    // Placement is centred at full opacity, the same way the looks are expected to draw their
    // icons.
    return render (w, h, [&] (juce::Graphics& g) { d->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f); });
}

/** Whether two images agree inside area. */
bool sameIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Scans row by row with a per-pixel tolerance argument of 2 and stops at the first mismatch.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! sameColour (a.getPixelAt (x, y), b.getPixelAt (x, y), 2))
                return false;

    // An empty area has no pixel to disagree, so it counts as the same.
    return true;
}
} // namespace

// A lock toggle's icon follows on or pressed, while its text colour follows on or hovered.
TEST (ControlPanelLooks, LockTogglesLightTheirIconWhenOnOrPressedAndTheirTextWhenOnOrHovered)
{
    LockButtonLAF look;
    const int w = 82, h = 22;
    // A quarter of the height, 5.5 pixels at h = 22.
    const float m = 0.25f * (float) h;
    // Works out to (12.06, 5.5, 21.8, 11): x is 0.08 × 82 + 5.5, and the width is 0.4 × 82 − 11.
    const juce::Rectangle<float> iconArea { 0.08f * (float) w + m, m, 0.4f * (float) w - 2.0f * m, (float) h - 2.0f * m };
    // The container (12, 5, 22, 12) shrunk by one pixel to (13, 6, 20, 10), which leaves out the
    // icon's anti-aliased edges.
    const auto iconPixels = iconArea.getSmallestIntegerContainer().reduced (1);
    const auto& images = Images::images();

    struct Case
    {
        const char* text;
        bool on;
        juce::Button::ButtonState state;
        const std::unique_ptr<juce::Drawable>* icon;
        juce::Colour textColour;
    };

    // The last two rows split the rules: hovered while off keeps lockOff but lights the text, and
    // pressed while off shows the lit icon.
    for (auto c : std::vector<Case> { { "Notes", true, normal, &images.lockNotesOn, C::greenActive },
                                      { "Steps", true, normal, &images.lockStepsOn, C::gradientLeft },
                                      { "Notes", false, normal, &images.lockOff, C::controlInactive },
                                      { "Steps", false, normal, &images.lockOff, C::controlInactive },
                                      { "Notes", false, over, &images.lockOff, C::greenActive },
                                      { "Steps", false, down, &images.lockStepsOn, C::gradientLeft } })
    {
        SCOPED_TRACE (juce::String (c.text) + (c.on ? " on " : " off ") + stateName (c.state));
        juce::TextButton button (c.text);
        const ButtonPose pose { w, h, c.on, c.state };
        auto image = drawButton (button, look, pose);

        // The pill at its right end, past the text; the icon as the catalogue draws it.
        EXPECT_TRUE (pixelIs (image, w - 6, h / 2, C::controlBackground));
        auto expectedIcon = drawn (*c.icon, w, h, iconArea);
        // The expected pixels: the same pill with the catalogue's icon laid over it.
        auto onPill = render (w, h, [&] (juce::Graphics& g) {
            g.setColour (C::controlBackground);
            g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 0.5f * (float) h);
            g.drawImageAt (expectedIcon, 0, 0);
        });
        // Compared only inside the icon, so the text and the pill's edge play no part.
        EXPECT_TRUE (sameIn (image, onPill, iconPixels));

        auto glyphs = buttonGlyphs (button, look, pose);
        // Both "Notes" and "Steps" have five letters, one glyph each.
        ASSERT_EQ (glyphs.size(), 5u);
        EXPECT_EQ (textColour (glyphs), c.textColour);
        // 0.45 × 22 = 9.9.
        EXPECT_FLOAT_EQ (glyphs.front().font.getHeight(), 0.45f * (float) h);
    }
}

TEST (ControlPanelLooks, ReverseAllAndResetButtons)
{
    // "R": white only under the mouse (pressed counts as under it), nothing behind it.
    {
        ReverseButtonLAF look;
        juce::TextButton button ("R");

        for (auto [on, state, colour] : std::vector<std::tuple<bool, juce::Button::ButtonState, juce::Colour>> {
                 { false, normal, C::greyText }, { true, normal, C::greyText }, { false, over, C::whiteText }, { false, down, C::whiteText } })
        {
            auto glyphs = buttonGlyphs (button, look, { 22, 22, on, state });
            ASSERT_EQ (glyphs.size(), 1u);
            EXPECT_EQ (textColour (glyphs), colour);
            auto image = drawButton (button, look, { 22, 22, on, state });
            // The corner stays transparent in every state, since nothing is drawn behind the
            // letter.
            EXPECT_TRUE (pixelIs (image, 1, 1, juce::Colours::transparentBlack));
        }
    }

    // "ALL": the glow while on or pressed, green text while on or hovered.
    {
        AllRiffAtonceButtonLAF look;
        juce::TextButton button ("ALL");
        // The expected glow fills the whole 47 x 47 button.
        const auto glow = drawn (Images::images().greenGlow, 47, 47, { 0.0f, 0.0f, 47.0f, 47.0f });
        const auto glowArea = juce::Rectangle<int> (0, 0, 47, 12); // above the text

        for (auto [on, state, glows, colour] : std::vector<std::tuple<bool, juce::Button::ButtonState, bool, juce::Colour>> {
                 { true, normal, true, C::greenActive }, { false, normal, false, C::greyText }, { false, over, false, C::greenActive }, { false, down, true, C::greenActive } })
        {
            SCOPED_TRACE (juce::String (on ? "on " : "off ") + stateName (state));
            auto image = drawButton (button, look, { 47, 47, on, state });
            // When the button should not glow, the top strip must match a blank render.
            EXPECT_TRUE (sameIn (image, glows ? glow : render (47, 47, [] (juce::Graphics&) {}), glowArea));
            EXPECT_EQ (textColour (buttonGlyphs (button, look, { 47, 47, on, state })), colour);
        }
    }

    // Reset: a pill with the pressed or the normal image.
    {
        ResetNotesButtonLAF look;
        juce::TextButton button;
        const auto& images = Images::images();
        // 33 % of 22, so 7.26. The image area is (7.26, 7.26, 19.48, 7.48).
        const float m = 0.33f * 22.0f;
        const juce::Rectangle<float> area { m, m, 34.0f - 2.0f * m, 22.0f - 2.0f * m };

        for (auto state : { normal, over, down })
        {
            auto image = drawButton (button, look, { 34, 22, false, state });
            // A pixel near the top middle, inside the pill in every state.
            EXPECT_TRUE (pixelIs (image, 17, 2, C::controlBackground));
            auto expected = render (34, 22, [&] (juce::Graphics& g) {
                g.setColour (C::controlBackground);
                g.fillRoundedRectangle (0.0f, 0.0f, 34.0f, 22.0f, 11.0f);
                (state == down ? images.resetDown : images.resetNormal)->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
            });
            // The comparison area's integer container is (7, 7, 20, 8).
            EXPECT_TRUE (sameIn (image, expected, area.getSmallestIntegerContainer()));
        }
    }
}

TEST (ControlPanelLooks, BevelsAreDarkPillsWithALightTopLeftRim)
{
    CircularBevel bevel;
    bevel.setSize (40, 20);
    auto image = snapshot (bevel);
    // The centre shows the fill, and the top edge shows the rim at alpha 0x66 within a tolerance
    // of 2.
    EXPECT_TRUE (pixelIs (image, 20, 10, C::editorBackground));
    EXPECT_TRUE (pixelIs (image, 20, 0, C::greyText.withAlpha ((juce::uint8) 0x66), 2));
    EXPECT_TRUE (pixelIs (image, 0, 0, juce::Colours::transparentBlack)); // outside the pill

    // The drawable-button bevel look, held but not shown: the same idea, fainter.
    BevelButtonLAF look;
    juce::DrawableButton button ("b", juce::DrawableButton::ImageFitted);
    // The look is attached for the snapshot only and detached at once afterwards.
    button.setLookAndFeel (&look);
    button.setSize (40, 20);
    auto b = snapshot (button);
    button.setLookAndFeel (nullptr);
    EXPECT_TRUE (pixelIs (b, 20, 10, C::editorBackground));
    EXPECT_TRUE (pixelIs (b, 20, 0, C::greyText.withAlpha ((juce::uint8) 0x1a), 12)); // little alpha, coarse colour
}

TEST (ControlPanelLooks, ScalePopupRowsSeparatorsAndSizes)
{
    ScaleComboLAF look;
    // Set before drawing, so the ticked-text check below sees this colour.
    look.tickedTextColour = C::gradientRight;

    // A highlighted row fills inside a 1-pixel margin; the ticked text is gradientRight.
    auto image = render (100, 24, [&] (juce::Graphics& g) {
        look.drawPopupMenuBackground (g, 100, 24);
        // The flags are: not a separator, active, highlighted, not ticked, no submenu.
        look.drawPopupMenuItem (g, { 0, 0, 100, 24 }, false, true, true, false, false, "Minor", {}, nullptr, nullptr);
    });
    // The corner sits inside the 1-pixel margin and keeps the background. Pixel (2, 2) lies in the
    // highlight fill.
    EXPECT_TRUE (pixelIs (image, 0, 0, C::controlBackground));
    EXPECT_TRUE (pixelIs (image, 2, 2, C::popupBackground));

    // Draws one row with the given text colour pointer and reports the colour of its glyphs.
    const auto colourOf = [&] (bool ticked, const juce::Colour* given) {
        return textColour (recordGlyphs (100, 24, [&] (juce::Graphics& g) {
            look.drawPopupMenuItem (g, { 0, 0, 100, 24 }, false, true, false, ticked, false, "Minor", {}, nullptr, given);
        }));
    };
    const auto red = juce::Colours::red;
    // A ticked row takes tickedTextColour over the colour passed in. An unticked row takes the
    // given colour, or whiteText when none is given.
    EXPECT_EQ (colourOf (true, &red), C::gradientRight);
    EXPECT_EQ (colourOf (false, &red), red);
    EXPECT_EQ (colourOf (false, nullptr), C::whiteText);

    // A separator: a grey line 11 pixels in from both sides.
    auto line = render (100, 10, [&] (juce::Graphics& g) {
        look.drawPopupMenuItem (g, { 0, 0, 100, 10 }, true, false, false, false, false, {}, {}, nullptr, nullptr);
    });
    const int t = (int) (8.0f * 48.0f * 0.01f); // 3
    // The line sits at y = 1 + 3 = 4.
    EXPECT_TRUE (pixelIs (line, 50, 1 + t, C::greyText));
    // The line covers x = 11 to 88 only, leaving 11 pixels clear on each side of the 100-pixel
    // row.
    EXPECT_TRUE (pixelIs (line, 10, 1 + t, juce::Colours::transparentBlack));
    EXPECT_TRUE (pixelIs (line, 11, 1 + t, C::greyText));
    EXPECT_TRUE (pixelIs (line, 88, 1 + t, C::greyText));
    EXPECT_TRUE (pixelIs (line, 89, 1 + t, juce::Colours::transparentBlack));

    int w = 0, h = 0;
    look.getIdealPopupMenuItemSize ("Minor", true, 33, w, h);
    // 30 % of 33 is 9.9, truncated to 9.
    EXPECT_EQ (h, 9); // 30 % of 33
    look.getIdealPopupMenuItemSize ("Minor", false, 33, w, h);
    EXPECT_EQ (h, 33);
    // The text's width rounded up, plus the standard height of 33.
    EXPECT_EQ (w, (int) std::ceil (look.getPopupMenuFont().getStringWidthFloat ("Minor")) + 33);
    look.getIdealPopupMenuItemSize ("Minor", false, 0, w, h);
    // With a standard height of 0 the row falls back to 12 × 1.3 = 15.6, rounded to 16.
    EXPECT_EQ (h, 16); // 12 * 1.3 rounded
}

namespace
{
struct PanelLooks : EditorFixture
{
    ControlPanel& panel() { return *editor->controlPanel; }
};
} // namespace

// Closed, the scale combo is a pill. Open, its bottom corners are square and its arrow changes.
// The look's popup options follow the combo's size.
TEST_F (PanelLooks, ScaleFaceSquareBelowWhileOpenAndItsOptions)
{
    open();
    auto& combo = *panel().scaleCombo;
    const int w = combo.getWidth(), h = combo.getHeight();

    // Closed: a pill, the scale name in gradientRight.
    auto closed = snapshot (combo);
    // Closed, the rounded pill leaves the bottom-left corner transparent.
    EXPECT_TRUE (pixelIs (closed, 0, h - 1, juce::Colours::transparentBlack));
    EXPECT_TRUE (pixelIs (closed, w / 2, h - 2, C::controlBackground));
    EXPECT_EQ (textColour (recordGlyphs (combo)), C::gradientRight);

    combo.showPopup();
    ASSERT_TRUE (pumpUntil ([&] { return combo.isPopupActive(); }));
    auto open = snapshot (combo);
    // While open, that corner is filled: the face is square below.
    EXPECT_TRUE (pixelIs (open, 0, h - 1, C::controlBackground));
    // The rightmost square, h wide, holds the arrow, which must differ once the popup is active.
    EXPECT_FALSE (sameIn (closed, open, { w - h, 0, h, h })); // the active arrow
    combo.hidePopup();
    // Lets the menu's window go before the rest of the test.
    drainMessages();

    juce::Label label;
    label.setSize (50, h);
    const auto options = panel().scaleComboLAF.getOptionsForComboBoxPopupMenu (combo, label);
    EXPECT_EQ (options.getTargetComponent(), &combo);
    EXPECT_EQ (options.getMinimumWidth(), w);
    EXPECT_EQ (options.getMaximumNumColumns(), 6);
    EXPECT_EQ (options.getStandardItemHeight(), h);
    // The options aim the menu at the combo, at least its width and rows of its height, up to 6
    // columns, with item 0 kept in view.
    EXPECT_EQ (options.getItemThatMustBeVisible(), 0);
}

TEST_F (PanelLooks, PanelBackdropsRiffNamesAndStepper)
{
    // Riff 1 is switched off before opening, so its name is checked as grey further down.
    riff (1).setActive (false);
    drainMessages();
    open();
    auto& p = panel();
    const int w = p.getWidth(), h = p.getHeight();
    // Paints the panel alone, without its children, so only backdrops and shadows land in the
    // image.
    const auto own = [&] { return render (w, h, [&] (juce::Graphics& g) { p.paint (g); }); };

    // The hexagon behind the dice, and the selected riff's backdrop behind its button only.
    auto image = own();
    EXPECT_TRUE (pixelIs (image, p.diceButton->getBounds().getCentreX(), p.diceButton->getBounds().getCentreY(), C::controlBackground));
    const auto backdrop = [&] (const juce::Image& i, int riffIndex) {
        auto r = p.riffButtons[(size_t) riffIndex]->getBounds();
        // The colour reported over the left third of the riff button's rectangle.
        return dominantOpaqueColour (i, r.withWidth (r.getWidth() / 3));
    };
    // Riff 0 has the backdrop as the editor opens, and riff 2 has none.
    EXPECT_NE (backdrop (image, 0), juce::Colours::transparentBlack);
    EXPECT_EQ (backdrop (image, 2), juce::Colours::transparentBlack);

    // Selecting riff 2 moves the backdrop from riff 0 to riff 2.
    manager().setSelectedRiff (2);
    drainMessages();
    image = own();
    EXPECT_EQ (backdrop (image, 0), juce::Colours::transparentBlack);
    EXPECT_NE (backdrop (image, 2), juce::Colours::transparentBlack);

    // A soft dark shadow below each bevel, following the panel's size.
    const auto shadowBelow = [&] (const juce::Image& i) {
        const auto b = p.bevels[0]->getBounds();
        // Sampled 5 pixels below the first bevel: it must be visible and nearly black.
        const auto c = pixel (i, b.getCentreX(), b.getBottom() + 5);
        return c.getAlpha() > 0 && c.getBrightness() < 0.1f;
    };
    EXPECT_TRUE (shadowBelow (image));
    // The panel follows the editor's size, and the shadow must still be there at width 820.
    editor->setSize (820, 615);
    drainMessages();
    EXPECT_EQ (p.getWidth(), 820);
    EXPECT_TRUE (shadowBelow (render (p.getWidth(), p.getHeight(), [&] (juce::Graphics& g) { p.paint (g); })));

    // Names: white while the riff is on, grey while off; a drag over lights the button.
    EXPECT_EQ (textColour (recordGlyphs (*p.riffButtons[0])), C::whiteText);
    EXPECT_EQ (textColour (recordGlyphs (*p.riffButtons[1])), C::greyText);
    auto& b = *p.riffButtons[3];
    // "rd0" is the text describe(0) produces, so the button takes it as a riff drag.
    juce::DragAndDropTarget::SourceDetails details { "rd0", nullptr, {} };
    b.itemDragEnter (details);
    // While the drag hovers, a point one eighth down the button is lit. It is clear again after
    // the exit.
    EXPECT_TRUE (pixelIs (snapshot (b), b.getWidth() / 2, b.getHeight() / 8, C::gradientLeft));
    b.itemDragExit (details);
    EXPECT_TRUE (pixelIs (snapshot (b), b.getWidth() / 2, b.getHeight() / 8, juce::Colours::transparentBlack));

    // The stepper's number sits on a circle.
    auto& s = *p.infinityStepper;
    // The circle's side is 90 % of the stepper's height. Its box is centred but shifted right by
    // 18 % of the width.
    const int side = (int) (0.9f * (float) s.getHeight());
    const int x0 = (int) (0.18f * (float) s.getWidth()) + (s.getWidth() - side) / 2, y0 = (s.getHeight() - side) / 2;
    auto stepper = render (s.getWidth(), s.getHeight(), [&] (juce::Graphics& g) { s.paint (g); });
    // A fifth of the way down the circle's middle lies inside the disc, while the corner of its
    // bounding square lies outside.
    EXPECT_TRUE (pixelIs (stepper, x0 + side / 2, y0 + side / 5, C::controlBackground));
    EXPECT_TRUE (pixelIs (stepper, x0 + 1, y0 + 1, juce::Colours::transparentBlack));
}
