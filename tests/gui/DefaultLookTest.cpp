// The editor's default look and its two masks.
#include "Colours.h"
#include "DefaultLAF.h"
#include "Fonts.h"
#include "GuiSupport.h"
#include "MaskButton.h"
#include "TopMaskArea.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

using namespace zarvel;

namespace
{
using zt::names::down;
using zt::names::none;
using zt::names::normal;
using zt::names::over;

// The address of the look JUCE currently treats as its default, which is what the install tests
// compare against.
juce::LookAndFeel* currentDefault() { return &juce::LookAndFeel::getDefaultLookAndFeel(); }

/** The contrast ratio of two opaque colours, 1 to 21 (the web's accessibility measure). */
float contrast (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c) {
        const auto linear = [] (juce::uint8 v) {
            const auto s = (float) v / 255.0f;
            // Maps an 8-bit sRGB channel to linear light. For example, 255 gives s = 1 and 1^2.4 =
            // 1, while small values use the straight division instead.
            return s <= 0.03928f ? s / 12.92f : std::pow ((s + 0.055f) / 1.055f, 2.4f);
        };
        return 0.2126f * linear (c.getRed()) + 0.7152f * linear (c.getGreen()) + 0.0722f * linear (c.getBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    // Putting the larger luminance over the smaller makes the result independent of argument
    // order. The added 0.05 keeps pure black from dividing by zero.
    return (juce::jmax (la, lb) + 0.05f) / (juce::jmin (la, lb) + 0.05f);
}

/** Every text button inside c, at any depth. */
void collectTextButtons (juce::Component& c, std::vector<juce::TextButton*>& found)
{
    for (auto* child : c.getChildren())
    {
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            found.push_back (b);

        // The search recurses into every child, buttons included, so text buttons nested anywhere
        // in the tree are found depth first.
        collectTextButtons (*child, found);
    }
}
} // namespace

TEST (DefaultLook, PillIsDarkerOnlyWhileDown)
{
    DefaultLAF look;
    juce::TextButton button;

    struct Case
    {
        zt::ButtonPose pose;
        juce::Colour expected;
    };

    // Each pose is width, height, on, state. Only the down state darkens the pill; being on alone
    // keeps the normal background.
    const Case cases[] = {
        { { 100, 30, false, normal }, Colours::controlBackground },
        { { 100, 30, false, over }, Colours::controlBackground },
        { { 100, 30, true, normal }, Colours::controlBackground },
        { { 100, 30, false, down }, Colours::controlDown },
        { { 100, 30, true, down }, Colours::controlDown },
    };

    for (auto& c : cases)
    {
        auto image = zt::drawButton (button, look, c.pose);
        EXPECT_TRUE (zt::pixelIs (image, 50, 15, c.expected)) << c.pose.on << zt::stateName (c.pose.state);
        EXPECT_TRUE (zt::pixelIs (image, 50, 0, c.expected));
        // The corner pixel stays transparent because the ends are rounded. The centre (50, 15) and
        // the top-middle (50, 0) show the fill.
        EXPECT_TRUE (zt::pixelIs (image, 0, 0, none)); // a pill: round ends
    }
}

TEST (DefaultLook, TextIsWhiteUnderTheMouseOrWhenOnAndNeverDependsOnEnablement)
{
    DefaultLAF look;
    juce::TextButton button ("Clear");
    const auto resting = Colours::sliderInactive;

    struct Case
    {
        zt::ButtonPose pose;
        juce::Colour expected;
    };

    // A fifth pose field of false disables the button. The disabled cases match their enabled
    // twins, so the text colour depends only on the on flag and the mouse.
    const Case cases[] = {
        { { 100, 30, false, normal }, resting },
        { { 100, 30, false, over }, Colours::whiteText },
        { { 100, 30, false, down }, Colours::whiteText }, // a held button is under the mouse
        { { 100, 30, true, normal }, Colours::whiteText },
        { { 100, 30, false, normal, false }, resting },
        { { 100, 30, true, normal, false }, Colours::whiteText },
    };

    for (auto& c : cases)
    {
        auto glyphs = zt::buttonGlyphs (button, look, c.pose);
        // Five glyphs, one per letter of "Clear".
        ASSERT_EQ (glyphs.size(), 5u);
        EXPECT_EQ (zt::textColour (glyphs), c.expected) << c.pose.on << zt::stateName (c.pose.state) << c.pose.enabled;
    }

    // A button's own text colours win over the look's.
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::orange);
    EXPECT_EQ (zt::textColour (zt::buttonGlyphs (button, look, { 100, 30 })), juce::Colours::orange);
    // The orange override is removed so the height checks below use the look's own colour.
    button.removeColour (juce::TextButton::textColourOffId);

