/*
 * Runs the MIDI-learn overlay. A static instance pointer lets learnable controls register a learn
 * box through addMappingBox wherever they are built; the live overlay stores each box by command
 * id and lays it over its control. A click on a box, or on the overlay itself, reaches
 * buttonClicked, which switches the mapping's learnCommandId and the boxes' toggle states. The
 * mapping's listener callbacks then refresh the controller each box shows. placeBoxes runs on
 * resize and whenever the overlay becomes visible, and componentMovedOrResized moves the
 * fast-preset boxes when it hears of a move.
 */
#include "MidiMappingPanel.h"
#include "Colours.h"
#include "Fonts.h"
#include "MappingBoxLayout.h"
#include "Percent.h"

namespace zarvel
{

// Set by the constructor, and cleared by the destructor only while it still points at that
// overlay; registrations made while it is null get no box.
MidiMappingPanel* MidiMappingPanel::instance = nullptr;
// Called for every registration before the overlay check, so it also hears commands that get no
// box or that are already registered.
std::function<void (u8, juce::Component*)> MidiMappingPanel::onRegistration;

MidiMappingPanel::MidiMappingPanel (MidiMapping& m)
    : juce::Button ({}),
      midiMapping (m)
{
    setWantsKeyboardFocus (false);
    mappingBoxes.max_load_factor (1.0f);

    infoLabel = std::make_unique<juce::Label>();
    infoLabel->setInterceptsMouseClicks (false, false);
    infoLabel->setJustificationType (juce::Justification::centredTop);
    infoLabel->setColour (juce::Label::textColourId, Colours::whiteText);
    // Set once here so the text is right before any notification arrives; it shows learningText
    // while learnCommandId differs from notLearning, else chooseText.
    updateInfoLabel();
    addAndMakeVisible (*infoLabel);

    clearButton = std::make_unique<juce::TextButton> ("Clear Mappings");
    clearButton->setLookAndFeel (&buttonLook);
    clearButton->setWantsKeyboardFocus (false);
    // Clears only through the mapping; the boxes and the label change when its notifications reach
    // the listener callbacks below.
    clearButton->onClick = [this] { midiMapping.clear(); };
    addAndMakeVisible (*clearButton);

    // The newest overlay takes all later registrations; boxes registered earlier went to the
    // previous overlay or nowhere.
    instance = this;

    // Listens to its own clicks: a press on the overlay reaches buttonClicked with b == this and
    // ends learning.
    addListener (this);
    midiMapping.addListener (this);
}

MidiMappingPanel::~MidiMappingPanel()
{
    // Stops the mapping's notifications first, so none reaches an overlay that is half torn down.
    midiMapping.removeListener (this);

    // Another editor's overlay may have taken the place since: it stays.
    if (instance == this)
        instance = nullptr;

    removeListener (this);
    mappingBoxes.clear();
    // The clear button drops buttonLook before the member itself is destroyed after this body.
    clearButton->setLookAndFeel (nullptr);
    clearButton.reset();
    infoLabel.reset();
}

void MidiMappingPanel::addMappingBox (u8 commandId, std::shared_ptr<juce::Component> control, bool visible)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (onRegistration)
        onRegistration (commandId, control.get());

    auto* overlay = instance;

    // The first registration of a command keeps its box and control; later ones return here, after
    // onRegistration has already heard them.
    if (overlay == nullptr || overlay->mappingBoxes.count (commandId) != 0)
        return;

    auto box = std::make_unique<MidiMappingBox> (commandId, std::move (control), overlay->midiMapping);
    // addChildComponent leaves the visibility just set, so a box can start hidden.
    box->setVisible (visible);
    overlay->addChildComponent (*box);
    // The overlay hears the box's clicks, which make its command the one being learnt in
    // buttonClicked.
    box->addListener (overlay);
    overlay->mappingBoxes.emplace (commandId, std::move (box));
}

MidiMappingBox* MidiMappingPanel::getBox (u8 commandId) const
{
    const auto it = mappingBoxes.find (commandId);
    return it != mappingBoxes.end() ? it->second.get() : nullptr;
}

void MidiMappingPanel::setBoxesVisible (CommandId first, CommandId last, bool visible)
{
    // Counts in int, so a range ending at id 255 cannot wrap a u8 counter; ids without a box are
    // skipped.
    for (int id = (int) first; id <= (int) last; ++id)
        if (auto* box = getBox ((u8) id))
            box->setVisible (visible);
}

