#pragma once

#include "EditorTick.h"
#include "Manager.h"
#include "SequencerViewLayout.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace zarvel
{
class SequencerStepView;
class SequencerSlider;

/**
    The piano roll of one riff: the key column, the cells of the randomiser's pitch window and, as
    children, the 64 step columns that draw and edit the notes, the grid lines, the tie and sustain
    marks, the 64 value bars of the duration, velocity and density pages and the play-position band.

    It paints the background and follows the riff and its randomiser through their notifications,
    repainting only what a notification touches; it changes nothing in the model itself. The band
    polls the riff's play position (atomics only) and repaints only the columns it leaves and enters.
    Message thread only.
*/
class SequencerView : public juce::Component,
                      private Riff::Listener,
                      private Dice::Listener,
                      private Manager::Listener
{
public:
    SequencerView (Manager& manager, u8 riffIndex);
    ~SequencerView() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The geometry of the last layout, which the step columns and value bars map the pointer with. */
    const SequencerViewLayout& getLayout() const noexcept { return layout; }

    /** The area of step columns first to last (clipped to the view), for a repaint. */
    juce::Rectangle<int> columnsArea (int first, int last) const;

    //==============================================================================
    /** The grid lines between the cells. */
    class Grid : public juce::Component
    {
    public:
        explicit Grid (SequencerView& v);
        void paint (juce::Graphics&) override;

    private:
        SequencerView& view;
    };

    /** The marks that join tied notes and show sustained ones running into the next step. */
    class Ties : public juce::Component
    {
    public:
        explicit Ties (SequencerView& v);
        void paint (juce::Graphics&) override;

        /** One mark: half a column wide at x0 step widths from the first column, on a pitch's row. */
        struct Mark
        {
            float x0;
            int pitch;

            bool operator== (const Mark& o) const noexcept { return x0 == o.x0 && pitch == o.pitch; }
        };

        /** The marks of a riff in its pitch window: joins between the sounding steps of the play
            range walked in direction (1 up, -1 down), and the marks at the loop points. None
            unless tie or sustain is on. */
        static std::vector<Mark> marks (const Riff& riff, juce::Range<int> pitchWindow, int direction);
        static std::vector<Mark> marks (const Riff& riff, juce::Range<int> pitchWindow)
        {
            return marks (riff, pitchWindow, walkDirection (riff));
        }

        /** The motion's way, or for ping-pong the way the riff plays now (turning at the ends). */
        static int walkDirection (const Riff& riff) noexcept;

        /** After a ping-pong turn repaints the marks that moved; returns their areas (own
            coordinates), empty when the way is the one drawn. The band's timer calls it. */
        juce::RectangleList<int> update();

        /** Repaints all marks, in the riff's way now. */
        void repaintAll();

        /** A new motion repaints all marks; the same one again is a ping-pong turn. */
        void motionChanged();

        int getDrawnDirection() const noexcept { return drawnDirection; }

        /** The pixels a mark covers, in its own coordinates. */
        juce::Rectangle<int> markArea (const Mark& m) const;

    private:
        static juce::Rectangle<float> markBounds (const Mark& m, const SequencerViewLayout& l);
        SequencerView& view;
        int drawnDirection = 1;
        Motion drawnMotion = Motion::forward;
    };

    /** The band over the step that plays. It takes the 5 ms tick only while there is something
        to follow: the transport plays, the riff is active and its page is shown. */
    class Position : public juce::Component,
                     private EditorTick::Client
    {
    public:
        explicit Position (SequencerView& v);
        ~Position() override;

        void paint (juce::Graphics&) override;
        void visibilityChanged() override { refresh(); }

        /** Reads the play position and repaints the columns the band leaves and enters, or the
            band's column when only its colour changed; returns the areas it repainted (band
            coordinates), empty when nothing changed. Each tick calls it. */
        juce::RectangleList<int> update();

        /** Brings the band and the tie marks up to date, then takes the tick when there is
            something to follow or leaves it when not. The transport's notification, a change of
            the riff's activity and the page showing or hiding call it. */
        void refresh();

        /** Whether it takes the 5 ms tick. */
        bool isFollowing() const noexcept { return isTicking(); }

        /** The step under the band, -1 for none. */
        int getPlayingStep() const noexcept { return playingStep; }
        juce::Colour getColour() const noexcept { return colour; }

        /** Half transparent; fainter in keyboard mode while the riff would not follow the keys. */
        static juce::Colour colourFor (bool keyboardMode, bool editTarget, bool keyHeld);

        /** The band's area over a step, in its own coordinates. */
        juce::Rectangle<int> columnArea (int step) const;

    private:
        void tick() override { refresh(); }
        bool hasSomethingToFollow() const;

        SequencerView& view;
        int playingStep = -1;
        juce::Colour colour;
    };

    //==============================================================================
    const u8 riffIndex;
    Manager& manager;
    Riff* const sequencer;
    Dice* const dice;
    MidiManager* const midiManager;

    std::array<std::unique_ptr<SequencerStepView>, Limits::maxSteps> stepViews;
    std::array<std::unique_ptr<SequencerSlider>, Limits::maxSteps> sliders;
    std::unique_ptr<Grid> grid;
    std::unique_ptr<Ties> ties;
    std::unique_ptr<Position> position;

    /** The riff sounds; when not, the view and the value bars are washed grey. */
    bool riffActive = true;

private:
    // Riff
    void activeStateChanged (bool active) override;
    void modeChanged (u8 riff, Mode mode) override;
    void patternUpdated() override;
    void stepChanged (u8 step) override;
    void stepsCountChanged (u8) override;
    void rangeChanged (const SequencerRange&) override;
    void quantizationChanged (NoteLength) override;
    void motionChanged (Motion) override;
    void sustainChanged (bool) override;
    void tieChanged (bool) override;

    // Manager
    void transportChanged() override;

    // Dice
    void lockPitchChanged (bool) override;
    void lockDurationChanged (bool) override;
    void lockVolumeChanged (bool) override;
    void lockDensityChanged (bool) override;
    void pitchChanged (const juce::Range<int>&) override;
    using Riff::Listener::pitchChanged;

    /** Repaints the steps whose copy differs from the riff's, with the marks around them. */
    void repaintChangedSteps();
    void repaintStep (int step);
    bool marksShown() const noexcept { return sequencer->isTieOn() || sequencer->isSustainOn(); }
    void repaintBarsOn (Mode page);

    SequencerViewLayout layout;

    // The steps as last drawn, so that a pattern change repaints only the columns it changed.
    std::array<Step, Limits::maxSteps> drawnSteps {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerView)
};

} // namespace zarvel
