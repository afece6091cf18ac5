// The editor window in a real window: its layout at its sizes, its extra-panel states and slides,
// the mouse wheel over the pages, and opening and closing it while it slides.
#include "Colours.h"
#include "EditorFixture.h"

using namespace zt;
using zarvel::Colours::controlBackground;
using zarvel::Colours::editorBackground;

namespace
{
struct EditorWindow : EditorFixture
{
    /** An extra panel with its open place and the places it may wait at. */
    struct Place
    {
        juce::Component* panel;
        int state;
        juce::Rectangle<int> open;
        std::vector<juce::Rectangle<int>> hidden;
    };

    std::vector<Place> places()
    {
        const auto& l = editor->getLayout();
        return { { editor->settingsPanel.get(), Editor::settings, l.sidePanel, { l.sidePanelHidden() } },
                 { editor->presetsPanel.get(), Editor::presets, l.sidePanel, { l.sidePanelHidden() } },
                 { editor->tempoPanel.get(), Editor::tempo, l.smallPanel, { l.smallPanelBehindHeader(), l.smallPanelAbove() } },
                 { editor->userScalePanel.get(), Editor::userScale, l.smallPanel, { l.smallPanelBehindHeader() } },
                 { editor->infoPanel.get(), Editor::information, l.infoPanel, { l.infoPanelHidden() } } };
    }

    /** Every extra panel is shown (never left hidden by a slide) and stands at its open place
            exactly when its state is the open one, else at one of its waiting places. */
    ::testing::AssertionResult panelsAtRest()
    {
        for (auto& p : places())
        {
            const auto at = p.panel->getBounds();
            const bool open = editor->getCurrentExtraPanel() == p.state;
            const bool waiting = std::find (p.hidden.begin(), p.hidden.end(), at) != p.hidden.end();

            if (! p.panel->isVisible() || (open ? at != p.open : ! waiting))
                return ::testing::AssertionFailure() << p.panel->getName() << (p.panel->isVisible() ? " at " : " hidden at ")
                                                     << at.toString() << " in state " << editor->getCurrentExtraPanel();
        }

        const auto& l = editor->getLayout();
        const auto bar = editor->fastPresetsPanel->getBounds();

        if (! editor->fastPresetsPanel->isVisible() || bar != (editor->fastPresetsToggle->getToggleState() ? l.fastPresets : l.fastPresetsHidden()))
            return ::testing::AssertionFailure() << "fast-preset bar at " << bar.toString();

        return ::testing::AssertionSuccess();
    }
};

enum class Press
{
    settings,
    presets,
    logo,
    learn,
    mask,
    infoPanel,
    settingsClose,
    presetsClose
};

const char* name (Press p)
{
    const char* names[] = { "settings", "presets", "logo", "learn", "mask", "information panel", "settings close", "presets close" };
    return names[(int) p];
}
} // namespace

TEST_F (EditorWindow, OpensAtItsStoredSizeWithinTheLimits)
{
    struct Case
    {
        int storedWidth, storedHeight, width, height;
    };

    // A stored size that is not 4:3 stays until the next resize; one beyond the limits is limited.
    for (auto c : { Case { 1024, 768, 1024, 768 }, Case { 1000, 700, 1000, 700 }, Case { 5000, 3000, 4096, 2304 }, Case { 100, 50, 256, 144 } })
    {
        manager().editorWidth = c.storedWidth;
        manager().editorHeight = c.storedHeight;
        open();
        EXPECT_EQ (editor->getWidth(), c.width) << c.storedWidth << " x " << c.storedHeight;
        EXPECT_EQ (editor->getHeight(), c.height) << c.storedWidth << " x " << c.storedHeight;
        EXPECT_EQ (manager().editorWidth.load(), c.width);
        EXPECT_EQ (manager().editorHeight.load(), c.height);
        close();
    }

    open();
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 4.0 / 3.0);
    EXPECT_EQ (constrainer->getMinimumWidth(), 256);
    EXPECT_EQ (constrainer->getMaximumHeight(), 2304);
    EXPECT_TRUE (editor->isResizable());
}