    // 4 pixels high or less leaves no room for text.
    EXPECT_TRUE (zt::buttonGlyphs (button, look, { 100, 4 }).empty());
    EXPECT_FALSE (zt::buttonGlyphs (button, look, { 100, 5 }).empty());
}

TEST (DefaultLook, TheFileChoosersButtonsAreReadableOnTheirPills)
{
    // The non-native file chooser of the export, import and MIDI save dialogs, under the default
    // look as the editor installs it.
    DefaultLAF look;
    // Installing makes this look the default, so the dialog's components pick it up without
    // setLookAndFeel.
    look.install();

    // One save-mode and one open-mode browser, each building its own buttons.
    for (int flags : { juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                       juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectMultipleItems })
    {
        juce::WildcardFileFilter filter ("*.kzp", {}, "Preset files");
        juce::FileBrowserComponent browser (flags, juce::File::getSpecialLocation (juce::File::tempDirectory), &filter, nullptr);
        juce::FileChooserDialogBox dialog ("Export preset file..", {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId));
        dialog.setSize (600, 400);

        std::vector<juce::TextButton*> buttons;
        collectTextButtons (dialog, buttons);
        juce::StringArray texts;

        for (auto* b : buttons)
        {
            if (! b->isVisible())
                continue;

            texts.add (b->getButtonText());
            // Only the middle half of the width is sampled, which keeps clear of the pill's
            // rounded, transparent ends.
            const auto pill = zt::dominantOpaqueColour (zt::snapshot (*b), { b->getWidth() / 4, 0, b->getWidth() / 2, b->getHeight() });
            const auto text = zt::textColour (zt::recordGlyphs (*b));
            // 4.5 is the minimum contrast the web's accessibility measure sets for normal text.
            EXPECT_GE (contrast (text, pill), 4.5f) << b->getButtonText() << ": " << text.toDisplayString (false) << " on " << pill.toDisplayString (false);
        }

        // These two checks make sure the loop actually saw the dialog's buttons and did not pass
        // on an empty list.
        EXPECT_TRUE (texts.contains ("Cancel")) << texts.joinIntoString (", ");
        EXPECT_TRUE (texts.contains (browser.getActionVerb())) << texts.joinIntoString (", ");
    }
}

TEST (DefaultLook, FontIsExtraboldAt43PercentOfTheButtonsOwnHeight)
{
    DefaultLAF look;
    juce::TextButton button ("Clear");

    // The height is 0.43 times the button's height: 10 gives 4.3, 33 gives 14.19 and 100 gives 43.
    for (auto [h, expected] : { std::pair (10, 4.3f), std::pair (33, 14.19f), std::pair (100, 43.0f) })
    {
        button.setSize (80, h);
        auto font = look.getTextButtonFont (button, 1);
        EXPECT_FLOAT_EQ (font.getHeight(), expected) << h;
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.1f);
        EXPECT_EQ (font.getTypefacePtr(), Fonts::fonts().extraboldFont.getTypefacePtr());
    }
}

