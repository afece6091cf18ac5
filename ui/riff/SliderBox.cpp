/*
 * A number box that the user drags up or down, steps with two arrow buttons, or types into. Every
 * change goes through change(), which sets both value and held and reports to the listeners.
 * show() and limitShown() only redraw what the model holds, with no report. An arrow click or a
 * typed commit each runs inside EditPath::inOneStep, while a drag opens dragStep at its first
 * change and closes it on the release. Typed boxes make their field lazily in entry() and join one
 * shared PressWatcher, which passes them every press in the application so that a press elsewhere
 * commits an open field.
 */
#include "SliderBox.h"
#include "Colours.h"
#include "FocusCaretTextEditor.h"
#include "Fonts.h"
#include "Images.h"
#include "ListenerCalls.h"
#include "Percent.h"
#include "Rounding.h"

namespace zarvel
{

// A typed box joins the shared watcher's list and never gets arrow buttons; any other box gets the
// two buttons and no watcher entry. The destructor and resized() rely on this split.
SliderBox::SliderBox (Manager& m, const juce::Range<int>& r, bool noteName, bool typed, bool fill, bool icon, bool popup)
    : manager (m),
      range (r),
      noteNameDisplay (noteName),
      typedEntry (typed),
      controlFill (fill),
      iconShown (icon),
      popupEntry (popup)
{
    // The box itself takes no keyboard focus; only its text field does, once it exists.
    setWantsKeyboardFocus (false);

    if (typedEntry)
    {
        // A press anywhere else commits.
        pressWatcher->boxes.add (this);
    }
    else
    {
        const auto& images = Images::images();
        incButton = std::make_unique<juce::DrawableButton> ("noteInc", juce::DrawableButton::ImageFitted);
        incButton->setImages (images.incrementNormal.get(), nullptr, images.incrementDown.get());
        decButton = std::make_unique<juce::DrawableButton> ("noteInc", juce::DrawableButton::ImageFitted);
        decButton->setImages (images.decrementNormal.get(), nullptr, images.decrementDown.get());

        for (auto* b : { incButton.get(), decButton.get() })
        {
            b->setWantsKeyboardFocus (false);
            addAndMakeVisible (*b);
        }

        // Each click moves the value by one, and step() makes that one undo step.
        incButton->onClick = [this] { step (1); };
        decButton->onClick = [this] { step (-1); };
    }
}

// A second call returns the same field. The first call builds it, styles it and lays it out at the
// box's current size, because resized() may already have run while there was no field to place.
juce::TextEditor& SliderBox::entry()
{
    jassert (typedEntry);

    if (textEditor != nullptr)
        return *textEditor;

    textEditor = std::make_unique<FocusCaretTextEditor>();
    auto& t = *textEditor;
    t.setJustification (juce::Justification::centred);
    t.setColour (juce::TextEditor::backgroundColourId, controlFill ? Colours::controlBackground : Colours::editorBackground);
    // An empty juce::Colour is transparent, so the field draws no outline, focused or not.
    t.setColour (juce::TextEditor::outlineColourId, juce::Colour());
    t.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour());
    t.setColour (juce::TextEditor::textColourId, Colours::whiteText);
    t.setColour (juce::TextEditor::highlightColourId, Colours::gradientLeft);
    t.setColour (juce::CaretComponent::caretColourId, Colours::whiteText);
    // Digits only, so no sign can be typed: at most 99 in an ordinary box and 999 in a popup box.
    // commit() clamps the result to range afterwards.
    t.setInputRestrictions (popupEntry ? 3 : 2, "0123456789");
    t.onReturnKey = [this] { commit(); };
    t.onEscapeKey = [this] { discard(); };

    // JUCE moves the focus before the press that would commit: losing it commits. The field
    // hears of it only after that press, and after an Escape or a commit has already closed
    // it: only a field still open commits.
    t.onFocusLost = [this] {
        if (! isEntryOpen())
            return;

        commit();
        hideEntry();
    };

    // The field is added hidden. A popup box shows it at once, since it lives and hides with the
    // box; other boxes show it on a click in mouseUp().
    addChildComponent (t);
    t.setVisible (popupEntry);
    layOutEntry();
    return t;
}

