/*
 * Builds the settings panel: the MIDI input channel, the riff the plugin sends its MIDI for, a
 * list of four output rows (device and channel per riff), a list of CC mappings for the MIDI
 * commands, a clear button and a close button. Every combo, including those inside the rows,
 * reports to comboBoxChanged. It tells the two fixed combos apart by pointer and the row combos by
 * a component ID made of a two-letter kind and a number. The manager's and the mapping's callbacks
 * put values back into the widgets with dontSendNotification, so showing a value never writes it
 * again. The lists stay empty until fillLists gives them their models.
 */
#include "SettingsPanel.h"
#include "Colours.h"
#include "Fonts.h"
#include "Global.h"
#include "Percent.h"

namespace zarvel
{
namespace
{
    using Percent::truncated;

    // The label lets clicks through to whatever lies under it, so labels laid over the panel never
    // take a press.
    void setUpLabel (juce::Component& parent, juce::Label& label, const juce::String& text, juce::Justification j)
    {
        label.setText (text, juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, Colours::whiteText);
        label.setJustificationType (j);
        label.setInterceptsMouseClicks (false, false);
        parent.addAndMakeVisible (label);
    }

    // The transparent background lets the rounded frame that paint draws behind each list show
    // through.
    void setUpList (juce::ListBox& list, juce::Colour thumb)
    {
        list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        list.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, thumb);
        list.setMultipleSelectionEnabled (false);
    }

    /** Takes a slice of at most h pixels from the top of the column. */
    juce::Rectangle<int> slice (juce::Rectangle<int>& column, int h)
    {
        // jlimit keeps the slice inside what is left of the column. For example, a request of 45
        // with 30 left takes 30 and leaves the column empty, and a negative request takes nothing.
        return column.removeFromTop (juce::jlimit (0, column.getHeight(), h));
    }

    // A CC of this value from the mapping is shown as "-", the same as a negative one.
    constexpr int noController = 255;
} // namespace

//==============================================================================
SettingsPanel::SettingsPanel (Manager& m)
    : manager (m),
      midiManager (m.midiManager),
      midiMapping (m.midiManager.mapping)
{
    setUpLabel (*this, titleLabel, "Settings", juce::Justification::centred);
    setUpLabel (*this, midiChannelLabel, "MIDI CC Channel", juce::Justification::centredLeft);

    midiChannelCombo.setLookAndFeel (&comboLAF);
    // The item index equals the stored channel: index 0 is OMNI and index c is channel c. The
    // constructor and midiInputsUpdated select by that index, and comboBoxChanged stores it back
    // unchanged.
    midiChannelCombo.addItem ("OMNI", 1);
    for (int c = 1; c <= 16; ++c)
        midiChannelCombo.addItem (juce::String (c), c + 1);
    midiChannelCombo.setSelectedItemIndex (midiManager.inputChannel.load(), juce::dontSendNotification);
    midiChannelCombo.addListener (this);
    addAndMakeVisible (midiChannelCombo);

    setUpList (outputsList, Colours::panelBackground);

    setUpLabel (*this, pluginOutputLabel, "Plugin MIDI Output", juce::Justification::centredLeft);

    // Ids 1 to 4 are riffs 0 to 3 and id 5 is "All"; showRouting turns the stored riff into an id
    // by adding one.
    for (int r = 0; r < 4; ++r)
        pluginOutputCombo.addItem ("Riff " + juce::String (r + 1), r + 1);
    pluginOutputCombo.addItem ("All", 5);
    pluginOutputCombo.setLookAndFeel (&comboLAF);
    showRouting();
    pluginOutputCombo.addListener (this);
    addAndMakeVisible (pluginOutputCombo);

    setUpLabel (*this, outputsLabel, "External MIDI Outputs", juce::Justification::centredLeft);
    addAndMakeVisible (outputsList);

    setUpLabel (*this, mappingsLabel, "MIDI CC Mappings", juce::Justification::centredLeft);
    setUpList (mappingsList, Colours::controlBackground);
    addAndMakeVisible (mappingsList);

    clearButton.setLookAndFeel (&panelButtonLAF);
    clearButton.setWantsKeyboardFocus (false);
    // Only the mapping is changed here; the list is redrawn only when the mapping calls this panel
    // back.
    clearButton.onClick = [this] { midiMapping.clear(); };
    addAndMakeVisible (clearButton);

    closeButton.setLookAndFeel (&headerButtonLAF);
    addAndMakeVisible (closeButton);

    // The listeners are added after every widget exists and are removed first in the destructor,
    // so no callback reaches a half-built or half-destroyed panel.
    midiManager.addListener (this);
    midiMapping.addListener (this);
}