TEST (DefaultLook, TextEditorsArePillsInTheirOwnBackgroundAndTheSchemeUsesTheEditorBackground)
{
    DefaultLAF look;
    // The colour scheme's widget background is the editor background, while a text editor's fill
    // uses its own backgroundColourId, here orange.
    EXPECT_EQ (look.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::UIColour::widgetBackground),
               Colours::editorBackground);

    juce::TextEditor editor;
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::orange);
    auto image = zt::render (120, 30, [&] (juce::Graphics& g) { look.fillTextEditorBackground (g, 120, 30, editor); });
    EXPECT_TRUE (zt::pixelIs (image, 60, 15, juce::Colours::orange));
    EXPECT_TRUE (zt::pixelIs (image, 60, 0, juce::Colours::orange));
    // Transparent opposite corners with orange at the centre and top edge show a pill shape.
    EXPECT_TRUE (zt::pixelIs (image, 0, 0, none));
    EXPECT_TRUE (zt::pixelIs (image, 119, 29, none));
}

TEST (DefaultLook, TitleBarCentresTheNameInsideTheTitleSpace)
{
    DefaultLAF look;
    juce::DocumentWindow window ("Zarvel", juce::Colours::black, 0, false);

    auto draw = [&] (int w, int x, int spaceW, bool left) {
        // The inner painter copies w, x, spaceW and left because they are parameters of the outer
        // lambda and would be gone once it returns.
        return [&, w, x, spaceW, left] (juce::Graphics& g) { look.drawDocumentWindowTitleBar (window, g, w, 24, x, spaceW, nullptr, left); };
    };

    auto bar = zt::render (300, 24, draw (300, 30, 240, false));
    EXPECT_TRUE (zt::pixelIs (bar, 2, 2, Colours::editorBackground));
    EXPECT_TRUE (zt::pixelIs (bar, 299, 23, Colours::editorBackground));

    auto font = Fonts::fonts().semiboldFont.withHeight (24 * 0.7f);
    font.setExtraKerningFactor (0.1f);
    // The name's width is measured with the same font the look uses, so the centred start can be
    // predicted as (300 - nameWidth) / 2.
    auto nameWidth = (int) std::ceil (font.getStringWidthFloat ("Zarvel"));

    // Centred on the whole bar, left-aligned at the title space, or pushed right of the space's start.
    auto centred = zt::recordGlyphs (300, 24, draw (300, 30, 240, false));
    ASSERT_EQ (centred.size(), 6u);
    EXPECT_NEAR (centred.front().position.x, (float) ((300 - nameWidth) / 2), 0.5f);
    EXPECT_EQ (zt::textColour (centred), Colours::greyText); // not the active window
    EXPECT_FLOAT_EQ (centred.front().font.getHeight(), 24 * 0.7f);

    EXPECT_NEAR (zt::recordGlyphs (300, 24, draw (300, 30, 240, true)).front().position.x, 30.0f, 0.5f);
    // Centring on the whole bar would start the name left of 150, so it is pushed to the title
    // space's start at 150.
    EXPECT_NEAR (zt::recordGlyphs (300, 24, draw (300, 150, 140, false)).front().position.x, 150.0f, 0.5f);

    // A name wider than the title space ends in an ellipsis inside it.
    window.setName ("A window name far too long for the room");
    // A title space from 40 to 140 must hold every glyph, and fewer glyphs than characters show
    // the name was cut.
    auto cut = zt::recordGlyphs (300, 24, draw (300, 40, 100, false));
    ASSERT_FALSE (cut.empty());
    EXPECT_LT (cut.size(), (size_t) window.getName().length());

    for (auto& glyph : cut)
    {
        EXPECT_GE (glyph.position.x, 39.5f);
        EXPECT_LT (glyph.position.x, 140.0f);
    }

    // A width of 0 draws nothing: all 300 × 24 pixels stay transparent.
    EXPECT_EQ (zt::countPixels (zt::render (300, 24, draw (0, 30, 240, false)), { 0, 0, 300, 24 }, none, 0), 300 * 24);
}