// The box leaves the watcher's list before its members go, so a later press is never passed to a
// box that no longer exists.
SliderBox::~SliderBox()
{
    if (typedEntry)
        pressWatcher->boxes.remove (this);

    if (textEditor != nullptr)
    {
        // The callbacks all capture this; clearing them first means that destroying the field
        // cannot call back into the box while it is being destroyed.
        textEditor->onFocusLost = nullptr;
        textEditor->onReturnKey = nullptr;
        textEditor->onEscapeKey = nullptr;
    }

    incButton.reset();
    decButton.reset();
    textEditor.reset();
    listeners.clear();
}

// The watcher is a global mouse listener for as long as it lives. Being held through a
// SharedResourcePointer, it lives from the first typed box until the last one releases it.
SliderBox::PressWatcher::PressWatcher() { juce::Desktop::getInstance().addGlobalMouseListener (this); }

SliderBox::PressWatcher::~PressWatcher() { juce::Desktop::getInstance().removeGlobalMouseListener (this); }

// The local pointer keeps the watcher alive during the loop, even if a commit ends up deleting the
// last box that held it.
void SliderBox::PressWatcher::mouseDown (const juce::MouseEvent& e)
{
    // Held while the boxes hear of it, should a commit close the last of them.
    juce::SharedResourcePointer<PressWatcher> self;

    boxes.call ([&e] (SliderBox& box) {
        // The box under the press already gets this press through normal dispatch, so it is
        // skipped here to avoid handling it twice. Its own text field is a different component, so
        // a press on the field still reaches the box here.
        if (e.eventComponent != &box)
            box.mouseDown (e);
    });
}

//==============================================================================
void SliderBox::show (int heldValue)
{
    // held keeps the model's number and value keeps the clipped one. For example, held 40 with a
    // limit of 16 shows 16; raising the limit to 64 later shows 40 again. The box repaints only
    // when the shown number changes.
    held = heldValue;
    const int shown = juce::jmin (held, shownLimit);

    if (shown != value)
    {
        value = shown;
        repaint();
    }
}

void SliderBox::limitShown (int maximum)
{
    // The stored held value is re-applied against the new limit, so the model does not need to
    // report again.
    shownLimit = maximum;
    show (held);
}

ZARVEL_BEGIN_LISTENER_CALLS
void SliderBox::change (int newValue)
{
    // held follows value here, so a later commit() compares against this new number.
    value = held = newValue;
    listeners.call ([this] (Listener& l) { l.sliderBoxChanged (this); });
}
ZARVEL_END_LISTENER_CALLS

void SliderBox::step (int delta)
{
    // The bounds are 0 to Limits::maxPitch, not range. A step past either end does nothing and
    // opens no undo step.
    const int n = value + delta;

    if (n < 0 || n > Limits::maxPitch)
        return;

    // One click, one undo step: the buttons click at the release.
    EditPath::inOneStep (manager, [this, n] {
        change (n);
        repaint();
    });
}

// The result is absolute from startValue, so rounding does not pile up across drag events. For
// range 0 to 127 at 100 pixels per range, dy of -10 gives ceil(-12.7) = -12 and a value of start +
// 12, while dy of +10 gives ceil(12.7) = 13 and start - 13. The result is then clamped into range.
int SliderBox::dragged (int startValue, int dy, juce::Range<int> r, float pixelsPerRange)
{
    const float span = (float) (r.getEnd() - r.getStart());
    // A zero or negative scale falls back to one pixel per range, which avoids dividing by zero.
    const float perRange = pixelsPerRange > 0.0f ? pixelsPerRange : 1.0f;
    const int delta = Rounding::truncated (std::ceil ((float) dy * span / perRange), -100000, 100000);
    // Dragging down gives a positive dy, so the value falls as the pointer moves down and rises as
    // it moves up.
    const int candidate = startValue - delta;
    return candidate < r.getStart() ? r.getStart() : juce::jmin (candidate, r.getEnd());
}

void SliderBox::commit()
{
    if (textEditor == nullptr)
        return;

    // Text that holds no number, such as an empty field, reads as 0 and is then clamped up to
    // range's start.
    int n = textEditor->getText().getIntValue();
    n = n < range.getStart() ? range.getStart() : juce::jmin (n, range.getEnd());

    // Against what the riff holds: a number shown cut to its limit is still a change.
    if (n == held)
        return;

    EditPath::inOneStep (manager, [this, n] { change (n); });
    hideEntry();
    repaint();
}

