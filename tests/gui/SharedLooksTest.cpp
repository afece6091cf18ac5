// The button and combo looks that several panels share.
#include "Colours.h"
#include "ComboLAF.h"
#include "Fonts.h"
#include "GuiSupport.h"
#include "HeaderButtonLAF.h"
#include "PanelButtonLAF.h"

using namespace zarvel;

namespace
{
using zt::names::down;
using zt::names::none;
using zt::names::normal;
using zt::names::over;

struct FillCase
{
    zt::ButtonPose pose;
    juce::Point<int> at;
    juce::Colour expected;
};

// Draws an unlabelled TextButton in each pose and checks the colour of one pixel, so that pixel
// shows only the look's fill.
void checkFills (juce::LookAndFeel& look, const std::vector<FillCase>& cases)
{
    juce::TextButton button; // no text: only fills are drawn

    for (auto& c : cases)
    {
        // Names the size, the toggle, the state and the point in the trace, so a failing case can
        // be found in the list.
        SCOPED_TRACE (juce::String (c.pose.width) + "x" + juce::String (c.pose.height) + (c.pose.on ? " on " : " off ")
                      + zt::stateName (c.pose.state) + " at " + c.at.toString());
        auto image = zt::drawButton (button, look, c.pose);
        EXPECT_TRUE (zt::pixelIs (image, c.at.x, c.at.y, c.expected));
    }
}

struct TextCase
{
    zt::ButtonPose pose;
    juce::Colour expected;
};

// Checks the colour of the recorded glyphs of "Undo" in each pose; the count is asserted first, so
// text that is cut short or missing fails before its colour is compared.
void checkTextColours (juce::LookAndFeel& look, const std::vector<TextCase>& cases)
{
    juce::TextButton button ("Undo");

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pose.on ? "on " : "off ") + zt::stateName (c.pose.state) + (c.pose.enabled ? "" : " disabled"));
        auto glyphs = zt::buttonGlyphs (button, look, c.pose);
        ASSERT_EQ (glyphs.size(), 4u);
        EXPECT_EQ (zt::textColour (glyphs), c.expected);
    }
}
} // namespace

// The fill depends only on the toggle state: dark when off and blue when on, whatever the hover or
// press state. At 30 high the margin is 3, so rows 2 and 27 stay transparent; at 9 high there is
// no margin.
TEST (HeaderButtonLook, FillsByToggleStateOnlyInsideItsMargins)
{
    HeaderButtonLAF look;
    const auto blue = Colours::blueButtonsAndSliders, dark = Colours::controlBackground;

    checkFills (look, {
                          // 30 high: margin 3, so rows 3 to 26 are filled
                          { { 80, 30, false, normal }, { 40, 15 }, dark },
                          { { 80, 30, false, normal }, { 40, 3 }, dark },
                          { { 80, 30, false, normal }, { 40, 2 }, none },
                          { { 80, 30, false, normal }, { 40, 27 }, none },
                          { { 80, 30, true, normal }, { 40, 15 }, blue },
                          // pressing or hovering never changes the fill
                          { { 80, 30, false, down }, { 40, 15 }, dark },
                          { { 80, 30, false, over }, { 40, 15 }, dark },
                          { { 80, 30, true, down }, { 40, 15 }, blue },
                          // 9 high: no margin, the full height is filled
                          { { 80, 9, false, normal }, { 40, 0 }, dark },
                          { { 80, 9, true, normal }, { 40, 8 }, blue },
                      });
}

// Text is grey when off and not pressed, and white when pressed or on, whether or not the button
// is enabled. At 30 high the font is 16.5 high, 55 % of the button's height.
TEST (HeaderButtonLook, TextIsWhiteWhileDownOrOnAndTheFontFollowsTheButtonHeight)
{
    HeaderButtonLAF look;
    checkTextColours (look, {
                                { { 80, 30, false, normal }, Colours::greyText },
                                { { 80, 30, false, over }, Colours::greyText },
                                { { 80, 30, false, down }, Colours::whiteText },
                                { { 80, 30, true, normal }, Colours::whiteText },
                                { { 80, 30, true, over, false }, Colours::whiteText },
                                { { 80, 30, false, normal, false }, Colours::greyText },
                            });

    juce::TextButton button ("Undo");
    button.setSize (80, 30);
    auto font = look.getTextButtonFont (button, 999); // the height argument is not used
    EXPECT_FLOAT_EQ (font.getHeight(), 16.5f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.1f);
    EXPECT_EQ (font.getTypefacePtr(), Fonts::fonts().extraboldFont.getTypefacePtr());

    // The drawn glyphs are checked as well, so the font that is actually drawn matches the one the
    // look reports.
    auto glyphs = zt::buttonGlyphs (button, look, { 80, 30 });
    ASSERT_FALSE (glyphs.empty());
    EXPECT_FLOAT_EQ (glyphs.front().font.getHeight(), 16.5f);
}

