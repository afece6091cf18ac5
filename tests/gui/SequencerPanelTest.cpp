// The riff pages in the editor's window: the piano roll, its controls and their edits.
#include "PianoRollFixture.h"

using namespace zt;

namespace
{
struct Page : EditorFixture
{
    Page()
    {
        for (int r = 0; r < 4; ++r)
            riff (r).getDice().setPitch ({ 60, 72 });

        drainMessages();
        open();
    }

    SequencerPanel& page (int i) { return *editor->sequencerPanels[(size_t) i]; }

    /** The middle of a cell of a page's view, in the view's coordinates. */
    juce::Point<int> cell (int i, int column, int pitch)
    {
        const auto& l = page (i).sequencerView->getLayout();
        return { (int) (l.keyWidth + ((float) column + 0.5f) * l.stepWidth), (int) (((float) (l.topPitch - pitch) + 0.5f) * l.rowHeight) };
    }

    void clickCell (int i, int column, int pitch)
    {
        Mouse (*page (i).sequencerView).click (cell (i, column, pitch));
        drainMessages();
    }
};
} // namespace

TEST_F (Page, TheShownRiffIsEditedWithTheMouse)
{
    clickCell (0, 3, 64);
    EXPECT_EQ (riff (0).getStep (3).initialized, 1);
    EXPECT_EQ (riff (0).getStep (3).pitch, 64);
    EXPECT_EQ (undoSteps(), 1);

    manager().setSelectedRiff (1);
    settle();
    ASSERT_TRUE (page (1).isShowing());
    clickCell (1, 5, 70);
    EXPECT_EQ (riff (1).getStep (5).pitch, 70);
    EXPECT_EQ (riff (0).getStep (5).initialized, 0);
    EXPECT_EQ (undoSteps(), 2);

    // Undo takes the note back out, and the column shows it.
    click (*editor->headerPanel->undoButton);
    drainMessages();
    EXPECT_EQ (riff (1).getStep (5).initialized, 0);
    const auto image = snapshot (*page (1).sequencerView);
    EXPECT_NE (pixel (image, cell (1, 5, 70).x, cell (1, 5, 70).y), zarvel::Colours::notes);
}

TEST_F (Page, PageButtonsShowTheValueBars)
{
    click (*page (0).modeButtons[1]);
    drainMessages();
    EXPECT_EQ (riff (0).getMode(), Mode::duration);
    auto& view = *page (0).sequencerView;
    EXPECT_TRUE (view.sliders[0]->isVisible());
    EXPECT_TRUE (view.sliders[16]->getBounds().isEmpty()); // beyond the steps

    // The top of a bar is 100, its bottom 0.
    Mouse (view).click ({ cell (0, 2, 60).x, view.getHeight() - 1 });
    drainMessages();
    EXPECT_EQ (riff (0).getStep (2).duration, 0);

    click (*page (0).modeButtons[0]);
    drainMessages();
    EXPECT_EQ (riff (0).getMode(), Mode::pitch);
    EXPECT_FALSE (view.sliders[0]->isVisible());
}

TEST_F (Page, RangeBarAndStepsBoxEditTheModel)
{
    auto& bar = *page (0).rangeBar;
    const float cellWidth = (float) bar.getWidth() / 16.0f;
    auto at = [&] (int c) { return juce::Point<int> ((int) (cellWidth * ((float) c + 0.5f)), bar.getHeight() / 2); };

    // In all mode the page applies the bar's range to every riff.
    manager().setAllMode (true);
    drainMessages();
    Mouse (bar).dragAndRelease (at (15), at (10), 5);
    drainMessages();

    for (int r = 0; r < 4; ++r)
        EXPECT_EQ (riff (r).getRange(), (SequencerRange { 0, 10 })) << r;

    EXPECT_EQ (bar.getEnd(), 10);
    EXPECT_EQ (undoSteps(), 1);

    // The steps box: a click opens its field, Return commits 8; the view lays out 8 columns.
    manager().setAllMode (false);
    auto& steps = *page (0).stepsBox;
    Mouse (steps).click (steps.getLocalBounds().getCentre());
    ASSERT_TRUE (steps.isEntryOpen());
    key (*steps.textEditor, juce::KeyPress ('8', {}, '8'));
    key (*steps.textEditor, juce::KeyPress (juce::KeyPress::returnKey));
    drainMessages();
    EXPECT_EQ (riff (0).getStepsCount(), 8);
    EXPECT_EQ (page (0).sequencerView->getLayout().shownSteps, 8);
    EXPECT_TRUE (page (0).sequencerView->stepViews[8]->getBounds().isEmpty());
    EXPECT_EQ (undoSteps(), 2);
}
