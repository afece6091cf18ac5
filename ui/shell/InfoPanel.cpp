/*
 * Paints the about page as a title band above a rounded box, then cuts a strip from the top of the
 * box for each entry of lines(), each strip sized as a percentage of the panel's height. An entry
 * with a transparent colour keeps the colour of the entry before it, and an entry with empty text
 * only takes up space. resized() gives the whole panel to the transparent button and lays the link
 * button over the box's bottom 8 % of height, which is where the notice and the web address end
 * up.
 */
#include "InfoPanel.h"
#include "Colours.h"
#include "Fonts.h"
#include "Percent.h"
#include "ProductInfo.h"

namespace zarvel
{
namespace
{
    const juce::String team ("The Kestrava team");
    const juce::String noticePrefix ("Copyright");
    const juce::String noticeHolder (" Kestrava. All rights reserved.");

    // Builds the string from the pointer and the length, so the view does not need a terminating
    // null.
    juce::String text (std::string_view s) { return juce::String (s.data(), s.size()); }
} // namespace

juce::String InfoPanel::webAddress()
{
    return text (productInfo::website);
}

int InfoPanel::buildYear (const juce::String& date, const juce::String& time)
{
    juce::StringArray d, t;
    d.addTokens (date, " \t\r\n", "\"");
    // __DATE__ pads a single-digit day with a space ("Jul  7 2021"), which leaves an empty token;
    // removing it keeps the day at index 1 and the year at index 2.
    d.removeEmptyStrings();
    t.addTokens (time, ":", {});

    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    int month = 0;

    for (int m = 0; m < 12; ++m)
        if (d[0].equalsIgnoreCase (months[m]))
        {
            month = m;
            break;
        }

    // A missing field reads as 0, because StringArray returns an empty string past its end; month
    // is zero-based, as juce::Time expects. "Jul  7 2021" gives month 6, day 7 and year 2021.
    const juce::Time local (d[2].getIntValue(), month, d[1].getIntValue(), t[0].getIntValue(), t[1].getIntValue(), 0, 0, true);
    return local.getYear();
}

std::vector<InfoPanel::Line> InfoPanel::lines (int year)
{
    using namespace Colours;
    // A default juce::Colour is transparent, which paint() takes to mean "keep the previous
    // colour".
    const juce::Colour none;

    // The heights add up to 81.5 % of the panel's height; paint() clips each strip to the height
    // the box has left, so a short panel loses its last lines.
    return { { 6.0f, 3.0f, none, {} },
             { 4.0f, 3.0f, greyText, "Developers" },
             { 5.5f, 3.5f, whiteText, team },
             { 5.5f, 3.5f, whiteText, {} },
             { 5.0f, 3.0f, none, {} },
             { 5.5f, 3.0f, greyText, "UI + Visual Design" },
             { 5.5f, 3.5f, whiteText, team },
             { 5.5f, 3.5f, whiteText, {} },
             { 5.0f, 3.0f, none, {} },
             { 4.0f, 3.0f, greyText, "Administrative Assistant" },
             { 5.5f, 3.5f, whiteText, team },
             { 6.0f, 3.5f, none, {} },
             { 5.5f, 3.5f, whiteText, "Special thanks to all Beta testers!" },
             { 5.0f, 2.8f, none, {} },
             { 4.0f, 2.8f, greyText, noticePrefix + "     " + juce::String (year) + noticeHolder },
             { 4.0f, 2.8f, greyText, webAddress() } };
}

//==============================================================================
InfoPanel::LinkButton::LinkButton()
    : juce::Button ({}),
      url (webAddress())
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (webAddress());
    setWantsKeyboardFocus (false);
    // The default opener; the field can be replaced before a click.
    openLink = [] (const juce::URL& address) { address.launchInDefaultBrowser(); };
}

void InfoPanel::LinkButton::clicked()
{
    // An emptied openLink makes a click do nothing.
    if (openLink)
        openLink (url);
}

InfoPanel::InfoPanel()
{
    setWantsKeyboardFocus (false);
    // Added first, so the link button, added after it, sits in front and takes clicks on its
    // strip.
    addAndMakeVisible (transparentButton);
    addAndMakeVisible (linkButton);
}

InfoPanel::~InfoPanel() = default;

void InfoPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    const int m = Percent::truncated (w, 1.6f);

    transparentButton.setBounds (getLocalBounds());

    // The same 1.6 % side margin and bottom margin that paint() gives its box, so the link strip
    // ends at the box's lower edge.
    const juce::Rectangle<int> inner (m, 0, Percent::size (w - 2 * m), Percent::size (h - m));
    const int strip = juce::jmin (Percent::truncated (h, 8.0f), inner.getHeight());
    linkButton.setBounds (inner.withTop (inner.getBottom() - strip));
}

void InfoPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto ph = [h] (float p) { return Percent::of (h, p); };

    g.setColour (Colours::editorBackground);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), Percent::of (w, 1.0f));

    // The title band: 15.6 % of the height, and never more than the panel itself.
    const float s = juce::jmin (h, ph (15.6f));
    g.setFont (Fonts::book (ph (4.0f), 0.1f));
    g.setColour (Colours::whiteText);
    g.drawText (text (productInfo::name) + " Version " + text (productInfo::version),
                juce::Rectangle<float> (0.0f, ph (1.0f), w, juce::jmax (0.0f, s - ph (1.0f))), juce::Justification::centred, true);

    const float m = Percent::of (w, 1.6f);
    auto box = juce::Rectangle<float> (m, s, juce::jmax (0.0f, w - 2.0f * m), juce::jmax (0.0f, h - s - m));
    g.setColour (Colours::controlBackground);
    g.fillRoundedRectangle (box, Percent::of (w, 1.0f));

    // The year this file was compiled, read from the compiler's date and time macros.
    const int year = buildYear (__DATE__, __TIME__);
    auto colour = Colours::whiteText;

    for (auto& line : lines (year))
    {
        // Each strip is cut from the top of what remains of the box.
        const auto strip = box.removeFromTop (juce::jmin (ph (line.height), box.getHeight()));
        const auto font = Fonts::book (ph (line.fontHeight), 0.1f);

        if (! line.colour.isTransparent())
            colour = line.colour;

        if (line.text.isEmpty())
            continue;

        g.setFont (font);
        g.setColour (colour);
        g.drawText (line.text, strip, juce::Justification::centred, true);

        // The copyright sign, in the gap after the notice's first word.
        if (line.text.startsWith (noticePrefix + " "))
        {
            // Worked example: strip width 400, notice width n = 200 and prefix width p = 60 give d
            // = 100, so the sign starts 160 px from the strip's left edge, inside the spaces after
            // the prefix.
            const float n = font.getStringWidthFloat (line.text);
            const float p = font.getStringWidthFloat (noticePrefix + " ");
            const float d = juce::jmin (strip.getWidth(), (strip.getWidth() - n) * 0.5f);
            const float x = strip.getX() + d + std::ceil (p);

            g.setFont (juce::Font (ph (2.8f)));
            g.drawText (juce::String::charToString ((juce::juce_wchar) 0x00a9),
                        juce::Rectangle<float> (x, strip.getY(), juce::jmax (0.0f, strip.getRight() - x), strip.getHeight()),
                        juce::Justification::centredLeft, false);
        }
    }
}

} // namespace zarvel
