#include "Editor.h"
#include "Colours.h"
#include "EditPath.h"
#include "Percent.h"
#include "Processor.h"
#include "Storage.h"

namespace zarvel
{

/** The editor's focus order. Tab walks the controls of the open panels only. A control that takes
    no keys, clicked or left without its focused child, hands the focus up to the editor (JUCE would
    hand it to the first field or list near it); the editor, which wants the focus only while no
    control of it holds it, then takes it. */
class Editor::FocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    explicit FocusTraverser (Editor& e)
        : editor (e)
    {}

    juce::Component* getDefaultComponent (juce::Component* parent) override
    {
        if (parent != &editor)
            return nullptr;

        // Reached when the focused control is going away (hidden or removed).
        editor.setWantsKeyboardFocus (true);
        return &editor;
    }

    juce::Component* getNextComponent (juce::Component* current) override { return step (current, 1); }
    juce::Component* getPreviousComponent (juce::Component* current) override { return step (current, -1); }

    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override
    {
        auto all = juce::KeyboardFocusTraverser::getAllComponents (parent);
        all.erase (std::remove_if (all.begin(), all.end(), [this] (auto* c) { return editor.isOnClosedPanel (*c); }), all.end());
        return all;
    }

private:
    juce::Component* step (juce::Component* current, int direction)
    {
        const auto all = getAllComponents (&editor);

        // From the editor itself (where the focus rests): into its controls.
        if (current == &editor)
            return all.empty() ? nullptr : (direction > 0 ? all.front() : all.back());

        const auto at = std::find (all.begin(), all.end(), current);

        if (at == all.end())
            return nullptr;

        const auto next = (at - all.begin()) + direction;
        return next >= 0 && next < (std::ptrdiff_t) all.size() ? all[(size_t) next] : nullptr;
    }

    Editor& editor;
};