// A DrawableButton paints nothing of its own: every one of its 40 x 40 pixels stays transparent in
// all six poses.
TEST (HeaderButtonLook, IconButtonsPaintNoBackgroundInAnyState)
{
    HeaderButtonLAF look;
    juce::DrawableButton button ("icon", juce::DrawableButton::ImageFitted);

    for (auto on : { false, true })
        for (auto state : { normal, over, down })
        {
            auto image = zt::drawButton (button, look, { 40, 40, on, state });
            EXPECT_EQ (zt::countPixels (image, image.getBounds(), none, 0), 40 * 40) << on << " " << zt::stateName (state);
        }
}

// A pill in savePresetButton that turns controlDown only while pressed; its transparent corner at
// (0, 0) shows the rounding.
TEST (PanelButtonLook, PillDarkerWhileDownAndTheSameWhenToggled)
{
    PanelButtonLAF look;
    checkFills (look, {
                          { { 100, 30, false, normal }, { 50, 0 }, Colours::savePresetButton },
                          { { 100, 30, false, normal }, { 0, 0 }, none }, // a pill: corners are round
                          { { 100, 30, false, over }, { 50, 29 }, Colours::savePresetButton },
                          { { 100, 30, false, down }, { 50, 15 }, Colours::controlDown },
                          { { 100, 30, true, normal }, { 50, 15 }, Colours::savePresetButton },
                      });

    juce::TextButton button ("Save");
    auto off = zt::drawButton (button, look, { 100, 30, false, normal });
    auto on = zt::drawButton (button, look, { 100, 30, true, normal });
    // Being toggled on must change nothing, so the two images are compared first by their count of
    // transparent pixels and then pixel by pixel.
    EXPECT_EQ (zt::countPixels (on, on.getBounds(), none, 0), zt::countPixels (off, off.getBounds(), none, 0));

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ (on.getPixelAt (x, y), off.getPixelAt (x, y)) << x << ", " << y;
}

// Text is white in every state, including disabled; at 30 high it uses the bold font at 13.5, 45 %
// of the height.
TEST (PanelButtonLook, WhiteBoldTextInEveryState)
{
    PanelButtonLAF look;
    checkTextColours (look, {
                                { { 100, 30, false, normal }, Colours::whiteText },
                                { { 100, 30, false, down }, Colours::whiteText },
                                { { 100, 30, true, over }, Colours::whiteText },
                                { { 100, 30, false, normal, false }, Colours::whiteText },
                            });

    juce::TextButton button ("Undo");
    auto glyphs = zt::buttonGlyphs (button, look, { 100, 30 });
    ASSERT_FALSE (glyphs.empty());
    EXPECT_FLOAT_EQ (glyphs.front().font.getHeight(), 13.5f);
    EXPECT_EQ (glyphs.front().font.getTypefacePtr(), Fonts::fonts().boldFont.getTypefacePtr());
}

//==============================================================================
TEST (ComboLook, BottomCornersSquareOnlyWhileThePopupShows)
{
    // The top corners are always cut by rounding. The bottom corners are inside the shape only
    // while the popup is open, so the box meets the popup edge to edge. The centre is always
    // inside.
    for (auto open : { false, true })
    {
        auto shape = ComboLAF::boxShape (120.0f, 30.0f, open);
        EXPECT_FALSE (shape.contains (0.5f, 0.5f)) << open;
        EXPECT_FALSE (shape.contains (119.5f, 0.5f)) << open;
        EXPECT_EQ (shape.contains (0.5f, 29.5f), open);
        EXPECT_EQ (shape.contains (119.5f, 29.5f), open);
        EXPECT_TRUE (shape.contains (60.0f, 15.0f));
    }
}

