#pragma once

#include "BottomPanel.h"
#include "ControlPanel.h"
#include "DefaultLAF.h"
#include "EditorLayout.h"
#include "FastPresetsPanel.h"
#include "FastPresetsToggleLAF.h"
#include "HeaderPanel.h"
#include "HoverTooltips.h"
#include "InfoPanel.h"
#include "Manager.h"
#include "MaskButton.h"
#include "MidiMappingPanel.h"
#include "PresetsPanel.h"
#include "SequencerPanel.h"
#include "SettingsPanel.h"
#include "TempoPanel.h"
#include "TopMaskArea.h"
#include "UserScalePanel.h"
#include "X11InputPump.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <array>

namespace zarvel
{
class Processor;

/**
    The plug-in's window. It builds and owns every panel, lays them out in shares of its size
    (EditorLayout), paints the background behind them, and slides the extra panels in and out: at
    most one of settings, presets, tempo, user scale, information and the MIDI-learn overlay is
    open at a time. It also slides the fast-preset bar, shows only the selected riff's page, keeps
    its size in the manager and scrolls the selected page's pitch window with the mouse wheel.

    It holds the keyboard focus itself whenever no field, list or menu box has it, so Return and
    Space reach no button: it takes the focus when the window gets it, when a focused control goes
    away and when a click lands on a control that takes no keys (a focused field keeps it then, as
    JUCE does). The open user-scale or tempo panel's field holds the focus while that panel is
    open, and no control of a closed panel takes it.

    Message thread only; it takes no lock.
*/
class Editor : public juce::AudioProcessorEditor,
               public juce::Button::Listener,
               private Manager::Listener,
               private juce::FocusChangeListener
{
public:
    explicit Editor (Processor&);
    ~Editor() override;

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** The open extra panel. */
    enum ExtraPanel
    {
        none = 0,
        settings = 1,
        presets = 2,
        tempo = 3,
        userScale = 4,
        information = 5,
        midiLearn = 6
    };

    int getCurrentExtraPanel() const noexcept { return currentExtraPanel; }

    /** Slides the open extra panel back to its hidden place; none is open then, the mask stays. */
    void hideCurrentExtraPanel();

    /** The "Presets" toggle: slides the fast-preset bar in or out and ends learning. */
    void toggleFastPresetsBar();

    /** The tempo panel's "Set": a tempo of 20 to 999 for the Standalone's own transport. */
    void applyTempo (double tempo);

    /** The user-scale panel's "Save"; tells the user when the scale could not be stored. */
    void saveScaleFromPanel (juce::String name);

    /** Tells the user a scale could not be stored; an alert window unless replaced. */
    std::function<void (const juce::String& title, const juce::String& message)> reportFailure;

    /** Tells, through reportFailure, of the presets and scales files that were found unreadable
        and moved aside since it was last told in this process, with where each is kept. Asked as
        the editor, the presets panel and the scale menu open. */
    void tellKeptAside();

    /** The scale menu's "Save new scale..": opens the user-scale panel, whose field takes the
        keys typed from now on. */
    void openUserScalePanel();

    /** This editor's slides; no other editor's cancel reaches them. */
    juce::ComponentAnimator& getAnimator() noexcept { return animator; }

    const EditorLayout& getLayout() const noexcept { return layout; }

    /** A riff's page (0 to 3), built hidden when first asked for: the window opens with the
        selected riff's page only, since every page holds a few hundred components. */
    SequencerPanel& page (size_t riff);

    /** The time every slide takes. */
    static constexpr int slideMs = 150;

    /** Tab, and where the focus falls when its control goes away: FocusTraverser. */
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

private:
    class FocusTraverser;

    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void focusOfChildComponentChanged (FocusChangeType) override;

    /** The extra panel c lies in, or none. */
    int panelOf (const juce::Component& c) const;

    /** Whether c lies in an extra panel that is not open (sliding out or hidden). */
    bool isOnClosedPanel (const juce::Component& c) const;

    /** Whether c lies outside every extra panel while one of them covers the editor. */
    bool isUnderOpenPanel (const juce::Component& c) const;

    void editorSizeChanged (int width, int height) override;
    void selectedRiffChanged (u8 riff) override;

    /** Takes the focus the first time the window gets it, should it have put it on a control
        outside the editor (the Standalone's options button). */
    void globalFocusChanged (juce::Component* focused) override;

    /** The field of the open user-scale or tempo panel, or null. */
    juce::TextEditor* openEntryField() const;

    /** After the open panel changed: the open entry panel's field gets the focus, and the editor
        takes it from a control of a panel that closed. */
    void placeFocus();

    /** The editor takes the focus itself. */
    void takeFocus();

    void slide (juce::Component& panel, juce::Rectangle<int> to, bool useProxy);

    /** Stops every slide, with each panel shown at its slide's end, so none is left hidden or
        half-way (a proxy slide hides the real panel until it ends). */
    void finishSlides();

    /** Ends learning: the overlay's own click, when it arrives, clears the command being learnt
        and its box. */
    void clearLearnTarget();

    bool isClosingButton (juce::Button*) const;

    DefaultLAF defaultLAF;
    FastPresetsToggleLAF fastPresetsToggleLAF;

public:
    Processor& processor;
    Manager& manager;

private:
    juce::ComponentAnimator animator;

public:
    std::unique_ptr<HeaderPanel> headerPanel;
    std::unique_ptr<ControlPanel> controlPanel;
    std::array<std::unique_ptr<SequencerPanel>, 4> sequencerPanels; // those built so far
    std::unique_ptr<BottomPanel> bottomPanel;
    std::unique_ptr<FastPresetsPanel> fastPresetsPanel;
    std::unique_ptr<juce::TextButton> fastPresetsToggle;
    std::unique_ptr<SettingsPanel> settingsPanel;
    std::unique_ptr<PresetsPanel> presetsPanel;
    std::unique_ptr<InfoPanel> infoPanel;
    std::unique_ptr<TempoPanel> tempoPanel;
    std::unique_ptr<UserScalePanel> userScalePanel;
    std::unique_ptr<MaskButton> maskButton;
    std::unique_ptr<TopMaskArea> topMaskArea;
    std::unique_ptr<MidiMappingPanel> midiMappingPanel;

private:
    int currentExtraPanel = none;
    EditorLayout layout;

    /** Whether the editor or a control of it has held the focus since it opened. */
    bool focusHeld = false;

    /** The size the manager's notification is giving the editor, while it does. */
    juce::Point<int> sizeFromManager { -1, -1 };
    HoverTooltips tooltips { *this, 800 };

    // Clicks held up in Xlib's queue (the tooltip's pointer queries put them there) are delivered.
    X11InputPump inputPump;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

} // namespace zarvel