void SliderBox::discard()
{
    hideEntry();
}

// A popup box hides the whole box rather than its field, so the box's own visibility is part of
// the test.
bool SliderBox::isEntryOpen() const
{
    return textEditor != nullptr && textEditor->isVisible() && isVisible();
}

void SliderBox::commitFocusedEntry()
{
    // The focused field is found through the component tree: a TextEditor whose direct parent is a
    // SliderBox. Any other focused component, or none, leaves this as a no-op.
    auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    auto* box = field != nullptr ? dynamic_cast<SliderBox*> (field->getParentComponent()) : nullptr;

    if (box == nullptr || ! box->isEntryOpen())
        return;

    box->commit();
    box->hideEntry();
}

void SliderBox::hideEntry()
{
    if (textEditor == nullptr)
        return;

    // A popup box hides itself and leaves its field visible inside it, so the next show() of the
    // box brings the field back with it.
    if (popupEntry)
        setVisible (false);
    else
        textEditor->setVisible (false);
}

//==============================================================================
void SliderBox::mouseDown (const juce::MouseEvent& e)
{
    // This also covers presses forwarded by the watcher: a disabled or hidden box neither starts a
    // drag nor commits.
    if (! isEnabled() || ! isVisible())
        return;

    // A press on the box itself records where a drag starts. Forwarded presses from elsewhere, and
    // presses on the box's own field, fall through to the commit below.
    if (e.eventComponent == this && getLocalBounds().toFloat().contains (e.getEventRelativeTo (this).position))
    {
        dragging = true;
        draggedChange = false;
        dragStartValue = value;
        return;
    }

    // A press anywhere else, the box's own text field included.
    if (textEditor != nullptr && textEditor->isVisible())
        commit();

    // Clearing dragging makes the drag and release of a press that started elsewhere do nothing
    // here.
    dragging = false;
}

void SliderBox::mouseDrag (const juce::MouseEvent& e)
{
    // Popup boxes never drag. Only events whose component is the box itself count.
    if (e.eventComponent != this || popupEntry || ! isEnabled() || ! isVisible() || ! dragging)
        return;

    if (textEditor != nullptr && textEditor->isVisible())
        return;

    // The pixel distance from the press point is rounded, then converted to a value from the value
    // at the press.
    const int dy = Rounding::halfToEven (e.getEventRelativeTo (this).position.y - e.mouseDownPosition.y, -1000000, 1000000);
    const int candidate = dragged (dragStartValue, dy, range, dragPixelsPerRange);

    // A drag that never moves the value never opens dragStep, so it leaves no empty undo step
    // behind.
    if (candidate == value)
        return;

    draggedChange = true;
    dragStep.open (manager.undoManager);
    change (candidate);
    repaint();
}

void SliderBox::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent != this || ! isEnabled() || ! isVisible() || ! dragging)
        return;

    if (textEditor != nullptr && textEditor->isVisible())
        return;

    // A drag that changed the value ends its undo step here and does not open the field.
    dragging = false;

    if (draggedChange)
    {
        dragStep.close();
        return;
    }

    // A click with no drag change, released inside a typed box, opens the field on the current
    // value with all of it selected, so typing replaces it. Boxes without typed entry do nothing
    // on a click.
    if (typedEntry && getLocalBounds().toFloat().contains (e.getEventRelativeTo (this).position))
    {
        auto& t = entry();
        t.setVisible (true);
        t.setText (juce::String (value), juce::dontSendNotification);
        t.selectAll();
        t.grabKeyboardFocus();
    }
}

//==============================================================================
juce::String SliderBox::noteName (int v)
{
    if (v < 0 || v > Limits::maxPitch)
        return {};

    // Sharps are used and middle C is octave 3, so 61 gives "C#3".
    return juce::MidiMessage::getMidiNoteName (v, true, true, 3);
}

juce::Rectangle<float> SliderBox::textArea() const
{
    // A note-name box centres its text on the whole box. Otherwise the arrow slice at the right is
    // left out: with w 100 and h 30, the slice is 12, giving a width of 88 plus 3, which is 91,
    // starting at x 8 when the icon is shown.
    const float w = (float) getWidth(), h = (float) getHeight();

    if (noteNameDisplay)
        return getLocalBounds().toFloat();

    const float x = iconShown ? Percent::of (w, 8.0f) : 0.0f;
    const int width = Rounding::halfToEven (w - juce::jmin (w, 0.4f * h), 0, 1 << 20) + (int) (0.1f * h);
    return { x, 0.0f, (float) juce::jmax (0, width), h };
}