TEST_F (EditorWindow, NewEditorShowsRiffOneWithNothingOpen)
{
    open();
    EXPECT_EQ (editor->getBounds().getWidth(), 1024);
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::none);
    EXPECT_FALSE (editor->maskButton->isVisible());
    EXPECT_FALSE (editor->midiMappingPanel->isVisible());
    EXPECT_TRUE (panelsAtRest());
    EXPECT_EQ (editor->headerPanel->getBounds(), juce::Rectangle<int> (0, 7, 1024, 67));
    EXPECT_EQ (editor->bottomPanel->getBounds(), juce::Rectangle<int> (0, 689, 1024, 79));

    // Only the shown riff's page is built; the others when first asked for, hidden, in place.
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ (editor->sequencerPanels[i], nullptr) << "page " << i;

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (editor->page (i).isVisible(), i == 0) << "page " << i;
        EXPECT_EQ (editor->page (i).getBounds(), juce::Rectangle<int> (0, 193, 1024, 496));
    }

    // Back to front: the mask lies over the bottom band and under the header and extra panels.
    auto z = [this] (juce::Component* c) { return editor->getIndexOfChildComponent (c); };
    EXPECT_LT (z (editor->controlPanel.get()), z (&editor->page (0)));
    EXPECT_LT (z (editor->bottomPanel.get()), z (editor->fastPresetsPanel.get()));
    EXPECT_LT (z (editor->fastPresetsPanel.get()), z (editor->midiMappingPanel.get()));
    EXPECT_LT (z (editor->midiMappingPanel.get()), z (editor->fastPresetsToggle.get()));
    EXPECT_LT (z (editor->fastPresetsToggle.get()), z (editor->maskButton.get()));
    EXPECT_LT (z (editor->maskButton.get()), z (editor->tempoPanel.get()));
    EXPECT_LT (z (editor->infoPanel.get()), z (editor->headerPanel.get()));
    EXPECT_LT (z (editor->headerPanel.get()), z (editor->presetsPanel.get()));
    EXPECT_LT (z (editor->settingsPanel.get()), z (editor->topMaskArea.get()));
}

TEST_F (EditorWindow, SizeFollowsTheManagerAndTheSelection)
{
    open();

    manager().setEditorSize (900, 675);
    drainMessages();
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 675);

    editor->setSize (1200, 900);
    EXPECT_EQ (manager().editorWidth.load(), 1200);
    EXPECT_EQ (manager().editorHeight.load(), 900);

    // A host loading a project on another thread stores the project's size while the editor still
    // takes the size of an earlier notification: the earlier size must not be written back over
    // it. The listener stores the project's size in the middle of that resize.
    struct ProjectLoad : juce::ComponentListener
    {
        explicit ProjectLoad (Manager& m)
            : manager (m)
        {}

        void componentMovedOrResized (juce::Component&, bool, bool resized) override
        {
            if (resized && ! std::exchange (loaded, true))
                manager.setEditorSize (1024, 768);
        }

        Manager& manager;
        bool loaded = false;
    } load { manager() };

    editor->headerPanel->addComponentListener (&load);
    manager().setEditorSize (820, 615);
    drainMessages();
    editor->headerPanel->removeComponentListener (&load);
    ASSERT_TRUE (load.loaded);
    EXPECT_EQ (juce::Point<int> (manager().editorWidth.load(), manager().editorHeight.load()).toString(), "1024, 768");
    EXPECT_EQ (juce::Point<int> (editor->getWidth(), editor->getHeight()).toString(), "1024, 768");

    manager().setSelectedRiff (2);
    drainMessages();

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (editor->page (i).isVisible(), i == 2) << "page " << i;
        EXPECT_EQ (editor->page (i).getBounds(), editor->getLayout().pages);
    }
}