// The box runs in a real window so that showPopup opens a menu.
TEST (ComboLook, AnOpenBoxSitsSquareOnItsPopupWithTheActiveArrow)
{
    ComboLAF look;
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.addItemList ({ "Channel 1", "Channel 2" }, 1);
    box.setSelectedId (1, juce::dontSendNotification);
    zt::Window window (box, { 200, 200, 120, 30 });

    // Covers the rightmost 24 pixels, where the arrow is drawn; closed and open use the arrow
    // fills 0xFFEEEEEE and 0xFF646A75.
    auto arrowArea = juce::Rectangle<int> (96, 6, 24, 18);
    auto check = [&] (bool open) {
        SCOPED_TRACE (open ? "open" : "closed");
        ASSERT_EQ (box.isPopupActive(), open);
        auto image = zt::snapshot (box);
        // Row 28 near both ends is filled only while the popup shows, because the bottom corners
        // are then square.
        EXPECT_TRUE (zt::pixelIs (image, 1, 28, open ? Colours::controlBackground : none));
        EXPECT_TRUE (zt::pixelIs (image, 118, 28, open ? Colours::controlBackground : none));
        EXPECT_TRUE (zt::pixelIs (image, 0, 0, none));
        EXPECT_TRUE (zt::pixelIs (image, 5, 15, Colours::controlBackground));

        // The arrow images differ only in their fill.
        auto closedArrow = juce::Colour (0xFFEEEEEE), openArrow = juce::Colour (0xFF646A75);
        EXPECT_GT (zt::countPixels (image, arrowArea, open ? openArrow : closedArrow), 0);
        EXPECT_EQ (zt::countPixels (image, arrowArea, open ? closedArrow : openArrow), 0);
    };

    check (false);
    box.showPopup();
    check (true);
    box.hidePopup();
    check (false);

    zt::pump (20); // lets the dismissed menu window go
    box.setLookAndFeel (nullptr);
}

// The label starts half a height in from the left, truncated, and ends one height from the right,
// with its width never below zero. For 201 x 25 this gives x = 12 and a width of 201 - 12 - 25 =
// 164. A box narrower than half its height puts the label at its right edge, 0 wide.
TEST (ComboLook, LabelSitsBetweenHalfAHeightAndOneHeightFromTheEnds)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> expected;
    };

    const Case cases[] = {
        { 120, 30, { 15, 0, 75, 30 } },
        { 40, 30, { 15, 0, 0, 30 } },
        { 10, 30, { 10, 0, 0, 30 } }, // narrower than half its height
        { 201, 25, { 12, 0, 164, 25 } },
    };

    ComboLAF look;
    juce::ComboBox box;
    juce::Label label;

    for (auto& c : cases)
    {
        box.setSize (c.w, c.h);
        label.setJustificationType (juce::Justification::left);
        look.positionComboBoxText (box, label);
        EXPECT_EQ (label.getBounds(), c.expected) << c.w << "x" << c.h;
        // The font is 40 % of the box height, and the text is centred and white whatever
        // justification the label had.
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), (float) c.h * 40.0f * 0.01f);
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
        EXPECT_EQ (label.findColour (juce::Label::textColourId), Colours::whiteText);
    }

    // Setting textColour replaces white as the label's text colour.
    look.textColour = juce::Colours::red;
    look.positionComboBoxText (box, label);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colours::red);
}

