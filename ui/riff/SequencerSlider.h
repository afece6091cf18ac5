#pragma once

#include "StepColumn.h"
#include "SliderBox.h"

namespace zarvel
{

/**
    The value bar of one step on the duration, velocity and density pages: the step's value drawn as
    a level (a dot on the velocity page), painted across steps with the mouse, reset with the command
    key, copied from the pressed step with Shift, typed into a box after a double-click.

    A press sets the value under the pointer; a drag sets each column it reaches and fills the
    columns it skipped on a straight line from the last one (leaning to the last value). In the lock
    modes, or with another button, a press toggles the page's lock of the step and a drag spreads it.
    One undo step from press to release; a press that opens none edits nothing. Message thread only.
*/
class SequencerSlider : public StepColumn,
                        private SliderBox::Listener,
                        private Riff::Listener
{
public:
    SequencerSlider (SequencerView& view, u8 column);
    ~SequencerSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The track the value runs along in a bar of this size on a page: the top gives the largest
        value. The mouse maps against it too, painted or not. */
    static juce::Rectangle<float> track (float width, float height, Mode page);

    /** The value at y on a track (clamped to the page's range, halves to even). */
    static int valueAt (float y, juce::Rectangle<float> track, Mode page);

    /** The value of a column the drag skipped: on the straight line from `from` at the last column
        to `to` at the pointer's column, k of n columns on, the step from `from` truncated toward
        zero (100 to 20 over three columns gives 74 and 47; 20 to 100 gives 46 and 73). */
    static int interpolated (int from, int to, int k, int n);

    /** The step's field on a page, its reset value and its lock flag. */
    static int fieldOf (const Step& s, Mode page);
    static void setField (Step& s, Mode page, int value);
    static int resetValue (Mode page);
    static bool lockOf (const Step& s, Mode page);

    /** The riff sounds; when not, the bar is washed grey. */
    bool riffActive = true;

    /** The typed-entry box, hidden but while in use. */
    std::unique_ptr<SliderBox> box;

private:
    void sliderBoxChanged (SliderBox*) override;
    void modeChanged (u8 riff, Mode mode) override;

    void dragTo (const juce::MouseEvent&);

    juce::Rectangle<float> barArea;
    float dotSize = 0.0f;
    int anchorColumn = -1; // the pressed column, which Shift copies

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerSlider)
};

} // namespace zarvel
