/*
 * Draws the transport toggle. The background is a dark rounded band, darker while held. A symbol
 * square at the left shows a play triangle while the toggle is off and a stop square while it is
 * on. The caption is centred to the right of that square in white, whatever the highlight or press
 * state.
 */
#include "TransportToggleLAF.h"
#include "Colours.h"
#include "Fonts.h"
#include "Percent.h"

namespace zarvel
{

namespace
{
    /** The square at the left end that holds the play or stop symbol. */
    juce::Rectangle<float> symbolArea (const juce::Button& button)
    {
        auto h = (float) button.getHeight();
        // The square is as wide as the button is high, inset 30 percent on every side; a 40-pixel
        // button gets a 16-pixel symbol.
        return juce::Rectangle<float> (0.0f, 0.0f, h, h).reduced (Percent::of (h, 30.0f));
    }
} // namespace

void TransportToggleLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                               bool shouldDrawButtonAsDown)
{
    auto w = (float) button.getWidth(), h = (float) button.getHeight();

    g.setColour (shouldDrawButtonAsDown ? Colours::controlDown : Colours::controlBackground);
    // The band covers the middle 80 percent of the height, with corners a quarter of the height.
    g.fillRoundedRectangle (0.0f, 0.1f * h, w, 0.8f * h, Percent::of (h, 25.0f));

    auto symbol = symbolArea (button);

    // While toggled on, the stop square is drawn; otherwise the triangle points right from the
    // square's left edge to the middle of its right edge.
    if (button.getToggleState())
    {
        g.setColour (Colours::transportStop);
        g.fillRoundedRectangle (symbol, Percent::of (symbol.getWidth(), 15.0f));
    }
    else
    {
        juce::Path play;
        play.addTriangle (symbol.getTopLeft(), symbol.getBottomLeft(), { symbol.getRight(), symbol.getCentreY() });
        g.setColour (Colours::transportPlay);
        g.fillPath (play);
    }
}

juce::Font TransportToggleLAF::getTextButtonFont (juce::TextButton& button, int)
{
    return Fonts::extrabold (Percent::of ((float) button.getHeight(), 43.0f), 0.1f);
}

void TransportToggleLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    auto w = button.getWidth(), h = button.getHeight();

    g.setFont (getTextButtonFont (button, h));
    g.setColour (Colours::whiteText);
    // The text starts after the h-wide symbol square and keeps 2 pixels top and bottom. It may be
    // squeezed to 80 percent of its width before drawFittedText shortens it.
    g.drawFittedText (button.getButtonText(), h, 2, juce::jmax (w - h - 2, 0), juce::jmax (h - 4, 0),
                      juce::Justification::centred, 1, 0.8f);
}

} // namespace zarvel