TEST (ComboLook, PopupOptionsAndItemSizes)
{
    ComboLAF look;
    juce::ComboBox box;
    box.setSize (150, 30);
    juce::Label label;
    label.setSize (75, 28);

    // The menu is at least as wide as the box and has up to 6 columns. Its items are as high as
    // the label, 28 here. The box has no items, so the item that must be visible is 0. No parent
    // component is given for the menu.
    auto options = look.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getTargetComponent(), &box);
    EXPECT_EQ (options.getMinimumWidth(), 150);
    EXPECT_EQ (options.getMaximumNumColumns(), 6);
    EXPECT_EQ (options.getStandardItemHeight(), 28);
    EXPECT_EQ (options.getItemThatMustBeVisible(), 0);
    EXPECT_EQ (look.getParentComponentForMenuOptions (options), nullptr);

    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 12.0f);

    // The width of "Channel 10" in the extrabold popup font at a given height, rounded up.
    auto widthAt = [] (float height) { return (int) std::ceil (Fonts::extrabold (height, 0.1f).getStringWidthFloat ("Channel 10")); };

    struct Case
    {
        int standard;
        bool separator;
        int height, width;
    };

    // The item height is the standard height, or round(12 x 1.3) = 16 when that is 0. The font is
    // 12 high unless the item is too small for it: at 13, 13 / 1.3 = 10. The width is the text
    // width plus the item height.
    const Case cases[] = {
        { 30, false, 30, widthAt (12.0f) + 30 },
        { 13, false, 13, widthAt (13.0f / 1.3f) + 13 }, // the font shrinks to fit the item
        { 0, false, 16, widthAt (12.0f) + 16 }, // 12 x 1.3 = 15.6 rounds to 16
        { 30, true, 30, widthAt (12.0f) + 30 }, // separators are sized like items
    };

    for (auto& c : cases)
    {
        int w = -1, h = -1;
        look.getIdealPopupMenuItemSize ("Channel 10", c.separator, c.standard, w, h);
        EXPECT_EQ (h, c.height) << c.standard;
        EXPECT_EQ (w, c.width) << c.standard;
    }
}

TEST (ComboLook, PopupItemsFillWhenHighlightedAndInsetTheirText)
{
    // At 24 high the text area is inset by 1 pixel vertically and by 6 horizontally when 200 wide,
    // or 3 when 60 wide. A 1 x 1 item leaves an area of width 0.
    EXPECT_EQ (ComboLAF::popupTextArea ({ 0, 0, 200, 24 }), juce::Rectangle<int> (6, 1, 188, 22));
    EXPECT_EQ (ComboLAF::popupTextArea ({ 0, 0, 60, 24 }), juce::Rectangle<int> (3, 1, 54, 22));
    EXPECT_EQ (ComboLAF::popupTextArea ({ 0, 0, 1, 1 }).getWidth(), 0);

    ComboLAF look;
    // Returns a drawing function for one 200 x 24 item; the first flag passed is false, so it is
    // never a separator.
    auto item = [&] (bool active, bool highlighted, bool ticked, const juce::String& text = {}) {
        return [=, &look] (juce::Graphics& g) {
            look.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, active, highlighted, ticked, false, text, {}, nullptr, nullptr);
        };
    };

    // Only an item that is both active and highlighted fills with popupBackground, from (1, 1) to
    // (198, 22); the corner pixel at (0, 0) stays transparent.
    auto lit = zt::render (200, 24, item (true, true, false));
    EXPECT_TRUE (zt::pixelIs (lit, 1, 1, Colours::popupBackground));
    EXPECT_TRUE (zt::pixelIs (lit, 198, 22, Colours::popupBackground));
    EXPECT_TRUE (zt::pixelIs (lit, 0, 0, none));
    EXPECT_TRUE (zt::pixelIs (zt::render (200, 24, item (false, true, false)), 1, 1, none));
    EXPECT_TRUE (zt::pixelIs (zt::render (200, 24, item (true, false, false)), 1, 1, none));

    auto plain = zt::recordGlyphs (200, 24, item (true, false, false, "Omni"));
    auto ticked = zt::recordGlyphs (200, 24, item (true, true, true, "Omni"));
    ASSERT_EQ (plain.size(), 4u);
    EXPECT_EQ (zt::textColour (plain), Colours::whiteText);
    EXPECT_EQ (zt::textColour (ticked), Colours::blueText);
    // "Omni" gives 4 glyphs, white when plain and blue when ticked. The font is 0.45 of the
    // 22-pixel text area, 9.9 high.
    EXPECT_FLOAT_EQ (plain.front().font.getHeight(), 0.45f * 22.0f);

    // The menu background fills every pixel with controlBackground.
    auto background = zt::render (50, 80, [&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 50, 80); });
    EXPECT_EQ (zt::countPixels (background, background.getBounds(), Colours::controlBackground, 0), 50 * 80);
}