Editor::Editor (Processor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      manager (p.manager)
{
    // Before any panel: every control without a look of its own draws with it.
    defaultLAF.install();

    // Tab stays in the editor, and a window holding it finds the editor as its focus.
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    // Built first, so the learnable controls of every later panel find it.
    midiMappingPanel = std::make_unique<MidiMappingPanel> (manager.midiManager.mapping);

    controlPanel = std::make_unique<ControlPanel> (manager);
    controlPanel->setWantsKeyboardFocus (false);
    addAndMakeVisible (*controlPanel);

    bottomPanel = std::make_unique<BottomPanel> (manager);
    addAndMakeVisible (*bottomPanel);

    selectedRiffChanged (manager.selectedRiff.load());

    fastPresetsPanel = std::make_unique<FastPresetsPanel> (manager);
    fastPresetsPanel->addComponentListener (midiMappingPanel.get());
    addAndMakeVisible (*fastPresetsPanel);

    addChildComponent (*midiMappingPanel);

    fastPresetsToggle = std::make_unique<juce::TextButton> ("Presets");
    fastPresetsToggle->setClickingTogglesState (true);
    fastPresetsToggle->setToggleState (false, juce::dontSendNotification);
    fastPresetsToggle->setLookAndFeel (&fastPresetsToggleLAF);
    fastPresetsToggle->setWantsKeyboardFocus (false);
    fastPresetsToggle->onClick = [this] { toggleFastPresetsBar(); };
    addAndMakeVisible (*fastPresetsToggle);

    maskButton = std::make_unique<MaskButton>();
    maskButton->setWantsKeyboardFocus (false);
    maskButton->addListener (this);
    addChildComponent (*maskButton);

    tempoPanel = std::make_unique<TempoPanel>();
    tempoPanel->closeButton.addListener (this);
    addAndMakeVisible (*tempoPanel);

    reportFailure = [this] (const juce::String& title, const juce::String& message) {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, {}, this);
    };

    userScalePanel = std::make_unique<UserScalePanel>();
    userScalePanel->closeButton.addListener (this);
    addAndMakeVisible (*userScalePanel);

    infoPanel = std::make_unique<InfoPanel>();
    infoPanel->transparentButton.addListener (this);
    infoPanel->setWantsKeyboardFocus (false);
    addAndMakeVisible (*infoPanel);

    headerPanel = std::make_unique<HeaderPanel> (processor);
    headerPanel->setWantsKeyboardFocus (false);
    headerPanel->logoButton->addListener (this);
    headerPanel->presetsButton->addListener (this);
    headerPanel->settingsButton->addListener (this);
    addAndMakeVisible (*headerPanel);

    // The Standalone's tempo label opens the tempo panel; in the plug-in the host owns the tempo
    // and nothing opens it.
    if (processor.isStandalone())
        headerPanel->tempoLabel->addListener (this);

    tempoPanel->onTempoSet = [this] (double t) { applyTempo (t); };
    userScalePanel->onScaleSave = [this] (juce::String name) { saveScaleFromPanel (name); };
    controlPanel->onSaveNewScale = [this] { openUserScalePanel(); };
    controlPanel->reportFailure = [this] (const juce::String& title, const juce::String& message) { reportFailure (title, message); };
    controlPanel->onScaleMenuOpening = [this] { tellKeptAside(); };

    presetsPanel = std::make_unique<PresetsPanel> (manager);
    presetsPanel->closeButton.addListener (this);
    addAndMakeVisible (*presetsPanel);

    settingsPanel = std::make_unique<SettingsPanel> (manager);
    settingsPanel->closeButton.addListener (this);
    addAndMakeVisible (*settingsPanel);

    headerPanel->learnButton->addListener (this);

    topMaskArea = std::make_unique<TopMaskArea>();
    addAndMakeVisible (*topMaskArea);

    setSize (manager.editorWidth.load(), manager.editorHeight.load());
    setResizable (true, true);
    setResizeLimits (Manager::minEditorWidth, Manager::minEditorHeight, Manager::maxEditorWidth, Manager::maxEditorHeight);

    // After the limits, without applying it: a stored size that is not 4:3 stays until the next resize.
    getConstrainer()->setFixedAspectRatio (4.0 / 3.0);

    manager.addListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    manager.checkPresetsFile();

    // Once the window is up (and whoever made it has set reportFailure).
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Editor> (this)] {
        if (safe != nullptr)
            safe->tellKeptAside();
    });
}

Editor::~Editor()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    // Proxies of running slides are children of this window: they go first.
    animator.cancelAllAnimations (false);

    // Its boxes share the controls of every panel: it goes before them.
    fastPresetsPanel->removeComponentListener (midiMappingPanel.get());
    midiMappingPanel.reset();
    manager.removeListener (this);

    maskButton->removeListener (this);
    settingsPanel->closeButton.removeListener (this);
    headerPanel->settingsButton->removeListener (this);
    headerPanel->logoButton->removeListener (this);
    headerPanel->presetsButton->removeListener (this);
    headerPanel->learnButton->removeListener (this);
    headerPanel->tempoLabel->removeListener (this);
    presetsPanel->closeButton.removeListener (this);

    presetsPanel.reset();
    headerPanel.reset();
    controlPanel.reset();

    for (auto& built : sequencerPanels)
        built.reset();

    bottomPanel.reset();
    maskButton.reset();
    settingsPanel.reset();
    tempoPanel->closeButton.removeListener (this);
    tempoPanel.reset();
    userScalePanel->closeButton.removeListener (this);
    userScalePanel.reset();
    fastPresetsPanel.reset();
    fastPresetsToggle.reset();
    infoPanel->transparentButton.removeListener (this);
    infoPanel.reset();
}

