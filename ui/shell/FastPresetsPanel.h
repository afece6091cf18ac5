#pragma once

#include "Manager.h"
#include "PresetButton.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>
#include <memory>

namespace zarvel
{

/**
    The fast-preset bar: sixteen slots over the bottom bar, slid in and out by the editor's
    "Presets" toggle. A press on an empty slot ("+") saves the current state as a new preset in
    that slot; a release on an assigned slot loads its preset; holding one for a second saves over
    its preset and flashes it once the presets file holds it. The loaded fast preset's slot is
    lit. While the presets file is still being read every slot shows "+" and a press saves
    nothing: the slot may turn out to hold a preset. Message thread only.
*/
class FastPresetsPanel : public juce::Component,
                         private Manager::Listener,
                         private juce::Timer
{
public:
    explicit FastPresetsPanel (Manager&);
    ~FastPresetsPanel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // The bar slid into sight or out of it: the lit slot's pulse follows.
    void moved() override { wakeLitSlot(); }
    void visibilityChanged() override { wakeLitSlot(); }

    static constexpr int numSlots = 16;

    /** The slots' bounds in a bar of this size, left to right. */
    static std::array<juce::Rectangle<int>, numSlots> slotBounds (int width, int height);

    /** The slot lit, -1 for none. */
    int getLitSlot() const noexcept { return litSlot; }

    std::array<std::shared_ptr<PresetButton>, numSlots> presetButtons;

    /** Tells the user a save could not be written (when the store's thread has tried); an alert
        window unless replaced. */
    std::function<void (const juce::String& title, const juce::String& message)> reportFailure;

private:
    void assignedFastPresetChanged (int preset, int slot) override;
    void loadedFastPresetChanged (int slot) override;
    void presetsLoaded() override { updateTexts(); }
    void presetChangeStored (const PresetChange&, bool written) override;
    void transportChanged() override { wakeLitSlot(); }
    void timerCallback() override;

    void wakeLitSlot();

    juce::String fastPresetName (int slot) const;
    void updateTexts();

    /** The slot of a mouse event on a slot button; -1 for the bar's own background. */
    static int slotOf (const juce::MouseEvent&);

    Manager& manager;
    int pressedSlot = -1;
    bool releaseLoadsNothing = false;
    int litSlot = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FastPresetsPanel)
};

} // namespace zarvel
