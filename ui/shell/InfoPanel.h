#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace zarvel
{

/**
    The "about" page the header's logo slides down: product and version, the credits, the
    ownership notice with the build year and the maker's web address. A click anywhere closes it
    (the editor listens to transparentButton) except on the strip at the bottom, which opens the
    web address. Message thread only.
*/
class InfoPanel : public juce::Component
{
public:
    InfoPanel();
    ~InfoPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Covers the whole panel and draws nothing; takes no keys, so Return and Space never click
        it unseen. */
    struct TransparentButton : juce::Button
    {
        TransparentButton()
            : juce::Button ({})
        {
            setWantsKeyboardFocus (false);
        }
        void paintButton (juce::Graphics&, bool, bool) override {}
    };

    /** The invisible link over the bottom strip, with a pointing hand and the address as its
        tooltip; it opens the address through openLink (the system's browser unless replaced). */
    struct LinkButton : juce::Button
    {
        LinkButton();
        void paintButton (juce::Graphics&, bool, bool) override {}
        using juce::Button::clicked;
        void clicked() override;
        const juce::URL url;
        std::function<void (const juce::URL&)> openLink;
    };

    /** The maker's home page: the address shown and opened. */
    static juce::String webAddress();

    /** The local-calendar year of a compiler date ("Jul 27 2021") and time ("22:26:23"); a month
        name it does not know counts as January. */
    static int buildYear (const juce::String& date, const juce::String& time);

    /** The credits, one line per strip: role lines, then the team in place of names. */
    struct Line
    {
        float height, fontHeight; // % of the panel's height
        juce::Colour colour;
        juce::String text;
    };
    static std::vector<Line> lines (int year);

    TransparentButton transparentButton;
    LinkButton linkButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanel)
};

} // namespace zarvel
