/*
 * Builds the bottom bar: four shift and transpose buttons, five octave radio buttons, the MIDI
 * export button, and icon copies laid over the buttons. Each click runs its command through
 * apply(), which targets the selected riffs in one EditPath edit. The panel listens to the manager
 * and to every riff, so a change of octave or of selection moves the checked octave button.
 * resized() recomputes a BottomLayout and places everything from it. paint() draws the backdrops
 * and a cached shadow under the checked octave button.
 */
#include "BottomPanel.h"
#include "Colours.h"
#include "EditPath.h"
#include "Images.h"
#include "Look.h"
#include "MidiMappingPanel.h"
#include "Percent.h"

namespace zarvel
{
namespace
{
    // The five octave buttons share this id, so checking one unchecks the others.
    constexpr int octaveRadioGroup = 19;
} // namespace

BottomPanel::BottomPanel (Manager& m)
    : manager (m)
{
    // Clicks pass through the panel's own empty areas; only its children take them.
    setInterceptsMouseClicks (false, true);

    // Each shift or transpose button is a RepeatingButton with the panel's delay and interval and
    // the bottom look. They are shared pointers because the mapping boxes hold them too.
    const auto repeating = [this] (std::function<void()> click) {
        auto b = std::make_shared<RepeatingButton> (repeatDelayMs, repeatIntervalMs, std::move (click));
        b->setLookAndFeel (&bottomButtonLAF);
        b->setWantsKeyboardFocus (false);
        return std::shared_ptr<juce::TextButton> (std::move (b));
    };

    shiftLeftButton = repeating ([this] { apply ([] (Riff& r) { r.shift (-1); }); });
    shiftRightButton = repeating ([this] { apply ([] (Riff& r) { r.shift (1); }); });
    transposeDownButton = repeating ([this] { apply ([] (Riff& r) { r.transpose (-1); }); });
    transposeUpButton = repeating ([this] { apply ([] (Riff& r) { r.transpose (1); }); });

    // The octave state is clipped to the last button's index, so a state above 4 checks the fifth
    // button.
    shownOctave = juce::jmin<size_t> (manager.selected().getOctaveState(), octaveRadioButtons.size() - 1);

    for (size_t i = 0; i < octaveRadioButtons.size(); ++i)
    {
        auto b = std::make_shared<juce::TextButton> (Look::octaveButtons[(int) i]);
        b->setLookAndFeel (&octaveButtonLAF);
        b->setRadioGroupId (octaveRadioGroup);
        b->setClickingTogglesState (true);
        b->setWantsKeyboardFocus (false);
        // The initial check sends no notification, so building the panel runs no setOctave() and
        // makes no edit.
        b->setToggleState (i == shownOctave, juce::dontSendNotification);
        b->onClick = [this, i] { setOctave ((u8) i); };
        octaveRadioButtons[i] = std::move (b);
    }

    addAndMakeVisible (*shiftLeftButton);
    MidiMappingPanel::addMappingBox (CommandId::shiftLeft, shiftLeftButton, true);
    addAndMakeVisible (*shiftRightButton);
    MidiMappingPanel::addMappingBox (CommandId::shiftRight, shiftRightButton, true);

    for (size_t i = 0; i < octaveRadioButtons.size(); ++i)
    {
        addAndMakeVisible (*octaveRadioButtons[i]);

        // One box for the five: the command picks the octave from the controller's value.
        if (i == 2)
            MidiMappingPanel::addMappingBox (CommandId::octaveTranspose, octaveRadioButtons[i], true);
    }

    addAndMakeVisible (*transposeDownButton);
    MidiMappingPanel::addMappingBox (CommandId::transposeDown, transposeDownButton, true);
    addAndMakeVisible (*transposeUpButton);
    MidiMappingPanel::addMappingBox (CommandId::transposeUp, transposeUpButton, true);

    midiExportButton = std::make_unique<MidiExportButton> (manager);
    midiExportButton->setWantsKeyboardFocus (false);
    addAndMakeVisible (*midiExportButton);

    // Drawables take no clicks: a click on an icon reaches its button.
    const auto& images = Images::images();
    // A missing image becomes an empty composite, so resized() can always fit it. Icons are added
    // after the buttons, so they sit in front of them.
    const auto icon = [this] (const std::unique_ptr<juce::Drawable>& image) {
        auto copy = image != nullptr ? image->createCopy() : std::make_unique<juce::DrawableComposite>();
        addAndMakeVisible (*copy);
        return copy;
    };

    transposeUpIcon = icon (images.arrowUp);
    transposeDownIcon = icon (images.chevronDown);
    shiftLeftIcon = icon (images.chevronLeft);
    shiftRightIcon = icon (images.chevronRight);

    // The destructor removes the panel from the same manager and riffs.
    manager.addListener (this);

    for (auto& riff : manager.sequencers)
        riff->addListener (this);
}

BottomPanel::~BottomPanel()
{
    manager.removeListener (this);

    for (auto& riff : manager.sequencers)
        riff->removeListener (this);

    // The learn overlay may hold the buttons longer than the panel: they lose their look and
    // their commands, which reach into the panel, with it.
    for (auto* b : { shiftLeftButton.get(), shiftRightButton.get(), transposeDownButton.get(), transposeUpButton.get(),
                     octaveRadioButtons[0].get(), octaveRadioButtons[1].get(), octaveRadioButtons[2].get(),
                     octaveRadioButtons[3].get(), octaveRadioButtons[4].get() })
    {
        // The learn overlay may keep the buttons alive after the panel. Clearing onClick and the
        // look drops their captures of the panel.
        b->onClick = nullptr;
        b->setLookAndFeel (nullptr);
    }
}

template <typename Command>
void BottomPanel::apply (Command command)
{
    EditPath::apply (manager, EditTargets::ofSelection (manager), command);
}

void BottomPanel::setOctave (u8 state)
{
    // The chosen octave goes to every selected riff as one edit.
    apply ([state] (Riff& r) { r.setOctaveState (state, true); });
}

void BottomPanel::octaveStateChanged (u8) { showSelectedOctave(); }
void BottomPanel::selectedRiffChanged (u8) { showSelectedOctave(); }

void BottomPanel::showSelectedOctave()
{
    // Checking the new button unchecks the rest of its radio group. The repaint moves the
    // selection shadow.
    shownOctave = juce::jmin<size_t> (manager.selected().getOctaveState(), octaveRadioButtons.size() - 1);
    octaveRadioButtons[shownOctave]->setToggleState (true, juce::dontSendNotification);
    repaint();
}

void BottomPanel::resized()
{
    layout = BottomLayout::forSize (getWidth(), getHeight());
    selectionShadow.offset = layout.shadowOffset;
    // The cached shadow was blurred for the old size, so it is dropped.
    selectionShadowLayer.clear();

    midiExportButton->setBounds (layout.exportButton);
    shiftLeftButton->setBounds (layout.shiftLeft);
    shiftRightButton->setBounds (layout.shiftRight);
    transposeDownButton->setBounds (layout.transposeDown);
    transposeUpButton->setBounds (layout.transposeUp);

    for (size_t i = 0; i < octaveRadioButtons.size(); ++i)
        octaveRadioButtons[i]->setBounds (layout.octaves[i]);

    // Empty areas are skipped, so a zero-sized panel never fits an icon into nothing.
    const auto fit = [] (juce::Drawable& icon, juce::Rectangle<float> area) {
        if (! area.isEmpty())
            icon.setTransformToFit (area, juce::RectanglePlacement::centred);
    };

    fit (*shiftLeftIcon, BottomLayout::shiftIconArea (layout.shiftLeft));
    fit (*shiftRightIcon, BottomLayout::shiftIconArea (layout.shiftRight));
    fit (*transposeDownIcon, BottomLayout::transposeIconArea (layout.transposeDown));
    fit (*transposeUpIcon, BottomLayout::transposeIconArea (layout.transposeUp));
}

void BottomPanel::paint (juce::Graphics& g)
{
    g.setColour (Colours::controlBackground);
    // The pill is painted by the panel, so it sits behind the octave buttons, which are its
    // children.
    g.fillRoundedRectangle (layout.octaveBackdrop, layout.octaveBackdropCorner);

    if (const auto* shape = Images::images().panelShape.get())
        shape->drawWithin (g, layout.exportBackdrop, juce::RectanglePlacement::centred, 1.0f);

    // Blurred once per selection and size, then copied.
    const auto selected = octaveRadioButtons[shownOctave]->getBounds();

    selectionShadowLayer.draw (g, ShadowLayer::areaAround (selected, selectionShadow.radius, selectionShadow.offset), [this, selected] (juce::Graphics& layer) {
        juce::Path path;
        // The shadow's path is the checked button with corners of half its height, matching the
        // pill shape.
        path.addRoundedRectangle (selected.toFloat(), Percent::of ((float) selected.getHeight(), 50.0f));
        ShadowLayer::drawForPath (selectionShadow, layer, path);
    });
}

} // namespace zarvel
