#pragma once

#include "Manager.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/**
    A user scale's row in the scale menu: drawn like every other row by the scale look, with a
    trash button in a square at its right end. A press on the row chooses the scale; the trash
    button deletes it for every instance of the process, after its click has been handled (the
    manager stores the fall-back and rewrites the scales file; the panel rebuilds the list). A
    scales file that could not be written is reported through reportFailure.

    A dismissed menu's window, and the rows in it, live until JUCE deletes it on a later message,
    after the panel (its look and its combo box) may be gone. So a row keeps no pointer to the
    look: it draws with its menu window's look, which JUCE holds by weak reference; it holds its
    combo box by a safe pointer, and once the combo box is gone it draws and does nothing.
*/
class ScalePopupItem : public juce::PopupMenu::CustomComponent
{
public:
    ScalePopupItem (Manager& manager, juce::ComboBox& comboBox);
    ~ScalePopupItem() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    /** The id of the scale this row shows; 0 before it is in a menu. */
    int getScaleId() const;

    Manager& manager; // used only while the combo box lives
    juce::Component::SafePointer<juce::ComboBox> comboBox;
    std::unique_ptr<juce::DrawableButton> removeButton;

    /** Tells the user a deletion could not be written; called only while the combo box lives. */
    std::function<void (const juce::String& title, const juce::String& message)> reportFailure;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScalePopupItem)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScalePopupItem)
};

} // namespace zarvel
