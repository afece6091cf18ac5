/*
 * Draws an ON/OFF switch from the toggle state alone; a click flips that state. All of it is laid
 * out in fractions of the size: a margin of 3% of h top and bottom, with the upper half of the
 * rest holding the two words and the track, and the lower half holding the light. draw() is
 * static, so the octave switch reuses it without the light and in other colours.
 */
#include "SwitchButton.h"
#include "Colours.h"
#include "Fonts.h"
#include "Images.h"
#include "Percent.h"

namespace zarvel
{

namespace
{
    // This is the upper half of the inner band. With h 40: m is 1.2 and inner is 37.6, so the row
    // starts at 1.2 and is 18.8 tall.
    juce::Rectangle<float> textRow (float w, float h)
    {
        const float m = Percent::of (h, 3.0f);
        const float inner = h - 2.0f * m;
        return { 0.0f, m, w, inner * 0.5f };
    }
} // namespace

SwitchButton::SwitchButton()
    : juce::Button ({})
{
    setClickingTogglesState (true);
}

void SwitchButton::paintButton (juce::Graphics& g, bool, bool)
{
    draw (g, (float) getWidth(), (float) getHeight(), getToggleState(), false);
}

juce::Rectangle<float> SwitchButton::lightBox (float w, float h, bool on)
{
    const float m = Percent::of (h, 3.0f);
    const float inner = h - 2.0f * m;
    const juce::Rectangle<float> row { 0.0f, m + inner * 0.5f, w, inner * 0.5f };
    // The light takes 30% of w in the lower row, at the left when on and at the right when off.
    const float bw = juce::jmin (w, Percent::of (w, 30.0f));
    return on ? row.withWidth (bw) : row.withTrimmedLeft (w - bw);
}

juce::Rectangle<float> SwitchButton::track (float w, float h)
{
    auto t = textRow (w, h);
    // The track is the middle between two word areas of 33% of w each. With w 100, it runs from 33
    // to 67.
    const float onWidth = juce::jmin (w, Percent::of (w, 33.0f));
    auto rest = t.withTrimmedLeft (onWidth);
    const float offWidth = juce::jmin (rest.getWidth(), Percent::of (w, 33.0f));
    return rest.withTrimmedRight (offWidth);
}

void SwitchButton::draw (juce::Graphics& g, float w, float h, bool on, bool octaveKind)
{
    if (! octaveKind)
    {
        auto box = lightBox (w, h, on);
        const float d = Percent::of (w, 4.0f);
        g.setColour (Colours::gradientRight);
        g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (box.getCentre()));

        if (const auto& glow = Images::images().greenGlow; glow != nullptr)
            glow->drawWithin (g, box.expanded (Percent::of (h, 10.0f)), juce::RectanglePlacement::centred, 1.0f);
    }

    const auto t = textRow (w, h);
    const float onWidth = juce::jmin (w, Percent::of (w, 33.0f));
    const auto onArea = t.withWidth (onWidth);
    const auto rest = t.withTrimmedLeft (onWidth);
    const float offWidth = juce::jmin (rest.getWidth(), Percent::of (w, 33.0f));
    // The OFF area is the rightmost part of what is left, mirroring the ON area at the left.
    const auto offArea = rest.withTrimmedLeft (rest.getWidth() - offWidth);

    const auto dim = octaveKind ? Colours::controlBackground : Colours::greyText;
    g.setFont (Fonts::extrabold (Percent::of (h, 28.0f), 0.1f));
    // The active word is white and the other is dimmed.
    g.setColour (on ? Colours::whiteText : dim);
    g.drawFittedText ("ON", onArea.toNearestInt(), juce::Justification::centred, 1);
    g.setColour (on ? dim : Colours::whiteText);
    g.drawFittedText ("OFF", offArea.toNearestInt(), juce::Justification::centred, 1);

    const auto tr = track (w, h);
    g.setColour (octaveKind ? Colours::controlBackground : Colours::controlWhite);
    g.fillRoundedRectangle (tr, Percent::of (t.getHeight(), 50.0f));

    // The knob is inset by 3% of h. It is as wide as the smaller side of that inset track and as
    // tall as it, and sits at the left end when on and the right end when off.
    const auto k = tr.reduced (Percent::of (h, 3.0f));
    const float kw = juce::jmax (0.0f, juce::jmin (k.getWidth(), k.getHeight()));
    const float kh = juce::jmax (0.0f, k.getHeight());
    g.setColour (octaveKind ? Colours::editorBackground : Colours::controlBackground);
    g.fillEllipse (on ? k.getX() : k.getRight() - kw, k.getY(), kw, kh);
}

} // namespace zarvel