SettingsPanel::~SettingsPanel()
{
    midiMapping.removeListener (this);
    midiManager.removeListener (this);

    // The rows go before the looks they draw with.
    outputsList.setModel (nullptr);
    mappingsList.setModel (nullptr);

    // The casts let combos and buttons share one initializer list. Each drops its look-and-feel
    // pointer before the member look-and-feels are destroyed.
    for (auto* c : { (juce::Component*) &midiChannelCombo, (juce::Component*) &pluginOutputCombo,
                     (juce::Component*) &clearButton, (juce::Component*) &closeButton })
        c->setLookAndFeel (nullptr);
}

void SettingsPanel::fillLists()
{
    // Setting a model makes each list build its rows through the models' refreshComponentForRow,
    // which reads the current values from the manager.
    outputsList.setModel (&outputsModel);
    mappingsList.setModel (&mappingsModel);
}

//==============================================================================
void SettingsPanel::showRouting()
{
    // jmin shows any stored value above MidiManager::allRiffs as allRiffs; adding one gives the
    // item id, so riff 2 shows as id 3, "Riff 3".
    pluginOutputCombo.setSelectedId (juce::jmin<int> (midiManager.pluginMidiOutputRiff.load(), MidiManager::allRiffs) + 1,
                                     juce::dontSendNotification);
}

void SettingsPanel::comboBoxChanged (juce::ComboBox* box)
{
    // A negative index means no item is selected, as after setSelectedId (0), and nothing is
    // written.
    const int index = box->getSelectedItemIndex();

    if (index < 0)
        return;

    if (box == &midiChannelCombo)
    {
        midiManager.inputChannel = (u8) index;
        return;
    }

    if (box == &pluginOutputCombo)
    {
        // Index 0 to 3 is a riff and index 4 is "All".
        midiManager.setPluginMidiOutputRiff ((u8) index);
        return;
    }

    // Row combos carry "MM" plus a command id, or "OD" or "OC" plus a riff. For example, "OC2" at
    // index 5 sets riff 2 to channel 6.
    const auto id = box->getComponentID();
    const auto kind = id.substring (0, 2);
    const int number = id.getTrailingIntValue();

    if (kind == "MM")
    {
        // Index 0 is "-" and removes the mapping; otherwise index n + 1 stands for CC n, so "CC7"
        // at index 8 stores 7.
        if (index == 0)
            midiMapping.removeMappingForCommandId ((u8) number);
        else
            midiMapping.setCCForCommandId ((u8) number, (u8) (index - 1));
    }
    else if (kind == "OD")
    {
        // Index 0 is "-" and index k + 1 is the manager's device k; the cap at 255 matches
        // refreshOutputRow, which lists no more devices than that.
        midiManager.setOutputConnectionDevice ((u8) number, (u8) juce::jmin (index, 255));
    }
    else if (kind == "OC")
    {
        // The channel items are channels 1 to 16 at indexes 0 to 15.
        midiManager.setOutputConnectionChannel ((u8) number, (u8) (index + 1));
    }
}

void SettingsPanel::midiInputsUpdated()
{
    midiChannelCombo.setSelectedItemIndex (midiManager.inputChannel.load(), juce::dontSendNotification);
}

void SettingsPanel::midiOutputsUpdated()
{
    outputsList.updateContent();
}

void SettingsPanel::midiConnectionsUpdated()
{
    // A state load changes the routing too, and tells through this.
    showRouting();
    // Each visible row re-reads its device and channel through refreshOutputRow.
    outputsList.updateContent();
}

void SettingsPanel::midiMappingUpdated (u8)
{
    mappingsList.updateContent();
}

void SettingsPanel::midiMapUpdated()
{
    mappingsList.updateContent();
}

//==============================================================================
SettingsPanel::OutputRow::OutputRow (SettingsPanel& o, int riff)
    : owner (o)
{
    // The row itself takes no clicks, while its combos still do.
    setInterceptsMouseClicks (false, true);

    nameLabel.setText ("R " + juce::String (riff + 1), juce::dontSendNotification);
    nameLabel.setColour (juce::Label::textColourId, Colours::whiteText);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    deviceCombo.setLookAndFeel (&owner.mappingComboLAF);
    // The riff in the ID is how comboBoxChanged knows which output a combo belongs to.
    deviceCombo.setComponentID ("OD" + juce::String (riff));
    addAndMakeVisible (deviceCombo);

    for (int c = 1; c <= 16; ++c)
        channelCombo.addItem ("Ch. " + juce::String (c), c);
    channelCombo.setSelectedId (1, juce::dontSendNotification);
    channelCombo.setLookAndFeel (&owner.mappingComboLAF);
    channelCombo.setComponentID ("OC" + juce::String (riff));
    addAndMakeVisible (channelCombo);

    deviceCombo.addListener (&owner);
    channelCombo.addListener (&owner);
}

SettingsPanel::OutputRow::~OutputRow()
{
    deviceCombo.setLookAndFeel (nullptr);
    channelCombo.setLookAndFeel (nullptr);
}

