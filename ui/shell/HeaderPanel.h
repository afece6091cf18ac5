#pragma once

#include "EditorTick.h"
#include "HeaderButtonLAF.h"
#include "HeaderLayout.h"
#include "Manager.h"
#include "TempoLabelLAF.h"
#include "TempoSliderLAF.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{
class Processor;

/**
    The strip along the top of the window: logo, keyboard-mode toggle, tempo display, Undo, Panic,
    Learn, and the presets, settings and collapse buttons. It carries out Undo (also Ctrl+Z, Cmd+Z
    on the Mac), Panic, the keyboard mode and collapse itself; the editor listens to the logo,
    presets, settings and Learn buttons.
*/
class HeaderPanel : public juce::Component,
                    public juce::Button::Listener,
                    private EditorTick::Client,
                    private MidiManager::Listener,
                    private Manager::Listener
{
public:
    explicit HeaderPanel (Processor&);
    ~HeaderPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Writes the tempo text from the slider's value; repaints only when the text changes. */
    void updateTempoLabel();

    /** Whether the 5 ms tempo follower runs: it does while the tempo moves, and rests once the
        tempo has held still for a while until the transport's notification of a new tempo. */
    bool isFollowingTempo() const noexcept { return isTicking(); }

    /** Ticks of a tempo held still after which the follower rests: longer than any host's
        block, so that a tempo ramp is followed tick by tick as it moves. */
    static constexpr int stillTicksBeforeRest = 50;

    /** The size of the window after collapse. */
    static constexpr int collapsedWidth = 820, collapsedHeight = 615;

    Processor& processor;
    Manager& manager;

private:
    // The looks outlive the controls that wear them.
    TempoSliderLAF tempoSliderLAF;
    HeaderButtonLAF headerButtonLAF;
    TempoLabelLAF tempoLabelLAF;

public:
    std::unique_ptr<juce::DrawableButton> logoButton;
    std::unique_ptr<juce::DrawableButton> midiKeyboardModeButton;
    std::unique_ptr<juce::Slider> tempoSlider;
    std::unique_ptr<juce::TextButton> tempoLabel;
    std::unique_ptr<juce::TextButton> undoButton;
    std::unique_ptr<juce::TextButton> panicButton;
    std::unique_ptr<juce::TextButton> learnButton;
    std::unique_ptr<juce::DrawableButton> presetsButton;
    std::unique_ptr<juce::DrawableButton> settingsButton;
    std::unique_ptr<juce::DrawableButton> collapseButton;

private:
    void midiKeyboardModeChanged (bool on) override;
    void transportChanged() override;

    /** The tempo follower: a comparison of two doubles while the tempo holds still. */
    void tick() override;

    /** Shows the play head's tempo when the slider differs from it. */
    void followTempo();
    void startFollowing();

    HeaderLayout layout;
    double tempoRead = 0.0;
    int stillTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderPanel)
};

} // namespace zarvel
