#pragma once

#include "Colours.h"
#include "EditorFixture.h"
#include "RangeBar.h"
#include "SequencerSlider.h"
#include "SequencerStepView.h"
#include "SequencerView.h"

namespace zt
{
/** Riff 0's piano roll on its own: 16 steps, range 0 to 15, "1/16", pitch window 60 to 72, a
        640 x 300 view (key column 32, steps 38 wide, rows 300 / 13 high). Shown in a real window
        only when a test asks. */
struct PianoRoll : EditorFixture
{
    static constexpr int width = 640, height = 300;

    PianoRoll()
    {
        riff (0).getDice().setPitch ({ 60, 72 });
        drainMessages();
        view = std::make_unique<SequencerView> (manager(), (u8) 0);
        view->setBounds (0, 0, width, height);
    }

    ~PianoRoll() override
    {
        shown.reset();
        view.reset();
    }

    /** The view in a window of its own, for gestures. */
    void show()
    {
        shown = std::make_unique<Window> (*view, juce::Rectangle<int> (40, 40, width, height));
        drainMessages();
    }

    Riff& riff0() { return riff (0); }
    const SequencerViewLayout& layout() const { return view->getLayout(); }

    /** The middle of the cell of a step and a pitch, in view coordinates. */
    juce::Point<int> cell (int column, int pitch) const
    {
        const auto& l = view->getLayout();
        return { (int) (l.keyWidth + ((float) column + 0.5f) * l.stepWidth),
                 (int) (((float) (l.topPitch - pitch) + 0.5f) * l.rowHeight) };
    }

    /** A y inside a value bar at a share of its track from the top (0 top, 1 bottom). */
    int barY (float share, Mode page) const
    {
        auto t = SequencerSlider::track ((float) view->sliders[0]->getWidth(), (float) height, page);
        return (int) std::lround (t.getY() + share * t.getHeight());
    }

    void setMode (Mode m)
    {
        riff0().setMode (m);
        drainMessages();
    }

    /** A note in step c at pitch p (without an undo step). */
    void note (int c, int p, bool active = true)
    {
        auto s = riff0().getStep (c);
        s.initialized = 1;
        s.active = active ? 1 : 0;
        s.pitch = p;
        riff0().setStep ((u8) c, s);
        drainMessages();
    }

    Mouse mouse() { return Mouse (*view); }

    std::unique_ptr<SequencerView> view;
    std::unique_ptr<Window> shown;
};
} // namespace zt
