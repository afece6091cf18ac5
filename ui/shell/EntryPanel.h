#pragma once

#include "FocusCaretTextEditor.h"
#include "PanelButtonLAF.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/**
    A small slide-in panel with one text field and one button (the user-scale name, the
    Standalone's tempo). The button, or Return in the field, hands the text on and then clicks the
    hidden close button, whose listener (the editor) closes the panel: the panel never moves itself.
    Message thread only.
*/
class EntryPanel : public juce::Component
{
public:
    struct Style
    {
        const char* buttonText;
        float horizontalMargin; // % of the width on each side of the field and the button
        float buttonInset; // % of the width, further in on each side of the button
    };

    explicit EntryPanel (const Style&);
    ~EntryPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Hands the text on (the button's click, and Return through it), then closes. */
    void confirm();

private:
    PanelButtonLAF buttonLAF;

public:
    FocusCaretTextEditor textEditor;
    juce::TextButton button;

    /** Never shown: a click on it is how the panel asks to be closed. */
    juce::DrawableButton closeButton { {}, juce::DrawableButton::ImageFitted };

protected:
    /** Gives the field's text to the panel's handler, if one is set. */
    virtual void handOn (const juce::String& text) = 0;

private:
    const Style style;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EntryPanel)
};

} // namespace zarvel