void SettingsPanel::OutputRow::resized()
{
    const int w = getWidth(), h = getHeight();
    // The channel combo sits at the right of the inner area, the name at the left, and the device
    // combo fills the space between them, with a gap g on each side.
    const int m = truncated (w, 3.0f), v = truncated (h, 20.0f);
    const int iw = Percent::size (w - 2 * m), ih = Percent::size (h - 2 * v);
    const int top = v + truncated (h, 6.0f);

    const int cw = juce::jmin (iw, truncated (w, 17.0f));
    channelCombo.setBounds (m + iw - cw, top, cw, ih);

    const int lw = juce::jmin (iw - cw, truncated (w, 10.0f));
    nameLabel.setBounds (m, top, lw, ih);
    nameLabel.setFont (Fonts::extrabold (Percent::of ((float) ih, 85.0f), 0.1f));

    const int g = truncated (w, 3.0f);
    deviceCombo.setBounds (m + lw + g, top, Percent::size (iw - cw - lw - 2 * g), ih);
}

void SettingsPanel::refreshOutputRow (OutputRow& row, int riff)
{
    // The device list is rebuilt on every refresh because outputs can appear or vanish: "-" has id
    // 1 and device k has id k + 2.
    row.deviceCombo.clear (juce::dontSendNotification);
    row.deviceCombo.addItem ("-", 1);

    const auto devices = midiManager.getMidiOutputs();
    const auto connected = midiManager.getConnectionDevice (riff);

    for (int k = 0; k < devices.size(); ++k)
    {
        // The manager numbers devices in one byte: further ones cannot be chosen.
        if (k + 1 > 255)
            break;

        row.deviceCombo.addItem (devices.getReference (k).name, k + 2);

        // An empty identifier never matches, so a riff with no device falls through to "-" below.
        if (connected.identifier.isNotEmpty() && devices.getReference (k) == connected)
            row.deviceCombo.setSelectedId (k + 2, juce::dontSendNotification);
    }

    // Id 0 here means the connected device is not in the current list, or nothing is connected, so
    // the row shows "-".
    if (row.deviceCombo.getSelectedId() == 0)
        row.deviceCombo.setSelectedId (1, juce::dontSendNotification);

    // The channel's id is the channel number itself, from 1 to 16.
    row.channelCombo.setSelectedId (midiManager.getOutputChannel (riff), juce::dontSendNotification);
}

juce::Component* SettingsPanel::OutputsModel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* item = dynamic_cast<OutputRow*> (existing);

    // For a row out of range, the component the list offers back is deleted and the list shows
    // nothing there.
    if (row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }

    // The list shows its four rows at once, so an item always stays with its riff.
    if (item == nullptr)
    {
        // The component offered back may be of another type; dynamic_cast then gives null, and
        // that component is deleted before a new row is made.
        delete existing;
        item = new OutputRow (owner, row);
    }

    // A reused row is still refreshed, so it always shows the manager's current values.
    owner.refreshOutputRow (*item, row);
    return item;
}

//==============================================================================
SettingsPanel::MappingRow::MappingRow (SettingsPanel& o)
    : owner (o)
{
    setInterceptsMouseClicks (false, true);

    nameLabel.setColour (juce::Label::textColourId, Colours::whiteText);
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    // CC n has id n + 2 and index n + 1; "-" has id 1 and index 0.
    ccCombo.addItem ("-", 1);
    for (int n = 0; n < 128; ++n)
        ccCombo.addItem ("CC" + juce::String (n), n + 2);
    ccCombo.setSelectedId (1, juce::dontSendNotification);
    ccCombo.setLookAndFeel (&owner.mappingComboLAF);
    ccCombo.addListener (&owner);
    addAndMakeVisible (ccCombo);
}

SettingsPanel::MappingRow::~MappingRow()
{
    ccCombo.setLookAndFeel (nullptr);
}

void SettingsPanel::MappingRow::resized()
{
    const int w = getWidth(), h = getHeight();
    const int m = truncated (w, 3.0f), v = truncated (h, 25.0f);
    const int iw = Percent::size (w - 2 * m), ih = Percent::size (h - 2 * v);

    const int cw = juce::jmin (iw, truncated (w, 17.0f));
    ccCombo.setBounds (m + iw - cw, v, cw, ih);

    const int g = truncated (w, 3.0f);
    nameLabel.setBounds (m + g, v, Percent::size (Percent::size (iw - cw - 2 * g) - truncated (w, 10.0f)), ih);
    nameLabel.setFont (Fonts::extrabold (Percent::of ((float) ih, 85.0f), 0.1f));
}

