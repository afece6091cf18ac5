/*
 * Builds a user scale's menu row and its trash button. A press on the row triggers the menu item.
 * The trash button copies the scale id, name, manager and combo pointer, then deletes later on the
 * message thread, so nothing depends on the row outliving its click. Painting and sizing use the
 * menu window's look and reserve a square of the row's height at the right for the button.
 */
#include "ScalePopupItem.h"
#include "Images.h"
#include "NotWrittenMessage.h"

namespace zarvel
{

ScalePopupItem::ScalePopupItem (Manager& m, juce::ComboBox& combo)
    : juce::PopupMenu::CustomComponent (false),
      manager (m),
      comboBox (&combo)
{
    const auto& images = Images::images();
    removeButton = std::make_unique<juce::DrawableButton> ("remove", juce::DrawableButton::ImageFitted);
    removeButton->setImages (images.trashNormal.get(), nullptr, images.trashDown.get());
    removeButton->setWantsKeyboardFocus (false);

    // After the click: the deletion rebuilds the menu that holds this row.
    removeButton->onClick = [this] {
        // Once the combo box is gone, the button does nothing.
        if (comboBox == nullptr)
            return;

        const auto id = getScaleId();
        const auto name = getItem() != nullptr ? getItem()->text : juce::String();
        auto safeCombo = comboBox;
        auto* model = &manager;

        // The lambda captures only copies, never this, because the deletion rebuilds the menu and
        // may destroy this row.
        juce::MessageManager::callAsync ([safeCombo, model, id, name, report = reportFailure] {
            // A failure is reported only while the combo box lives, the id is a real scale,
            // removeUserScale returns false and a reporter is set.
            if (safeCombo == nullptr || id <= 0 || model->removeUserScale ((u16) id) || report == nullptr)
                return;

            report ("Scale not deleted", notWrittenMessage (name, "deleted", model->scalesFile, model->scales.lockProblem()));
        });
    };

    addAndMakeVisible (*removeButton);
}

ScalePopupItem::~ScalePopupItem() = default;

int ScalePopupItem::getScaleId() const
{
    auto* shown = getItem();
    return shown != nullptr ? shown->itemID : 0;
}

void ScalePopupItem::mouseDown (const juce::MouseEvent&)
{
    if (comboBox == nullptr)
        return;

    // triggerMenuItem can dismiss the menu and delete this row, so the weak reference tells
    // whether it may still be touched.
    juce::WeakReference<ScalePopupItem> self { this };
    triggerMenuItem();

    if (self != nullptr)
    {
        setHighlighted (false);
        repaint();
    }
}

void ScalePopupItem::paint (juce::Graphics& g)
{
    if (comboBox == nullptr)
        return;

    const int w = getWidth(), h = getHeight();
    auto& look = getLookAndFeel();
    look.drawPopupMenuBackground (g, w, h);

    auto* shown = getItem();

    if (shown == nullptr)
        return;

    // A colour with zero alpha counts as no colour, so the look uses its default.
    const bool hasColour = shown->colour.getAlpha() != 0;
    // The item is drawn left of a square as wide as the row is high, which holds the trash button.
    look.drawPopupMenuItem (g, { 0, 0, juce::jmax (0, w - h), h }, shown->isSeparator, shown->isEnabled, isItemHighlighted(),
                            shown->isTicked, false, shown->text, {}, nullptr, hasColour ? &shown->colour : nullptr);
}

void ScalePopupItem::resized()
{
    const int w = getWidth(), h = getHeight();
    // The button sits in the right-hand square with a margin of 22% of the height: with w 200 and
    // h 30, s is 30 and m is 6, giving a button at 176, 6 sized 18 by 18.
    const int s = juce::jmin (w, h), m = (int) (0.22f * (float) h);
    removeButton->setBounds (w - s + m, m, juce::jmax (0, s - 2 * m), juce::jmax (0, h - 2 * m));
}

void ScalePopupItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    auto* shown = getItem();
    const auto text = shown != nullptr ? shown->text : juce::String();
    getLookAndFeel().getIdealPopupMenuItemSize (text, shown != nullptr && shown->isSeparator, comboBox != nullptr ? comboBox->getHeight() : 0,
                                                idealWidth, idealHeight);
    // The width grows by the height to make room for the trash button's square.
    idealWidth += idealHeight;
}

} // namespace zarvel
