#pragma once

#include "ShadowLayer.h"
#include "BottomButtonLAF.h"
#include "BottomLayout.h"
#include "Manager.h"
#include "MidiExportButton.h"
#include "OctaveButtonLAF.h"
#include "RepeatingButton.h"
#include "TransportToggleLAF.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

namespace zarvel
{

/**
    The strip along the bottom of the window: shift the play range's steps left and right, the
    five octave buttons, transpose down and up, and the MIDI drag-out handle. The commands act on
    the selected riff, or on all four in all mode, and make no undo entry.
*/
class BottomPanel : public juce::Component,
                    private Riff::Listener,
                    private Manager::Listener
{
public:
    explicit BottomPanel (Manager&);
    ~BottomPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Held while a shift or transpose button is down: the first repeat after this, then every
        repeatInterval. */
    static constexpr int repeatDelayMs = 300, repeatIntervalMs = 100;

private:
    // The looks outlive the controls that wear them.
    OctaveButtonLAF octaveButtonLAF;
    BottomButtonLAF bottomButtonLAF;
    TransportToggleLAF transportToggleLAF;

public:
    std::array<std::shared_ptr<juce::TextButton>, 5> octaveRadioButtons;
    std::shared_ptr<juce::TextButton> shiftLeftButton, shiftRightButton, transposeUpButton, transposeDownButton;
    std::unique_ptr<juce::Drawable> shiftLeftIcon, shiftRightIcon, transposeDownIcon, transposeUpIcon;
    std::unique_ptr<MidiExportButton> midiExportButton;

    Manager& manager;

private:
    void octaveStateChanged (u8) override;
    void selectedRiffChanged (u8) override;
    void showSelectedOctave();

    /** Runs a riff command on the selected riff, or on all four in all mode, without an undo
        step. */
    template <typename Command>
    void apply (Command command);

    void setOctave (u8 state);

    BottomLayout layout;

    /** The selected riff's octave state, as its button shows it. */
    size_t shownOctave = 2;
    juce::DropShadow selectionShadow { juce::Colours::black.withAlpha ((juce::uint8) 0x66), 15, {} };
    ShadowLayer selectionShadowLayer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BottomPanel)
};

} // namespace zarvel