//==============================================================================
void Editor::resized()
{
    // A slide still running would end at a place of the old size.
    finishSlides();

    layout = EditorLayout::forSize (getWidth(), getHeight());

    maskButton->setBounds (layout.mask);
    topMaskArea->setBounds (layout.topMask);
    headerPanel->setBounds (layout.header);
    controlPanel->setBounds (layout.controlPanel);
    bottomPanel->setBounds (layout.bottom);

    for (auto& built : sequencerPanels)
        if (built != nullptr)
            built->setBounds (layout.pages);

    settingsPanel->setBounds (currentExtraPanel == settings ? layout.sidePanel : layout.sidePanelHidden());
    presetsPanel->setBounds (currentExtraPanel == presets ? layout.sidePanel : layout.sidePanelHidden());
    tempoPanel->setBounds (currentExtraPanel == tempo ? layout.smallPanel : layout.smallPanelBehindHeader());
    userScalePanel->setBounds (currentExtraPanel == userScale ? layout.smallPanel : layout.smallPanelBehindHeader());
    infoPanel->setBounds (currentExtraPanel == information ? layout.infoPanel : layout.infoPanelHidden());

    fastPresetsToggle->setBounds (layout.fastPresetsToggle);
    fastPresetsPanel->setBounds (fastPresetsToggle->getToggleState() ? layout.fastPresets : layout.fastPresetsHidden());
    // The overlay dims the step view; all pages stand at one place.
    for (auto& built : sequencerPanels)
        if (built != nullptr && built->sequencerView != nullptr)
        {
            auto& view = *built->sequencerView;
            midiMappingPanel->dimmedArea = getLocalArea (&view, view.getLocalBounds());
            break;
        }

    midiMappingPanel->setBounds (layout.mask);

    // A size the manager gave is not written back: a state loaded on another thread meanwhile may
    // have stored a newer one, whose notification follows.
    if (juce::Point<int> (getWidth(), getHeight()) != sizeFromManager)
    {
        manager.editorWidth = getWidth();
        manager.editorHeight = getHeight();
    }
}

void Editor::paint (juce::Graphics& g)
{
    using Percent::truncated;
    const int w = getWidth(), h = getHeight();
    const auto wf = (float) w, hf = (float) h;

    g.fillAll (Colours::editorBackground);

    const auto& r = layout.card;
    // The control panel spans the window from x = 0: its x values are the window's.
    const auto fit = controlPanel->fitToScaleButton->getBounds();
    const auto combo = controlPanel->scaleCombo->getBounds();
    const auto box = controlPanel->activeNotesBox->getBounds();

    // The tab band above the card: filled, then given back to the window colour except for two
    // tabs, one under fit to scale and the scale menu, one under the active-notes box.
    const int e = combo.getHeight() + 2 * truncated (h, 0.2f);
    const int top = r.getY() - e, bottom = r.getY();
    const int x1 = juce::jmin (combo.getX() - truncated (w, 30.0f), w);

    g.setColour (Colours::controlBackground);
    g.fillRect (x1 + truncated (w, 15.0f) + truncated (w, 6.0f), top, Percent::size (w - x1 - 2 * truncated (w, 15.0f)), e);

    const auto pw = [wf] (float p) { return Percent::of (wf, p); };
    const auto yt = (float) top, yb = (float) bottom;
    juce::Path band;
    band.startNewSubPath (0.0f, yb);
    band.lineTo ((float) fit.getX() - pw (2.0f), yb);
    band.lineTo ((float) fit.getX() - pw (1.0f), yt);
    band.lineTo ((float) combo.getRight(), yt);
    band.lineTo ((float) combo.getRight() + pw (1.0f), yb);
    band.lineTo ((float) box.getX() - pw (8.0f), yb);
    band.lineTo ((float) box.getX() - pw (7.0f), yt);
    band.lineTo ((float) box.getRight() + pw (2.0f), yt);
    band.lineTo ((float) box.getRight() + pw (3.0f), yb);
    band.lineTo ((float) r.getRight(), yb);
    band.lineTo ((float) r.getRight(), yt);
    band.lineTo (0.0f, yt);
    band.closeSubPath();

    g.setColour (Colours::editorBackground);
    g.fillPath (band.createPathWithRoundedCorners (Percent::of (hf, 3.0f)));

    g.setColour (Colours::controlBackground);
    g.fillRoundedRectangle (r.toFloat(), Percent::of (hf, 1.0f));
}