//==============================================================================
TEST (DefaultLook, TheNewestInstalledLookIsTheDefaultAndADestroyedOneNeverStays)
{
    // Every order in which three editors' looks can go, each installed in a given order.
    std::array<int, 3> destroyOrder { 0, 1, 2 };

    // Starting from the sorted order 0, 1, 2, next_permutation visits all six destroy orders
    // before it returns false.
    do
    {
        std::array<std::unique_ptr<DefaultLAF>, 3> looks;
        for (auto& l : looks)
            l = std::make_unique<DefaultLAF>();

        // Installed 1, 0, 2: the newest is not the last built.
        std::vector<DefaultLAF*> installed;
        for (int i : { 1, 0, 2 })
        {
            looks[(size_t) i]->install();
            installed.push_back (looks[(size_t) i].get());
            EXPECT_EQ (currentDefault(), looks[(size_t) i].get());
        }

        for (int i : destroyOrder)
        {
            auto* gone = looks[(size_t) i].get();
            // The installed list mirrors install order minus destroyed looks, so its back is the
            // look the default should fall back to.
            installed.erase (std::find (installed.begin(), installed.end(), gone));
            looks[(size_t) i].reset();

            if (installed.empty())
                EXPECT_EQ (dynamic_cast<DefaultLAF*> (currentDefault()), nullptr);
            else
                EXPECT_EQ (currentDefault(), installed.back()) << "destroyed " << destroyOrder[0] << destroyOrder[1] << destroyOrder[2];
        }
    } while (std::next_permutation (destroyOrder.begin(), destroyOrder.end()));
}

TEST (DefaultLook, ReinstallingMakesALookTheNewestAndControlsWithoutALookUseTheDefault)
{
    auto first = std::make_unique<DefaultLAF>();
    auto second = std::make_unique<DefaultLAF>();
    juce::TextButton button ("Logo");

    first->install();
    second->install();
    // Installing first again makes it the newest, even though second was installed after it.
    first->install();
    EXPECT_EQ (&button.getLookAndFeel(), first.get());

    first.reset();
    EXPECT_EQ (&button.getLookAndFeel(), second.get());

    // Another look made the default by someone else is left alone when ours goes.
    juce::LookAndFeel_V4 other;
    juce::LookAndFeel::setDefaultLookAndFeel (&other);
    second.reset();
    EXPECT_EQ (currentDefault(), &other);
    // Resetting the default keeps later tests from seeing this stack-local look once it is
    // destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
TEST (Masks, MaskIsHalfBlackInEveryStateAndTopStripIsEditorBackground)
{
    MaskButton mask;
    EXPECT_FALSE (mask.getWantsKeyboardFocus());
    EXPECT_TRUE (mask.getName().isEmpty());
    mask.setSize (64, 48);

    for (auto state : { normal, over, down })
    {
        mask.setState (state);
        auto image = zt::snapshot (mask);
        // Every pixel must be exactly the ARGB value 0x80000000, black at alpha 0x80, whether the
        // mask is normal, hovered or held.
        EXPECT_EQ (zt::countPixels (image, image.getBounds(), juce::Colour (0x80000000), 0), 64 * 48) << zt::stateName (state);
    }

    TopMaskArea strip;
    strip.setSize (1024, 7);
    auto image = zt::snapshot (strip);
    EXPECT_EQ (zt::countPixels (image, image.getBounds(), Colours::editorBackground, 0), 1024 * 7);
}

TEST (DefaultLook, TitleIsWhiteWhileItsWindowIsActive)
{
    DefaultLAF look;
    juce::DocumentWindow window ("Zarvel", juce::Colours::black, 0, false);
    // With the native title bar off, the look draws the title. Up to 1000 ms is allowed for the
    // shown window to become active, which turns the name white instead of the grey shown while
    // inactive.
    window.setUsingNativeTitleBar (false);
    zt::Window shown (window, { 100, 100, 300, 200 });
    ASSERT_TRUE (zt::pumpUntil ([&] { return window.isActiveWindow(); }, 1000));

    auto glyphs = zt::recordGlyphs (300, 24, [&] (juce::Graphics& g) { look.drawDocumentWindowTitleBar (window, g, 300, 24, 30, 240, nullptr, false); });
    EXPECT_EQ (zt::textColour (glyphs), Colours::whiteText);
}
