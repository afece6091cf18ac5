// The information panel: the build year, its lines, what a click does where, and its fills.
#include "Colours.h"
#include "EditorFixture.h"

using namespace zt;

// Each case hands buildYear a date and time shaped like the compiler's __DATE__ and __TIME__
// strings. Only the year is checked, so a lower-case month or an empty time must still give the
// year from the date's last field.
TEST (InfoPanelText, BuildYearFromTheCompilerDate)
{
    const struct
    {
        const char* date;
        const char* time;
        int year;
    } cases[] = {
        { "Jul 27 2021", "22:26:23", 2021 },
        { "Dec 31 1999", "23:59:59", 1999 },
        { "Jan  1 2030", "00:00:00", 2030 }, // the compiler pads single-digit days
        { "Foo 3 2020", "12:00:00", 2020 }, // an unknown month counts as January
        { "jul 4 2024", "", 2024 },
    };

    for (auto& c : cases)
        EXPECT_EQ (InfoPanel::buildYear (c.date, c.time), c.year) << c.date;
}

TEST (InfoPanelText, CreditsNameTheTeamAndTheNoticeCarriesTheYear)
{
    const auto lines = InfoPanel::lines (2026);
    juce::StringArray texts;
    for (auto& l : lines)
        texts.add (l.text);

    for (auto* role : { "Developers", "UI + Visual Design", "Administrative Assistant" })
    {
        // indexOf gives -1 for a missing heading, and the assertion stops the test there rather
        // than reading the line after it.
        const int at = texts.indexOf (role);
        ASSERT_GE (at, 0) << role;
        EXPECT_EQ (texts[at + 1], "The Kestrava team");
    }

    EXPECT_TRUE (texts.contains ("Copyright     2026 Kestrava. All rights reserved."));
    EXPECT_EQ (texts[texts.size() - 1], "https://kestrava.example/zarvel");
    EXPECT_EQ (InfoPanel::webAddress(), "https://kestrava.example/zarvel");
}

TEST_F (EditorFixture, InfoPanelLinkStripOpensTheAddressAndEveryOtherClickCloses)
{
    open();
    auto& panel = *editor->infoPanel;
    juce::StringArray opened;
    // Replacing openLink records each URL instead of opening a browser, so the test sees every
    // link the strip asks for.
    panel.linkButton.openLink = [&] (const juce::URL& url) { opened.add (url.toString (false)); };

    click (*editor->headerPanel->logoButton);
    settle();
    ASSERT_EQ (editor->getCurrentExtraPanel(), Editor::information);

    // The strip: the bottom 8 % of the inner box.
    const auto strip = panel.linkButton.getBounds();
    // For a panel 478 wide and 452 high, the strip's bottom sits 7 pixels above the panel's (478 ×
    // 1.6 % = 7.648, truncated). The strip is 36 pixels tall (452 × 8 % = 36.16, truncated).
    EXPECT_EQ (strip.getBottom(), panel.getHeight() - (int) ((float) panel.getWidth() * 1.6f * 0.01f));
    EXPECT_EQ (strip.getHeight(), (int) ((float) panel.getHeight() * 8.0f * 0.01f));

    Mouse mouse (panel);
    mouse.click (strip.getCentre());
    settle();
    EXPECT_EQ (opened, juce::StringArray ("https://kestrava.example/zarvel"));
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::information);

    // The fills: the panel, and the inner box under the lines.
    const auto image = snapshot (panel);
    EXPECT_TRUE (pixelIs (image, panel.getWidth() / 2, 2, Colours::editorBackground));
    EXPECT_TRUE (pixelIs (image, strip.getX() + 4, strip.getY() - 4, Colours::controlBackground));

    // The top-left corner and a point just above the strip must each close the panel. The logo
    // reopens it after each click, so both points are tried with the panel open.
    for (auto p : { juce::Point<int> (10, 10), juce::Point<int> (panel.getWidth() / 2, strip.getY() - 3) })
    {
        mouse.click (p);
        settle();
        EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::none);
        click (*editor->headerPanel->logoButton);
        settle();
    }

    EXPECT_EQ (opened.size(), 1);
}