//==============================================================================
void Editor::slide (juce::Component& panel, juce::Rectangle<int> to, bool useProxy)
{
    animator.animateComponent (&panel, to, 1.0f, slideMs, useProxy, 0.0, 0.0);
}

void Editor::finishSlides()
{
    animator.cancelAllAnimations (true);
}

void Editor::clearLearnTarget()
{
    midiMappingPanel->triggerClick();
}

bool Editor::isClosingButton (juce::Button* b) const
{
    return b == maskButton.get() || b == &presetsPanel->closeButton || b == &settingsPanel->closeButton
        || b == &tempoPanel->closeButton || b == &userScalePanel->closeButton || b == &infoPanel->transparentButton
        || (b == headerPanel->learnButton.get() && ! b->getToggleState());
}

void Editor::buttonClicked (juce::Button* b)
{
    // A click during a slide ends it where it was going: a panel is never left hidden or half-way.
    finishSlides();

    const auto& header = *headerPanel;

    if (b == header.settingsButton.get() && currentExtraPanel != settings)
    {
        hideCurrentExtraPanel();
        settingsPanel->fillLists();
        slide (*settingsPanel, layout.sidePanel, true);
        currentExtraPanel = settings;
    }
    else if (b == header.presetsButton.get() && currentExtraPanel != presets)
    {
        hideCurrentExtraPanel();
        manager.checkPresetsFile(); // presets another program saved show when it is read
        presetsPanel->presetsList.updateContent();
        presetsPanel->presetsList.deselectAllRows();
        presetsPanel->nameEditor.setText (manager.loadedPreset, juce::dontSendNotification); // written on this thread only
        slide (*presetsPanel, layout.sidePanel, false);
        currentExtraPanel = presets;
        presetsPanel->nameEditor.grabKeyboardFocus();
        tellKeptAside();
    }
    else if (b == header.tempoLabel.get() && currentExtraPanel != tempo)
    {
        hideCurrentExtraPanel();
        // Without a notification: JUCE's posted one would set the field back to this text, over
        // keys typed before it arrives.
        tempoPanel->tempoEditor.setText (juce::String (processor.playhead.bpm.load (std::memory_order_relaxed), 2), juce::dontSendNotification);
        tempoPanel->tempoEditor.toFront (false);
        tempoPanel->tempoEditor.selectAll();
        slide (*tempoPanel, layout.smallPanel, false);
        currentExtraPanel = tempo;
    }
    else if (b == header.logoButton.get() && currentExtraPanel != information)
    {
        hideCurrentExtraPanel();
        slide (*infoPanel, layout.infoPanel, true);
        currentExtraPanel = information;
    }
    else if (b == header.learnButton.get() && b->getToggleState() && currentExtraPanel != midiLearn)
    {
        hideCurrentExtraPanel();
        currentExtraPanel = midiLearn;
        midiMappingPanel->setVisible (true);
    }

    if (isClosingButton (b))
    {
        hideCurrentExtraPanel();
        maskButton->setVisible (false);
    }
    else
    {
        // The learn overlay shows without the mask.
        maskButton->setVisible (currentExtraPanel != none && currentExtraPanel != midiLearn);
    }

    placeFocus();
}

void Editor::hideCurrentExtraPanel()
{
    switch (std::exchange (currentExtraPanel, (int) none))
    {
        case settings: slide (*settingsPanel, layout.sidePanelHidden(), true); break;
        case presets: slide (*presetsPanel, layout.sidePanelHidden(), true); break;
        case tempo: slide (*tempoPanel, layout.smallPanelAbove(), true); break;
        case userScale: slide (*userScalePanel, layout.smallPanelBehindHeader(), true); break;
        case information: slide (*infoPanel, layout.infoPanelHidden(), true); break;

        case midiLearn:
            midiMappingPanel->setVisible (false);
            clearLearnTarget();
            headerPanel->learnButton->setToggleState (false, juce::dontSendNotification);
            break;

        default: break;
    }

    // A control of the closed panel keeps no focus: a stray Return later must not confirm it.
    placeFocus();
}

