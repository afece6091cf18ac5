// The row combos of the settings and presets panels: blue when they hold a choice, dark on "-".
#include "Colours.h"
#include "FastPresetComboLAF.h"
#include "GuiSupport.h"

using namespace zt;
using namespace zarvel;

TEST (RowComboLooks, FillShowsWhetherAChoiceIsHeld)
{
    MidiMappingComboLAF mappingLook;
    FastPresetComboLAF slotLook;

    const struct
    {
        juce::LookAndFeel* look;
        int selectedIndex; // -1: nothing selected
        juce::Colour fill;
    } cases[] = {
        { &mappingLook, 0, Colours::controlBackground },
        { &mappingLook, 2, Colours::gradientLeft },
        { &mappingLook, -1, Colours::gradientLeft }, // a controller no row offers
        { &slotLook, 0, Colours::controlBackground },
        { &slotLook, 3, Colours::gradientLeft },
        { &slotLook, -1, Colours::controlBackground },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.selectedIndex);
        juce::ComboBox box;
        box.addItem ("-", 1);
        for (int i = 1; i <= 16; ++i)
            box.addItem (juce::String (i), i + 1);

        box.setLookAndFeel (c.look);
        box.setSize (80, 20);
        box.setSelectedItemIndex (c.selectedIndex, juce::dontSendNotification);
        if (c.selectedIndex < 0)
            box.setSelectedId (0, juce::dontSendNotification);

        const auto image = snapshot (box);
        box.setLookAndFeel (nullptr);

        // Inside the pill's left end, clear of the centred text; the corners stay clear.
        EXPECT_TRUE (pixelIs (image, 4, 10, c.fill));
        EXPECT_EQ (pixel (image, 0, 0).getAlpha(), 0);
    }
}