TEST_F (EditorWindow, ExtraPanelStates)
{
    open();
    auto& header = *editor->headerPanel;
    auto& learning = manager().midiManager.mapping.learnCommandId;

    struct Step
    {
        Press press;
        int state;
        bool mask;
    };

    const Step steps[] = {
        { Press::settings, Editor::settings, true },
        { Press::settings, Editor::settings, true }, // again: nothing changes
        { Press::presets, Editor::presets, true }, // settings slides out as presets slides in
        { Press::mask, Editor::none, false },
        { Press::logo, Editor::information, true },
        { Press::infoPanel, Editor::none, false }, // a click anywhere on the panel closes it
        { Press::learn, Editor::midiLearn, false }, // the overlay shows without the mask
        { Press::settings, Editor::settings, true }, // leaves learning
        { Press::learn, Editor::midiLearn, false },
        { Press::learn, Editor::none, false },
        { Press::presets, Editor::presets, true },
        { Press::presetsClose, Editor::none, false },
        { Press::settings, Editor::settings, true },
        { Press::settingsClose, Editor::none, false },
        { Press::mask, Editor::none, false }, // a hidden mask takes no click
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (name (step.press));

        switch (step.press)
        {
            case Press::settings: click (*header.settingsButton); break;
            case Press::presets: click (*header.presetsButton); break;
            case Press::logo: click (*header.logoButton); break;
            case Press::learn: click (*header.learnButton); break;
            case Press::mask: click (*editor->maskButton); break;
            case Press::infoPanel: click (*editor->infoPanel); break;
            case Press::settingsClose: editor->settingsPanel->closeButton.triggerClick(); break;
            case Press::presetsClose: editor->presetsPanel->closeButton.triggerClick(); break;
        }

        settle();
        const bool learn = step.state == Editor::midiLearn;

        EXPECT_EQ (editor->getCurrentExtraPanel(), step.state);
        EXPECT_EQ (editor->maskButton->isVisible(), step.mask);
        EXPECT_EQ (editor->midiMappingPanel->isVisible(), learn);
        EXPECT_EQ (header.learnButton->getToggleState(), learn);
        EXPECT_TRUE (panelsAtRest());

        // Learning: a command is being learnt until the overlay closes.
        if (learn)
            learning = 30;
        else
            EXPECT_EQ (learning.load(), MidiMapping::notLearning);
    }
}

TEST_F (EditorWindow, TempoAndUserScalePanels)
{
    open();
    auto& tempoEditor = editor->tempoPanel->tempoEditor;

    // The header's tempo label is not listened to in the plug-in: a click opens nothing.
    click (*editor->headerPanel->tempoLabel);
    settle();
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::none);

    editor->buttonClicked (editor->headerPanel->tempoLabel.get());
    settle();
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::tempo);
    EXPECT_EQ (tempoEditor.getText(), "120.00");
    EXPECT_TRUE (editor->maskButton->isVisible());
    EXPECT_TRUE (panelsAtRest());

    editor->openUserScalePanel();
    settle();
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::userScale);
    EXPECT_EQ (editor->tempoPanel->getBounds(), editor->getLayout().smallPanelAbove());
    EXPECT_TRUE (panelsAtRest());

    editor->userScalePanel->closeButton.triggerClick();
    settle();
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::none);
    EXPECT_FALSE (editor->maskButton->isVisible());
    EXPECT_EQ (editor->userScalePanel->getBounds(), editor->getLayout().smallPanelBehindHeader());

    // In the plug-in the host owns the tempo: applying one changes nothing.
    editor->applyTempo (150.0);
    EXPECT_EQ (processor->playhead.bpm.load(), 120.0);
}

