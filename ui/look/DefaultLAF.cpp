/*
 * Supplies the editor's default look and keeps the process-wide default pointed at a live one. A
 * function-local list holds the installed looks, oldest first. install moves a look to the end and
 * makes it the default. The destructor drops the look and, if it was the default, hands the
 * default to the newest look left, or passes nullptr when none is left. The look itself draws
 * pill-shaped text buttons and text editor backgrounds and a flat title bar.
 */
#include "DefaultLAF.h"
#include "Colours.h"
#include "Fonts.h"
#include "Percent.h"
#include <algorithm>
#include <vector>

namespace zarvel
{

namespace
{
    /** The installed looks still alive, oldest first. */
    std::vector<DefaultLAF*>& installedLooks()
    {
        // A function-local static, built on first use, so it exists whenever a look installs or
        // destroys itself.
        static std::vector<DefaultLAF*> looks;
        return looks;
    }

    void forget (DefaultLAF* look)
    {
        auto& looks = installedLooks();
        // Erase-remove drops every entry for this look, and does nothing when the look is absent.
        looks.erase (std::remove (looks.begin(), looks.end(), look), looks.end());
    }
} // namespace

DefaultLAF::DefaultLAF()
{
    // The current scheme is copied, one colour is changed and the copy is set back, so the other
    // scheme colours stay as they were.
    auto scheme = getCurrentColourScheme();
    scheme.setUIColour (ColourScheme::UIColour::widgetBackground, Colours::editorBackground);
    setColourScheme (scheme);

    // The framework's own dialogs (file choosers, alerts) draw their buttons with this look too:
    // their resting text must stay readable on the dark pill.
    setColour (juce::TextButton::textColourOffId, Colours::sliderInactive);
    setColour (juce::TextButton::textColourOnId, Colours::whiteText);
}

DefaultLAF::~DefaultLAF()
{
    JUCE_ASSERT_MESSAGE_THREAD
    forget (this);

    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
    {
        auto& looks = installedLooks();
        // forget ran first, so this look cannot be handed back to itself. The default moves before
        // the object is gone.
        juce::LookAndFeel::setDefaultLookAndFeel (looks.empty() ? nullptr : looks.back());
    }
}

void DefaultLAF::install()
{
    JUCE_ASSERT_MESSAGE_THREAD
    forget (this);
    installedLooks().push_back (this);
    juce::LookAndFeel::setDefaultLookAndFeel (this);
}

void DefaultLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                       bool shouldDrawButtonAsDown)
{
    auto h = (float) button.getHeight();

    g.setColour (shouldDrawButtonAsDown ? Colours::controlDown : Colours::controlBackground);
    // The corner radius is half the height, so the ends are full semicircles.
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), Percent::of (h, 50.0f));
}

juce::Font DefaultLAF::getTextButtonFont (juce::TextButton& button, int)
{
    return Fonts::extrabold (Percent::of ((float) button.getHeight(), 43.0f), 0.1f);
}

void DefaultLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted, bool)
{
    // A held button counts as under the mouse, so it is white too.
    auto w = button.getWidth(), h = button.getHeight();

    g.setFont (getTextButtonFont (button, h));
    const bool lit = shouldDrawButtonAsHighlighted || button.getToggleState();
    // Colours are looked up on the button, so a button or its parents can override the ones the
    // constructor sets.
    g.setColour (button.findColour (lit ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    g.drawFittedText (button.getButtonText(), 2, 2, juce::jmax (w - 4, 0), juce::jmax (h - 4, 0),
                      juce::Justification::centred, 1, 0.8f);
}

void DefaultLAF::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    // The background colour comes from the editor, and half-height corners make it a pill.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, (float) height * 0.5f);
}

void DefaultLAF::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                             int titleSpaceX, int titleSpaceW, const juce::Image*,
                                             bool drawTitleTextOnLeft)
{
    // Nothing is drawn when either side is zero.
    if (w * h == 0)
        return;

    g.setColour (Colours::editorBackground);
    g.fillRect (0, 0, w, h);

    auto font = Fonts::fonts().semiboldFont.withHeight ((float) h * 0.7f);
    font.setExtraKerningFactor (0.1f);

    auto name = window.getName();
    // The name's width is rounded up, but never wider than the title space.
    auto textW = juce::jmin ((int) std::ceil (font.getStringWidthFloat (name)), titleSpaceW);
    // Centred on the whole bar, but never left of the title space: a 400-pixel bar and a 100-pixel
    // name start at 150 unless titleSpaceX is larger.
    auto textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - textW) / 2);

    // When the text would run past the title space, it is moved left to end at the space's right
    // edge.
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    g.setFont (font);
    g.setColour (window.isActiveWindow() ? Colours::whiteText : Colours::greyText);
    g.drawText (name, textX, 0, textW, h, juce::Justification::centredLeft, true);
}

} // namespace zarvel
