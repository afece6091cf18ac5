/*
 * Builds an entry panel's text field and button, and lays them out from shares of its size and its
 * Style. Return and the button both end in confirm. confirm hands the text to the subclass's
 * handOn and then clicks the hidden close button, leaving the closing to whoever listens to that
 * button.
 */
#include "EntryPanel.h"
#include "Colours.h"
#include "Fonts.h"
#include "Percent.h"

namespace zarvel
{

EntryPanel::EntryPanel (const Style& s)
    : style (s)
{
    textEditor.setJustification (juce::Justification::centred);
    textEditor.setColour (juce::TextEditor::backgroundColourId, Colours::editorBackground);
    textEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    textEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    textEditor.setColour (juce::TextEditor::textColourId, Colours::whiteText);
    textEditor.setColour (juce::TextEditor::highlightColourId, Colours::gradientLeft);
    textEditor.setColour (juce::CaretComponent::caretColourId, Colours::whiteText);
    // Return goes through the button's click, so it takes exactly the same path as a click.
    textEditor.onReturnKey = [this] { button.triggerClick(); };
    addAndMakeVisible (textEditor);

    button.setButtonText (style.buttonText);
    button.setLookAndFeel (&buttonLAF);
    // Without focus, a click on the button leaves the caret in the field.
    button.setWantsKeyboardFocus (false);
    button.onClick = [this] { confirm(); };
    addAndMakeVisible (button);

    // Added but never made visible: it exists only for confirm to click.
    addChildComponent (closeButton);
}

EntryPanel::~EntryPanel()
{
    button.setLookAndFeel (nullptr);
}

void EntryPanel::confirm()
{
    // The handler gets the text before the close click, while the panel is still open.
    handOn (textEditor.getText());
    closeButton.triggerClick();
}

void EntryPanel::paint (juce::Graphics& g)
{
    g.setColour (Colours::controlBackground);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), Percent::of ((float) getWidth(), 2.0f));
}

void EntryPanel::resized()
{
    using Percent::truncated;
    const int w = getWidth(), h = getHeight();

    auto content = getLocalBounds().reduced (truncated (w, style.horizontalMargin), truncated (h, 10.0f));
    // The field's band is capped at the content's height; the button gets what remains below it.
    auto top = content.removeFromTop (juce::jmin (content.getHeight(), truncated (h, 40.0f)));

    textEditor.setBounds (top.reduced (0, truncated (h, 5.0f)));

    const int fieldHeight = textEditor.getHeight();
    const auto font = Fonts::extrabold (Percent::of ((float) fieldHeight, 53.0f), 0.1f);
    textEditor.setFont (font);
    textEditor.applyFontToAllText (font);
    // The top and bottom indent centres the text: (field height - font height - border) / 2. For
    // example, (40 - 21 - 2) / 2 gives 8. jmax keeps it at 0 when the font is taller than the
    // field.
    textEditor.setIndents (4, juce::jmax (0, (int) (((float) fieldHeight - font.getHeight() - (float) textEditor.getBorder().getTopAndBottom()) * 0.5f)));

    button.setBounds (content.reduced (truncated (w, style.buttonInset), truncated (h, 8.0f)));
}

} // namespace zarvel