TEST_F (EditorWindow, ClicksDuringSlidesLeaveNoPanelHiddenOrHalfWay)
{
    open();
    auto& header = *editor->headerPanel;
    auto& animator = editor->getAnimator();

    // A click right after another comes while the first one's slides run (the loop has not run
    // since, and a proxy slide has already hidden the real panel).
    // Presets while settings is still sliding in: settings goes back out, presets comes in.
    click (*header.settingsButton);
    ASSERT_TRUE (animator.isAnimating());
    click (*header.presetsButton);
    settle();
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::presets);
    EXPECT_TRUE (panelsAtRest());

    // The same button during its own slide: the slide ends where it was going, no new one starts.
    click (*header.logoButton);
    ASSERT_TRUE (animator.isAnimating());
    click (*header.logoButton);
    EXPECT_FALSE (animator.isAnimating());
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::information);
    EXPECT_TRUE (panelsAtRest());

    // The mask while the information panel slides out and settings slides in.
    click (*header.settingsButton);
    click (*editor->maskButton);
    settle();
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::none);
    EXPECT_TRUE (panelsAtRest());

    // The bar toggled back during its slide, and a resize during a slide.
    click (*editor->fastPresetsToggle);
    click (*editor->fastPresetsToggle);
    settle();
    EXPECT_FALSE (editor->fastPresetsToggle->getToggleState());
    EXPECT_TRUE (panelsAtRest());

    click (*editor->fastPresetsToggle);
    click (*header.settingsButton); // the mask now covers the toggle
    editor->setSize (820, 615);
    EXPECT_FALSE (animator.isAnimating());
    EXPECT_EQ (editor->settingsPanel->getBounds(), juce::Rectangle<int> (492, 61, 322, 548));
    EXPECT_EQ (editor->fastPresetsPanel->getBounds(), juce::Rectangle<int> (107, 555, 606, 60));
    EXPECT_TRUE (panelsAtRest());
}

TEST_F (EditorWindow, FastPresetBarSlidesAndEndsLearning)
{
    open();
    auto& learning = manager().midiManager.mapping.learnCommandId;

    for (bool shown : { true, false })
    {
        learning = 52;
        click (*editor->fastPresetsToggle);
        settle();
        EXPECT_EQ (editor->fastPresetsToggle->getToggleState(), shown);
        EXPECT_EQ (editor->fastPresetsPanel->getBounds(), shown ? editor->getLayout().fastPresets : editor->getLayout().fastPresetsHidden());
        EXPECT_EQ (learning.load(), MidiMapping::notLearning);
        EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::none);
        EXPECT_FALSE (editor->maskButton->isVisible());
    }
}

