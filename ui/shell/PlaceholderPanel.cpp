/*
 * Builds a panel body that shows its title with a fixed suffix and carries the members the editor
 * uses for each role. It has a hidden close button, a full-size transparent button for the
 * information role, three bare child components for the control panel's bottom row, and a text
 * field for tempo, user scale and presets. controlPanelRow computes that row's three rectangles
 * from the panel size alone, so it is static. resized applies the row to the children and paint
 * outlines them, with the fill colour and the text area chosen by role.
 */
#include "PlaceholderPanel.h"
#include "Colours.h"
#include "Percent.h"

namespace zarvel
{

PlaceholderPanel::PlaceholderPanel (Role r, const juce::String& titleIn)
    : role (r),
      title (titleIn)
{
    setName (titleIn);
    // The title serves as both the name and the component ID.
    setComponentID (titleIn);

    // Passes clicks on itself to what lies beneath, as the panels of the riff area do.
    const bool opaqueToClicks = r != Role::controlPanel && r != Role::fastPresets;
    // Children still take their own clicks in every role; every role other than these two also
    // takes clicks on itself.
    setInterceptsMouseClicks (opaqueToClicks, true);

    // Added hidden and never shown here: it serves only as a button the editor can listen to or
    // trigger.
    addChildComponent (closeButton);

    if (r == Role::information)
        addAndMakeVisible (transparentButton);

    if (r == Role::controlPanel)
    {
        // Only the control panel creates these; resized and paint test fitToScaleButton for null
        // to tell whether they exist.
        for (auto* c : { &fitToScaleButton, &scaleCombo, &activeNotesBox })
        {
            *c = std::make_shared<juce::Component>();
            addChildComponent (**c);
        }
    }

    // textField is also reached as tempoEditor and nameEditor, so one field serves all three
    // roles.
    if (r == Role::tempo || r == Role::userScale || r == Role::presets)
        addAndMakeVisible (textField);
}

PlaceholderPanel::~PlaceholderPanel() = default;

// Example with w = 1000, h = 100 and whole percentages: a ends as {100, 22, 875, 56} and remaining
// is 855. hb = 50 - 24 = 26 and e = 735. wb = 49, because 0.01f widened to double lies just under
// 0.01. box = {746, 71, 49, 26}, fit = {165, 71, 26, 26} and combo = {191, 71, 130, 26}.
std::array<juce::Rectangle<int>, 3> PlaceholderPanel::controlPanelRow (int w, int h)
{
    using Percent::size;
    using Percent::truncated;

    const int mx = truncated (w, 2.5f);
    const int my = truncated (h, 22.0f);
    juce::Rectangle<int> a { mx, my, size (w - 2 * mx), size (h - 2 * my) };
    a.removeFromLeft (truncated (w, 0.5f));
    a.removeFromLeft (truncated (w, 7.0f));

    const int g = truncated (h, 3.0f);
    int remaining = a.getWidth() - juce::jmin (a.getWidth(), truncated (w, 2.0f));
    const int rowHeight = size ((h - 2 * my) - 2 * g);

    const int hb = size (rowHeight - 2 * truncated (h, 12.0f));
    const int e = size (remaining - truncated (w, 12.0f));
    const int wb = juce::jmin (e, (int) ((double) w * 5.0 * (double) 0.01f));
    // The box's y is measured from the full panel height, not from a; fit and combo take the same
    // y and height.
    const juce::Rectangle<int> box { a.getX() + e - truncated (w, 4.0f) - wb, (int) ((float) h - Percent::of ((float) h, 3.0f)) - hb, wb, hb };

    const int skip = juce::jmin (remaining, truncated (w, 6.5f));
    remaining -= skip;
    const int fitWidth = juce::jmin (remaining, hb);
    remaining -= fitWidth;
    const juce::Rectangle<int> fit { a.getX() + skip, box.getY(), fitWidth, hb };
    const juce::Rectangle<int> combo { fit.getRight(), fit.getY(), size (juce::jmin (remaining, truncated (w, 15.0f)) - 2 * truncated (w, 1.0f)), hb };

    return { fit, combo, box };
}

void PlaceholderPanel::resized()
{
    const auto bounds = getLocalBounds();
    // A fixed 24-pixel square at the top right, whatever the panel's size.
    closeButton.setBounds (bounds.getRight() - 24, 0, 24, 24);
    transparentButton.setBounds (bounds);
    const auto field = bounds.reduced (Percent::truncated (getWidth(), 10.0f), 0);
    // The field spans the width less 10 % on each side, is at most 24 high (or a third of the
    // height), and is centred vertically, then moved down a sixth of the height.
    textField.setBounds (field.withSizeKeepingCentre (field.getWidth(), juce::jmin (24, getHeight() / 3)).translated (0, getHeight() / 6));

    if (fitToScaleButton != nullptr)
    {
        const auto row = controlPanelRow (getWidth(), getHeight());
        fitToScaleButton->setBounds (row[0]);
        scaleCombo->setBounds (row[1]);
        activeNotesBox->setBounds (row[2]);
    }
}

void PlaceholderPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float corner = Percent::of ((float) juce::jmin (getWidth(), getHeight()), 6.0f);

    // Settings, presets, tempo, user scale and information share one rounded fill; midiLearn draws
    // a faint green wash over a plain rectangle; the control panel draws no background.
    switch (role)
    {
        case Role::settings:
        case Role::presets:
        case Role::tempo:
        case Role::userScale:
        case Role::information:
            g.setColour (Colours::controlBackground);
            g.fillRoundedRectangle (bounds, corner);
            break;

        case Role::fastPresets:
            g.setColour (Colours::editorBackground);
            g.fillRoundedRectangle (bounds, corner);
            break;

        case Role::midiLearn:
            g.setColour (Colours::greenActive.withAlpha ((juce::uint8) 0x14));
            g.fillRect (bounds);
            break;

        case Role::controlPanel:
            break;
    }

    g.setColour (Colours::greyText);

    if (fitToScaleButton != nullptr)
        for (auto* c : { fitToScaleButton.get(), scaleCombo.get(), activeNotesBox.get() })
            g.drawRoundedRectangle (c->getBounds().toFloat().reduced (1.0f), 4.0f, 1.0f);

    auto text = title;

    // The font is 12 % of the height, limited to between 8 and 22.
    g.setFont (juce::Font (juce::jlimit (8.0f, 22.0f, Percent::of ((float) getHeight(), 12.0f))));
    // The midiLearn text sits a quarter of the way down in a 30-pixel band; other roles use the
    // whole panel, or only its top half while the text field shows.
    const auto textArea = role == Role::midiLearn ? getLocalBounds().withTrimmedTop (getHeight() / 4).withHeight (30)
                                                  : getLocalBounds().withTrimmedBottom (textField.isVisible() ? getHeight() / 2 : 0);
    // Fitted in at most two lines inside a 4-pixel margin.
    g.drawFittedText (text + " - not built yet", textArea.reduced (4), juce::Justification::centred, 2);
}

} // namespace zarvel