//==============================================================================
void MidiMappingPanel::resized()
{
    using Percent::truncated;
    // Percentages of the overlay: with h = 1000 the label is 200 high at y = 80 + 400 = 480, and
    // the clear button is 40 high at y = 260 + 480 = 740, 20 % of the width wide.
    const int w = getWidth(), h = getHeight();

    const int lh = truncated (h, 20.0f);
    infoLabel->setBounds (0, truncated (h, 8.0f) + (h - lh) / 2, w, lh);
    infoLabel->setFont (Fonts::bold (Percent::of ((float) h, 3.0f), 0.1f));

    const int bw = truncated (w, 20.0f), bh = truncated (h, 4.0f);
    clearButton->setBounds ((w - bw) / 2, truncated (h, 26.0f) + (h - bh) / 2, bw, bh);

    // Boxes are placed last because placeBox passes the new overlay height to the layout.
    placeBoxes();
}

void MidiMappingPanel::visibilityChanged()
{
    // Controls may have moved while the overlay was hidden without its size changing.
    if (isVisible())
        placeBoxes();
}

void MidiMappingPanel::placeBoxes()
{
    // The infinity switch's box ends where the infinity factor's begins: that one goes first.
    if (auto* factor = getBox (CommandId::infinityFactor))
        placeBox (*factor);

    // The unordered map has no set order; the factor's box was placed above and is skipped here.
    for (auto& [id, box] : mappingBoxes)
        if (id != (u8) CommandId::infinityFactor)
            placeBox (*box);
}

void MidiMappingPanel::placeBox (MidiMappingBox& box)
{
    if (box.control == nullptr)
        return;

    // The control's bounds converted into overlay coordinates; a box whose control is null keeps
    // its old bounds.
    const auto r = getLocalArea (box.control.get(), box.control->getLocalBounds());
    const auto* factor = getBox (CommandId::infinityFactor);
    const auto command = (CommandId) box.commandId;

    // Without a factor box the infinity switch's box simply covers its control; every other case
    // takes the shape MappingBoxLayout computes from the control area, the overlay height and the
    // factor box's bounds (empty when there is none).
    if (command == CommandId::infinityOnOff && factor == nullptr)
        box.setBounds (r);
    else
        box.setBounds (MappingBoxLayout::forCommand (command, r, getHeight(), factor != nullptr ? factor->getBounds() : juce::Rectangle<int>()));
}

void MidiMappingPanel::componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized)
{
    // The fast-preset bar slid: its slots' boxes follow. A resize comes with the editor's layout.
    if (! wasMoved || wasResized)
        return;

    // Only fastPreset1 to fastPreset16 move here, and each box takes its control's area directly
    // rather than through MappingBoxLayout.
    for (int id = (int) CommandId::fastPreset1; id <= (int) CommandId::fastPreset16; ++id)
        if (auto* box = getBox ((u8) id); box != nullptr && box->control != nullptr)
            box->setBounds (getLocalArea (box->control.get(), box->control->getLocalBounds()));
}

void MidiMappingPanel::paintButton (juce::Graphics& g, bool, bool)
{
    // A light dim (alpha 0x1a) over the whole window and a stronger one (0x80) over dimmedArea; an
    // empty dimmedArea adds nothing.
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x1a));
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.fillRect (dimmedArea);
}

//==============================================================================
void MidiMappingPanel::buttonClicked (juce::Button* b)
{
    // The previously learnt box is untoggled unless it is the box pressed again.
    if (auto* previous = getBox (midiMapping.learnCommandId.load()); previous != nullptr && previous != b)
        previous->setToggleState (false, juce::dontSendNotification);

    if (b == this)
    {
        // exchange writes the atomic that the audio thread reads while learning.
        midiMapping.learnCommandId.exchange (MidiMapping::notLearning);
    }
    else if (auto* box = dynamic_cast<MidiMappingBox*> (b))
    {
        // Toggled without notification, so no listener is called again; the toggle marks the
        // command being learnt.
        box->setToggleState (true, juce::dontSendNotification);
        midiMapping.learnCommandId.exchange (box->commandId);
    }

    updateInfoLabel();
}

void MidiMappingPanel::refresh (MidiMappingBox& box)
{
    // The lock-free read: the audio thread may be learning right now.
    const int cc = midiMapping.getCCForCommandId (box.commandId);
    // A negative result means no controller and is shown as noController (255).
    box.setMappedController (cc < 0 ? MidiMappingBox::noController : (u8) cc);
}

void MidiMappingPanel::midiMappingUpdated (u8 commandId)
{
    // A command without a box changes nothing shown except the label, which is updated anyway.
    if (auto* box = getBox (commandId))
        refresh (*box);

    updateInfoLabel();
}

void MidiMappingPanel::midiMapUpdated()
{
    for (auto& [id, box] : mappingBoxes)
    {
        refresh (*box);
        // A whole-map change clears every toggle, so no box stays marked as learnt.
        box->setToggleState (false, juce::dontSendNotification);
    }

    updateInfoLabel();
}

void MidiMappingPanel::updateInfoLabel()
{
    infoLabel->setText (midiMapping.learnCommandId.load() != MidiMapping::notLearning ? learningText : chooseText,
                        juce::dontSendNotification);
}

} // namespace zarvel
