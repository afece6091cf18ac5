#pragma once

#include "EditPath.h"
#include "RangeSliderLAF.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

namespace zarvel
{

/**
    The narrow strip through which a page sets its riff's randomiser range for the current edit
    page: in pitch mode the span of the pitch window with buttons above and below, in the other
    modes a two-value slider with the range's ends printed above and below. It edits only its own
    riff, also in all mode; one press, drag or held button is one undo step, opened at the press
    (from the strip or any of its children) and closed at the release. Message thread only.
*/
class RangeSlider : public juce::Component,
                    private Manager::Listener,
                    private Riff::Listener,
                    private Dice::Listener
{
public:
    RangeSlider (Manager& manager, u8 riffIndex);
    ~RangeSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

    /** The pitch window a span gives from a window's start: it keeps the span and slides down so
        that it ends at 127 at most. */
    static juce::Range<int> spanned (juce::Range<int> window, int span);

    const u8 riffIndex;
    Manager& manager;
    Riff* const sequencer;
    Dice* const randomiser;

    std::unique_ptr<juce::DrawableButton> incButton, decButton;

    /** By edit page: the pitch span, then the duration, velocity and density ranges. */
    std::array<std::unique_ptr<juce::Slider>, 4> sliders;
    std::unique_ptr<juce::Label> topLabel, bottomLabel;

private:
    using Riff::Listener::durationChanged;
    using Riff::Listener::pitchChanged;
    using Riff::Listener::volumeChanged;

    void modeChanged (u8 riff, Mode) override;
    void pitchChanged (const juce::Range<int>&) override;
    void durationChanged (const juce::Range<int>&) override;
    void volumeChanged (const juce::Range<int>&) override;
    void densityChanged (const juce::Range<int>&) override;

    void showRange (Mode lane, const juce::Range<int>&);
    void updateLabels();
    void laneChanged (Mode lane);

    RangeSliderLAF look;
    UndoGesture gesture; // from the press to the release

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RangeSlider)
};

} // namespace zarvel
