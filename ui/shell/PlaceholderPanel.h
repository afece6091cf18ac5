#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>
#include <memory>

namespace zarvel
{

/**
    Stands in for a panel of the editor that is not built yet: it shows its name where the panel
    goes and has the members the editor uses of that panel, so the window, its extra-panel states
    and its slides work as they will with the real panel.
*/
class PlaceholderPanel : public juce::Component
{
public:
    enum class Role
    {
        controlPanel,
        fastPresets,
        midiLearn,
        settings,
        presets,
        tempo,
        userScale,
        information
    };

    PlaceholderPanel (Role role, const juce::String& title);
    ~PlaceholderPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    const Role role;

    /** The panels the editor closes through a button of theirs: a button without images, which
        never shows (the information panel closes through its transparentButton). */
    juce::DrawableButton closeButton { "close", juce::DrawableButton::ImageFitted };

    /** Information: covers the whole panel and paints nothing, so a click anywhere closes it. */
    struct TransparentButton : juce::Button
    {
        TransparentButton()
            : juce::Button ({})
        {}
        void paintButton (juce::Graphics&, bool, bool) override {}
    };

    TransparentButton transparentButton;

    /** Control panel: the controls of its bottom row, whose bounds shape the editor's tabs. */
    std::shared_ptr<juce::Component> fitToScaleButton, scaleCombo, activeNotesBox;

    /** The control panel's bottom row at one size: fit to scale, scale combo, active notes. */
    static std::array<juce::Rectangle<int>, 3> controlPanelRow (int width, int height);

    /** Tempo, user scale and presets: the text field the editor fills and focuses. */
    juce::TextEditor textField;
    juce::TextEditor& tempoEditor = textField;
    juce::TextEditor& nameEditor = textField;

    /** Callbacks the editor installs. */
    std::function<void (double)> onTempoSet;
    std::function<void (juce::String)> onScaleSave;
    std::function<void()> onSaveNewScale;

private:
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaceholderPanel)
};

/** True for a panel type that is still its placeholder. */
template <typename Panel>
constexpr bool isPlaceholder = std::is_same_v<Panel, PlaceholderPanel>;

} // namespace zarvel