void Editor::toggleFastPresetsBar()
{
    animator.cancelAnimation (fastPresetsPanel.get(), true);

    const bool shown = fastPresetsToggle->getToggleState();
    slide (*fastPresetsPanel, shown ? layout.fastPresets : layout.fastPresetsHidden(), true);

    if (shown)
        manager.checkPresetsFile();

    // The overlay's learn boxes follow what the bottom band shows: the bar's sixteen slots, or the
    // bottom bar's shift, transpose and octave controls.
    midiMappingPanel->setBoxesVisible (CommandId::shiftLeft, CommandId::octaveTranspose, ! shown);
    midiMappingPanel->setBoxesVisible (CommandId::fastPreset1, CommandId::fastPreset16, shown);
    clearLearnTarget();
}

void Editor::applyTempo (double t)
{
    t = juce::jlimit (20.0, 999.0, t);

    if (t == processor.playhead.bpm.load())
        return;

    // The history keeps the tempo with the riffs.
    EditPath::inOneStep (manager, [this, t] {
        if (auto* head = processor.standalonePlayhead.get(); head != nullptr && processor.getPlayHead() == head)
        {
            {
                const juce::ScopedLock sl (processor.getCallbackLock());
                head->setBPM (t, false);
            }

            headerPanel->tempoSlider->setValue (t, juce::dontSendNotification);
            headerPanel->tempoSlider->repaint();
            headerPanel->updateTempoLabel();
        }
    });
}

void Editor::saveScaleFromPanel (juce::String name)
{
    if (name.isEmpty() || manager.saveUserScale (name))
        return;

    const auto why = manager.scales.lockProblem();
    reportFailure ("Scale not saved", "\"" + name + "\" could not be written to " + manager.scalesFile.getFullPathName() + (why.isEmpty() ? "." : ": " + why + "."));
}

void Editor::tellKeptAside()
{
    const auto kept = Storage::takeKeptAside ({ manager.presetsFile, manager.scalesFile });

    if (kept.empty())
        return;

    juce::StringArray lines;

    for (auto& k : kept)
    {
        const auto isPresets = k.file == manager.presetsFile;
        lines.add (juce::String ("The ") + (isPresets ? "presets" : "scales") + " file could not be read, so its " + (isPresets ? "presets" : "user scales")
                   + " are not shown:\n" + k.file.getFullPathName() + "\nIt is kept unchanged as:\n" + k.copy.getFullPathName());
    }

    const auto title = kept.size() > 1             ? "Files kept aside"
        : kept.front().file == manager.presetsFile ? "Presets file kept aside"
                                                   : "Scales file kept aside";
    reportFailure (title, lines.joinIntoString ("\n\n"));
}

void Editor::openUserScalePanel()
{
    hideCurrentExtraPanel();
    userScalePanel->nameEditor.setText ({}, juce::dontSendNotification); // as the tempo's
    userScalePanel->nameEditor.toFront (false);
    slide (*userScalePanel, layout.smallPanel, false);
    currentExtraPanel = userScale;
    maskButton->setVisible (true);

    // At once, not when the slide ends: the name may be typed while the panel moves.
    placeFocus();
}

//==============================================================================
int Editor::panelOf (const juce::Component& c) const
{
    const std::pair<const juce::Component*, int> panels[] = { { settingsPanel.get(), settings },
                                                              { presetsPanel.get(), presets },
                                                              { tempoPanel.get(), tempo },
                                                              { userScalePanel.get(), userScale },
                                                              { infoPanel.get(), information } };

    for (auto& [panel, id] : panels)
        if (panel != nullptr && (panel == &c || panel->isParentOf (&c)))
            return id;

    return none;
}

bool Editor::isOnClosedPanel (const juce::Component& c) const
{
    const auto panel = panelOf (c);
    return panel != none && panel != currentExtraPanel;
}

