#include "FastPresetsPanel.h"
#include "Colours.h"
#include "MidiMappingPanel.h"
#include "Percent.h"
#include "PresetsPanel.h"
#include <utility>

namespace zarvel
{
namespace
{
    constexpr int longPressMs = 1000;
} // namespace

FastPresetsPanel::FastPresetsPanel (Manager& m)
    : manager (m),
      litSlot (m.loadedFastPreset.load())
{
    reportFailure = [this] (const juce::String& title, const juce::String& message) {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, {}, this);
    };

    for (int i = 0; i < numSlots; ++i)
    {
        auto b = std::make_shared<PresetButton> (manager.playhead);
        b->setName ("FP" + juce::String (i));
        b->addMouseListener (this, false);
        b->setWantsKeyboardFocus (false);
        addAndMakeVisible (*b);
        presetButtons[(size_t) i] = b;

        // Their boxes show only while the bar does.
        MidiMappingPanel::addMappingBox (commandAt (CommandId::fastPreset1, i), b, false);
    }

    updateTexts();

    if (litSlot >= 0 && litSlot < numSlots)
        presetButtons[(size_t) litSlot]->setToggleState (true, juce::dontSendNotification);

    manager.addListener (this);
}

FastPresetsPanel::~FastPresetsPanel()
{
    manager.removeListener (this);
    stopTimer();

    for (auto& b : presetButtons)
        b->removeMouseListener (this);
}

juce::String FastPresetsPanel::fastPresetName (int slot) const
{
    const juce::ScopedLock sl (manager.presets->lock);
    return manager.presets->fastPresetNames[slot];
}

void FastPresetsPanel::updateTexts()
{
    for (int i = 0; i < numSlots; ++i)
        presetButtons[(size_t) i]->setButtonText (fastPresetName (i).isEmpty() ? juce::String ("+") : juce::String (i + 1));
}

//==============================================================================
std::array<juce::Rectangle<int>, FastPresetsPanel::numSlots> FastPresetsPanel::slotBounds (int width, int height)
{
    const auto w = (float) width, h = (float) height;
    const float mx = Percent::of (w, 4.0f), my = Percent::of (h, 27.0f);
    juce::Rectangle<float> area (mx, my, juce::jmax (w - 2.0f * mx, 0.0f), juce::jmax (h - 2.0f * my, 0.0f));

    const float cell = area.getWidth() * 0.0625f;
    const float side = juce::jmin (area.getHeight(), cell);
    std::array<juce::Rectangle<int>, numSlots> slots;

    for (auto& slot : slots)
    {
        const auto square = area.removeFromLeft (cell).withSizeKeepingCentre (side, side);

        // Halves round as roundToInt rounds them.
        slot = { juce::roundToInt (square.getX()), juce::roundToInt (square.getY()),
                 juce::roundToInt (square.getWidth()), juce::roundToInt (square.getHeight()) };
    }

    return slots;
}

void FastPresetsPanel::resized()
{
    const auto slots = slotBounds (getWidth(), getHeight());

    for (size_t i = 0; i < slots.size(); ++i)
        presetButtons[i]->setBounds (slots[i]);
}

void FastPresetsPanel::paint (juce::Graphics& g)
{
    g.fillAll (Colours::editorBackground);
}

//==============================================================================
int FastPresetsPanel::slotOf (const juce::MouseEvent& e)
{
    const auto name = e.eventComponent != nullptr ? e.eventComponent->getName() : juce::String();
    const int slot = name.startsWith ("FP") ? name.getTrailingIntValue() : -1;
    return slot < numSlots ? slot : -1;
}

void FastPresetsPanel::mouseDown (const juce::MouseEvent& e)
{
    const int slot = slotOf (e);

    if (slot < 0)
        return;

    // An empty slot saves at once, wherever the mouse goes next.
    if (presetButtons[(size_t) slot]->isEmptySlot())
    {
        // Pressed before the presets file was read: the slot may turn out to hold a preset, which
        // a new one must not replace, nor the release load unseen.
        if (! manager.presets->isLoaded())
        {
            releaseLoadsNothing = true;
            return;
        }

        manager.saveFastPreset ((u8) slot);
        return;
    }

    pressedSlot = slot;
    releaseLoadsNothing = false;
    startTimer (longPressMs);
}

void FastPresetsPanel::timerCallback()
{
    stopTimer();

    if (pressedSlot < 0)
        return;

    // The flash comes when the file holds it (presetChangeStored).
    manager.saveFastPreset ((u8) pressedSlot);
    presetButtons[(size_t) pressedSlot]->cancelPress();
    releaseLoadsNothing = true;
}

void FastPresetsPanel::presetChangeStored (const PresetChange& change, bool written)
{
    using Kind = PresetChange::Kind;

    if (change.kind != Kind::fastSave && change.kind != Kind::fastOverwrite)
        return;

    // The flash says it is saved: only when the file took it.
    if (! written)
        reportFailure ("Preset not saved", PresetsPanel::notWrittenMessage (manager, change));
    else if (change.kind == Kind::fastOverwrite && change.slot >= 0 && change.slot < numSlots)
        presetButtons[(size_t) change.slot]->flash();
}

void FastPresetsPanel::mouseUp (const juce::MouseEvent& e)
{
    stopTimer();
    const int slot = slotOf (e);

    if (slot < 0)
        return;

    // The long press saved (or the press found a slot taken): the release loads nothing.
    if (std::exchange (releaseLoadsNothing, false))
        return;

    if (presetButtons[(size_t) slot]->isEmptySlot())
        return;

    // Also when the mouse has left the button: only the button's own click needs it over it.
    manager.loadPreset (fastPresetName (slot));
}

void FastPresetsPanel::wakeLitSlot()
{
    if (litSlot >= 0 && presetButtons[(size_t) litSlot] != nullptr)
        presetButtons[(size_t) litSlot]->wake();
}

//==============================================================================
void FastPresetsPanel::assignedFastPresetChanged (int, int)
{
    updateTexts();
}

void FastPresetsPanel::loadedFastPresetChanged (int)
{
    // From the manager as it is now: a click may have lit a slot the manager has since left,
    // and two loads may have come before one delivery.
    const int slot = manager.loadedFastPreset.load();
    litSlot = slot >= 0 && slot < numSlots ? slot : -1;

    for (int i = 0; i < numSlots; ++i)
        presetButtons[(size_t) i]->setToggleState (i == litSlot, juce::dontSendNotification);
}

} // namespace zarvel