TEST_F (EditorWindow, TwoEditorsSlideIndependently)
{
    open();
    Processor otherProcessor;
    std::unique_ptr<Editor> other (static_cast<Editor*> (otherProcessor.createEditor()));
    Window otherWindow (*other, { 1024, 0, 256, 192 }); // beside the first: a window on top takes the clicks

    click (*other->headerPanel->settingsButton);
    click (*editor->headerPanel->settingsButton);
    ASSERT_EQ (other->getCurrentExtraPanel(), Editor::settings);
    ASSERT_EQ (editor->getCurrentExtraPanel(), Editor::settings);

    // A click in one window cancels its own slides only (the loop has not run: both still slide).
    ASSERT_TRUE (other->getAnimator().isAnimating());
    click (*editor->headerPanel->presetsButton);
    EXPECT_TRUE (other->getAnimator().isAnimating());
    EXPECT_TRUE (pumpUntil ([&] { return ! other->getAnimator().isAnimating(); }));
    EXPECT_EQ (other->settingsPanel->getBounds(), other->getLayout().sidePanel);

    // Closing one leaves the other drawing with a live look.
    close();
    EXPECT_NE (dynamic_cast<DefaultLAF*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    snapshot (*other);
}

TEST_F (EditorWindow, MouseWheelScrollsTheSelectedPageOnlyWithNothingOpen)
{
    manager().setSelectedRiff (1);
    drainMessages();
    open();
    auto& page = editor->page (1);
    auto& bar = *page.pitchScrollBar;
    const auto start = bar.getCurrentRangeStart();
    const auto over = page.sequencerView->getBounds().getCentre();

    Mouse (page).wheel (over, 2.0f);
    EXPECT_DOUBLE_EQ (bar.getCurrentRangeStart(), start - 1.0);

    // Not while an extra panel, MIDI learn included, is open.
    for (auto* opener : { (juce::Button*) editor->headerPanel->settingsButton.get(), (juce::Button*) editor->headerPanel->learnButton.get() })
    {
        click (*opener);
        settle();
        Mouse (page).wheel (over, 2.0f);
        EXPECT_DOUBLE_EQ (bar.getCurrentRangeStart(), start - 1.0) << opener->getName();
        editor->maskButton->triggerClick();
        editor->headerPanel->learnButton->setToggleState (false, juce::sendNotificationSync);
        settle();
    }

    ASSERT_EQ (editor->getCurrentExtraPanel(), Editor::none);

    // Not over a slider, even one that passes the wheel on.
    juce::Slider slider;
    slider.setScrollWheelEnabled (false);
    page.addAndMakeVisible (slider);
    slider.setBounds (over.x, over.y, 100, 20);
    Mouse (page).wheel (over + juce::Point<int> (5, 5), 2.0f);
    EXPECT_DOUBLE_EQ (bar.getCurrentRangeStart(), start - 1.0);
}

TEST_F (EditorWindow, OpenAndCloseDuringSlides)
{
    for (int i = 0; i < 20; ++i)
    {
        open();
        click (*editor->headerPanel->settingsButton);
        click (*editor->fastPresetsToggle);
        pump (i % 4 == 0 ? 0 : 20);

        if (i % 2 == 1)
            click (*editor->headerPanel->logoButton);

        close();
        pump (i % 3 * 10);
    }

    open();
    click (*editor->headerPanel->settingsButton);
    settle();
    EXPECT_EQ (editor->settingsPanel->getBounds(), editor->getLayout().sidePanel);
}

TEST_F (EditorWindow, PaintsTheCardTabsAndMask)
{
    open();
    const auto& l = editor->getLayout();
    auto image = snapshot (*editor);

    const auto& card = l.card;
    const int bandMiddle = card.getY() - 10;

    // In the page's left margin, where no control of the page draws.
    EXPECT_TRUE (pixelIs (image, card.getX() + 3, card.getCentreY(), controlBackground));
    EXPECT_TRUE (pixelIs (image, card.getX() - 3, card.getCentreY(), editorBackground));
    EXPECT_TRUE (pixelIs (image, 500, 3, editorBackground)); // the top mask
    EXPECT_TRUE (pixelIs (image, 200, 40, controlBackground)); // the header

    // Two tabs rise from the card: under fit to scale and the scale menu, and under active notes.
    const auto combo = editor->controlPanel->scaleCombo->getBounds();
    const auto box = editor->controlPanel->activeNotesBox->getBounds();
    EXPECT_TRUE (pixelIs (image, combo.getX() + 20, bandMiddle, controlBackground));
    EXPECT_TRUE (pixelIs (image, (combo.getRight() + box.getX()) / 2, bandMiddle, editorBackground));
    EXPECT_TRUE (pixelIs (image, box.getCentreX(), bandMiddle, controlBackground));
    EXPECT_TRUE (pixelIs (image, card.getRight() - 40, bandMiddle, editorBackground));

    // An open panel dims the riff area but not the header.
    click (*editor->headerPanel->settingsButton);
    settle();
    image = snapshot (*editor);
    EXPECT_TRUE (pixelIs (image, card.getX() + 3, card.getCentreY(), controlBackground.interpolatedWith (juce::Colours::black, 0x80 / 255.0f), 2));
    EXPECT_TRUE (pixelIs (image, 200, 40, controlBackground));
}