bool Editor::isUnderOpenPanel (const juce::Component& c) const
{
    return currentExtraPanel != none && currentExtraPanel != midiLearn && panelOf (c) == none;
}

juce::TextEditor* Editor::openEntryField() const
{
    switch (currentExtraPanel)
    {
        case userScale: return &userScalePanel->nameEditor;
        case tempo: return &tempoPanel->tempoEditor;
        default: return nullptr;
    }
}

void Editor::placeFocus()
{
    if (auto* field = openEntryField())
    {
        field->grabKeyboardFocus();
        return;
    }

    // Only a focus this window has: taking it would take the window's focus from another one. A
    // control under the mask of the open panel keeps it no more than one of a closed panel.
    if (auto* focused = getCurrentlyFocusedComponent(); focused != nullptr && isParentOf (focused)
        && (isOnClosedPanel (*focused) || isUnderOpenPanel (*focused)))
        takeFocus();
}

void Editor::takeFocus()
{
    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
}

std::unique_ptr<juce::ComponentTraverser> Editor::createKeyboardFocusTraverser()
{
    return std::make_unique<FocusTraverser> (*this);
}

void Editor::focusGained (FocusChangeType)
{
    focusHeld = true;
}

void Editor::focusLost (FocusChangeType)
{
    // To a control of its own: the editor wants the focus no more while that control holds it, so
    // that the window getting its focus back a moment later (X sends it after the control took it)
    // leaves it there instead of handing it to the editor again.
    if (isParentOf (getCurrentlyFocusedComponent()))
        setWantsKeyboardFocus (false);
}

void Editor::focusOfChildComponentChanged (FocusChangeType)
{
    auto* focused = getCurrentlyFocusedComponent();
    const bool byControl = isParentOf (focused);
    setWantsKeyboardFocus (! byControl);

    if (! byControl)
        return;

    focusHeld = true;

    // The window's focus coming back returns to the control that last had it, even in a panel
    // that has closed since.
    if (isOnClosedPanel (*focused))
        takeFocus();
}

void Editor::globalFocusChanged (juce::Component* focused)
{
    if (focusHeld || focused == nullptr || ! isShowing())
        return;

    if (focused == this || isParentOf (focused))
        focusHeld = true;
    else if (focused->getTopLevelComponent() == getTopLevelComponent())
        takeFocus();
}

//==============================================================================
void Editor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (currentExtraPanel != none)
        return;

    // A slider takes the wheel itself.
    if (dynamic_cast<juce::Slider*> (e.originalComponent) != nullptr)
        return;

    auto& bar = *page (manager.selectedRiff.load()).pitchScrollBar;
    const auto range = bar.getCurrentRange();
    const double s = 0.5 * (double) wheel.deltaY;
    bar.setCurrentRange (range.getStart() - s, range.getLength(), juce::sendNotificationSync);
}

void Editor::editorSizeChanged (int width, int height)
{
    const juce::ScopedValueSetter<juce::Point<int>> fromManager (sizeFromManager, { width, height });
    setSize (width, height);
}

void Editor::selectedRiffChanged (u8 riff)
{
    for (size_t i = 0; i < sequencerPanels.size(); ++i)
        if (sequencerPanels[i] != nullptr && i != riff)
            sequencerPanels[i]->setVisible (false);

    if (riff < sequencerPanels.size())
        page (riff).setVisible (true);
}

SequencerPanel& Editor::page (size_t riff)
{
    const auto index = juce::jmin<size_t> (riff, sequencerPanels.size() - 1);
    auto& built = sequencerPanels[index];

    if (built == nullptr)
    {
        built = std::make_unique<SequencerPanel> (manager, (u8) index);
        // In front of the control panel, behind everything built after the pages.
        addChildComponent (*built, getIndexOfChildComponent (controlPanel.get()) + 1);
        built->setBounds (layout.pages);
    }

    return *built;
}

} // namespace zarvel