void SliderBox::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto& images = Images::images();

    g.setColour (noteNameDisplay || controlFill ? Colours::controlBackground : Colours::editorBackground);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), Percent::of (h, 12.0f));

    if (! noteNameDisplay)
    {
        // The arrows take the right-hand slice of min(w, 0.4h), narrowed by 0.2h. With w 100 and h
        // 30, that is x 88, width 6; the icon, when shown, moves them 5 left.
        const float slice = juce::jmin (w, 0.4f * h);
        auto arrows = juce::Rectangle<float> (w - slice, 0.0f, juce::jmax (0.0f, slice - 0.2f * h), h);

        if (iconShown)
            arrows = arrows.translated (-Percent::of (w, 5.0f), 0.0f);

        // The up arrow sits in the top 46% and the down arrow from 54% downwards, which leaves a
        // gap between them. A missing image is skipped.
        if (images.sliderBoxArrow != nullptr)
            images.sliderBoxArrow->drawWithin (g, arrows.withHeight (0.46f * h), juce::RectanglePlacement::xMid | juce::RectanglePlacement::yBottom, 1.0f);

        if (images.comboArrowActive != nullptr)
            images.comboArrowActive->drawWithin (g, arrows.withTop (0.54f * h), juce::RectanglePlacement::xMid | juce::RectanglePlacement::yTop, 1.0f);
    }
    else
    {
        // The note-name box fades a grey band in from both edges so that it is strongest at the
        // centre.
        const auto band = Colours::greyText.withAlpha ((juce::uint8) 0x33);
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, 0.0f, band, 0.5f * w, 0.0f, false));
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 0.5f * w, h));
        g.setGradientFill (juce::ColourGradient (band, 0.5f * w, 0.0f, juce::Colours::transparentBlack, w, 0.0f, false));
        g.fillRect (juce::Rectangle<float> (0.5f * w, 0.0f, 0.5f * w, h));
    }

    g.setColour (Colours::whiteText);
    g.setFont (Fonts::extrabold (Percent::of (h, noteNameDisplay ? 53.0f : iconShown ? 43.0f
                                                                                     : 40.0f),
                                 0.1f));
    g.drawFittedText (noteNameDisplay ? noteName (value) : juce::String (value), textArea().toNearestInt(), juce::Justification::centred, 1);

    if (iconShown && images.sliderBoxIcon != nullptr)
    {
        const float inset = Percent::of (h, 22.0f);
        images.sliderBoxIcon->drawWithin (g, juce::Rectangle<float> (0.0f, 0.0f, Percent::of (w, 70.0f), h).reduced (inset),
                                          juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
    }
}

void SliderBox::visibilityChanged()
{
    // The first time a popup typed box is shown, its field is made, and entry() makes it visible
    // at once.
    if (popupEntry && typedEntry && isVisible())
        entry();
}

void SliderBox::layOutEntry()
{
    if (textEditor == nullptr)
        return;

    const int h = getHeight();
    auto& t = *textEditor;
    t.setBounds (getLocalBounds());
    const auto font = Fonts::extrabold (Percent::of ((float) h, 40.0f), 0.1f);
    t.setFont (font);
    t.applyFontToAllText (font);
    const auto border = t.getBorder();
    // The indent centres one line of text vertically: the height left after the font and the
    // field's top and bottom borders, split in two.
    t.setIndents (4, (int) (((float) h - font.getHeight() - (float) border.getTop() - (float) border.getBottom()) / 2.0f));
}

void SliderBox::resized()
{
    const int w = getWidth(), h = getHeight();

    // Typed boxes have no arrow buttons, so returning here also keeps the null buttons from being
    // used.
    if (typedEntry)
    {
        layOutEntry();
        return;
    }

    // Each button is s = min(w, 40% of h) wide. With w 100 and h 30, s is 12: the down button is
    // at x 10 and the up button at x 78.
    const int s = juce::jmin (w, Percent::truncated (h, 40.0f));
    decButton->setBounds (Percent::truncated (w, 10.0f), 0, s, h);
    incButton->setBounds (w - Percent::truncated (w, 10.0f) - s, 0, s, h);
}

} // namespace zarvel