void SettingsPanel::refreshMappingRow (MappingRow& row, int index)
{
    // The row index is bounded by getNumRows, which is Global::numMidiCommands.
    const auto& command = Global::midiCommands[(size_t) index];
    const auto id = (u8) command.id;

    // The ID is set on every refresh because a row component can be reused for another command.
    row.ccCombo.setComponentID ("MM" + juce::String ((int) id));
    row.nameLabel.setText (command.name, juce::dontSendNotification);

    const int cc = midiMapping.getCCForCommandId (id);

    // CC 64 selects index 65 ("CC64"). A value from 128 up, other than noController, leaves the
    // combo with no item selected.
    if (cc < 0 || cc == noController)
        row.ccCombo.setSelectedItemIndex (0, juce::dontSendNotification);
    else if (cc < 128)
        row.ccCombo.setSelectedItemIndex (cc + 1, juce::dontSendNotification);
    else
        row.ccCombo.setSelectedId (0, juce::dontSendNotification);
}

int SettingsPanel::MappingsModel::getNumRows()
{
    return Global::numMidiCommands;
}

juce::Component* SettingsPanel::MappingsModel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* item = dynamic_cast<MappingRow*> (existing);

    if (row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }

    if (item == nullptr)
    {
        delete existing;
        item = new MappingRow (owner);
    }

    owner.refreshMappingRow (*item, row);
    return item;
}

//==============================================================================
void SettingsPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();

    g.setColour (Colours::editorBackground);
    // The panel is filled with a rounded background, then the frames are drawn where the
    // transparent lists will show over them.
    g.fillRoundedRectangle (getLocalBounds().toFloat(), Percent::of (w, 2.0f));

    g.setColour (Colours::controlBackground);
    for (auto* list : { &outputsList, &mappingsList })
    {
        const auto r = list->getBounds().toFloat();
        g.fillRoundedRectangle (r, Percent::of (w, 1.0f));
        g.drawRoundedRectangle (r, Percent::of (w, 1.0f), 2.0f);
    }
}

void SettingsPanel::resized()
{
    const int w = getWidth(), h = getHeight();

    // The header takes a share of the height, capped at the whole height, and holds the title and
    // the close button.
    const int header = juce::jmin (h, truncated (h, 10.0f));
    titleLabel.setBounds (0, 0, w, header);
    titleLabel.setFont (Fonts::extrabold (Percent::of ((float) header, 27.0f), 0.1f));

    const int m = truncated (w, 3.0f), v = truncated (header, 30.0f);
    const int iw = Percent::size (w - 2 * m), ih = Percent::size (header - 2 * v);
    const int side = juce::jmin (iw, ih);
    closeButton.setBounds (m + iw - side, v, side, ih);

    // The column starts a little above the header's bottom edge.
    const int top = header - truncated (h, 1.0f);
    juce::Rectangle<int> column (truncated (w, 10.0f), top, Percent::size (w - 2 * truncated (w, 10.0f)), Percent::size (h - top));

    midiChannelLabel.setBounds (slice (column, truncated (h, 4.5f)));
    midiChannelCombo.setBounds (slice (column, truncated (h, 4.5f)));
    slice (column, truncated (h, 2.0f));
    pluginOutputLabel.setBounds (slice (column, truncated (h, 4.5f)));
    pluginOutputCombo.setBounds (slice (column, truncated (h, 4.5f)));
    slice (column, truncated (h, 1.0f));
    outputsLabel.setBounds (slice (column, truncated (h, 5.0f)));
    outputsList.setBounds (slice (column, truncated (h, 18.0f)));
    slice (column, truncated (h, 1.0f));
    mappingsLabel.setBounds (slice (column, truncated (h, 5.0f)));
    // The mapping list takes whatever the column has left, minus a bottom margin.
    mappingsList.setBounds (column.withHeight (Percent::size (column.getHeight() - truncated (h, 2.0f))));

    const auto labelFont = Fonts::extrabold (Percent::of ((float) h, 2.0f), 0.1f);
    for (auto* label : { &midiChannelLabel, &pluginOutputLabel, &outputsLabel, &mappingsLabel })
        label->setFont (labelFont);

    // A row is a quarter of the list, so the four output rows fill it; jmax keeps the height at
    // least 1 on a very small panel.
    outputsList.setRowHeight (juce::jmax (1, truncated (outputsList.getHeight(), 25.0f)));
    // Rows as tall as readable rows elsewhere: a share of the panel, not of the shorter list.
    mappingsList.setRowHeight (juce::jmax (1, truncated (h, 5.0f)));

    const auto label = mappingsLabel.getBounds();
    // The clear button sits at the right end of the mappings label's line, no wider than the
    // label.
    const int bw = juce::jmin (label.getWidth(), truncated (w, 16.0f));
    clearButton.setBounds (label.getRight() - bw, label.getY(), bw,
                           Percent::size (label.getHeight() - 2 * (int) (0.005f * (float) h)));
}

} // namespace zarvel
