/*
 * Converts a riff's settings to and from an XML element. write stores the scalar settings as
 * integer attributes and puts the range, steps, dice and scale into child elements. read parses
 * them back with a lenient integer reader that takes leading digits and saturates, and missing
 * attributes take fallbacks. It marks in the LoadedRiff which optional children were found, so the
 * caller keeps its own values for absent ones, then passes everything through sanitised(). The
 * scale type is stored one below its id, and read adds the one back.
 */
#include "RiffElement.h"
#include "Xml.h"
#include <cmath>
#include <limits>

namespace zarvel
{
namespace
{
    /** The leading decimal integer of an attribute (0 when the text has none), or the fallback
        when it is missing. Saturates instead of wrapping, so a huge number stays huge. */
    i64 readInt (const juce::XmlElement& e, const char* name, i64 fallback)
    {
        // Only a missing attribute takes the fallback; a present but empty or non-numeric one goes
        // on to be parsed and reads 0.
        if (! e.hasAttribute (name))
            return fallback;

        auto text = e.getStringAttribute (name).getCharPointer().findEndOfWhitespace();
        // Only a single leading minus counts as a sign: any other non-digit ends the number at
        // once, so "+7" and "abc" both read 0.
        const bool negative = *text == '-';

        if (negative)
            ++text;

        // Capping after each digit keeps value at most 2^40, so value * 10 + 9 stays far inside
        // i64; "12abc" reads 12 and a forty-digit number reads 1099511627776.
        constexpr i64 saturation = (i64) 1 << 40;
        i64 value = 0;

        for (auto c = *text; c >= '0' && c <= '9'; c = *++text)
            value = juce::jmin (saturation, value * 10 + (c - '0'));

        return negative ? -value : value;
    }

    int readInt (const juce::XmlElement& e, const char* name, int fallback, int low, int high)
    {
        // The clamp happens on the 64-bit value before narrowing, so "300" read into 0..255 gives
        // 255 and "-4" gives 0 instead of a wrapped byte.
        return (int) juce::jlimit<i64> (low, high, readInt (e, name, fallback));
    }

    // Values as they stand in the element, as far as their types hold them: sanitised() brings
    // them into their ranges.
    int number (const juce::XmlElement& e, const char* name, int fallback)
    {
        return readInt (e, name, fallback, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }

    u8 byte (const juce::XmlElement& e, const char* name, int fallback)
    {
        return (u8) readInt (e, name, fallback, 0, 255);
    }

    juce::Range<int> readRange (const juce::XmlElement& e, const char* startName, const char* endName,
                                int startFallback, int endFallback)
    {
        return { number (e, startName, startFallback), number (e, endName, endFallback) };
    }

    Step readStep (const juce::XmlElement& e)
    {
        Step s;
        // Only exactly 1 sets these two flags ("2" or "true" read as 0), whereas the lock flags
        // below go through getBoolAttribute.
        s.initialized = readInt (e, "initialized", 0) == 1 ? 1 : 0;
        s.active = readInt (e, "active", 0) == 1 ? 1 : 0;
        s.pitch = readInt (e, "pitch", 60, 0, Limits::maxPitch);
        s.duration = (u8) readInt (e, "duration", 100, 0, Limits::maxPercent);
        s.volume = (u8) readInt (e, "volume", 100, 0, Limits::maxPercent);
        // The fallback goes through the same clamp, so a missing density also lands inside the
        // density limits.
        s.density = (u8) readInt (e, "density", 1, Limits::minDensity, Limits::maxDensity);
        s.lockPitch = e.getBoolAttribute ("lock-pitch", false) ? 1 : 0;
        s.lockDuration = e.getBoolAttribute ("lock-duration", false) ? 1 : 0;
        s.lockVolume = e.getBoolAttribute ("lock-volume", false) ? 1 : 0;
        s.lockDensity = e.getBoolAttribute ("lock-density", false) ? 1 : 0;
        return s;
    }

    void writeStep (juce::XmlElement& e, const Step& s)
    {
        // Every field is written as a plain integer; the lock flags come out as 0 or 1, which
        // readStep's getBoolAttribute reads back.
        e.setAttribute ("initialized", (int) s.initialized);
        e.setAttribute ("active", (int) s.active);
        e.setAttribute ("pitch", (int) s.pitch);
        e.setAttribute ("duration", (int) s.duration);
        e.setAttribute ("volume", (int) s.volume);
        e.setAttribute ("density", (int) s.density);
        e.setAttribute ("lock-pitch", (int) s.lockPitch);
        e.setAttribute ("lock-duration", (int) s.lockDuration);
        e.setAttribute ("lock-volume", (int) s.lockVolume);
        e.setAttribute ("lock-density", (int) s.lockDensity);
    }
} // namespace

void RiffElement::write (const RiffSettings& s, juce::XmlElement& e)
{
    // Enums and flags are stored as integers; read casts them back and leaves their ranges to
    // sanitised().
    e.setAttribute ("mode", (int) s.mode);
    e.setAttribute ("steps-count", (int) s.stepsCount);
    e.setAttribute ("quantization", (int) s.quantization);
    e.setAttribute ("shuffle", s.shuffle);
    e.setAttribute ("infinity", (int) s.infinity);
    e.setAttribute ("infinity-times", (int) s.infinityTimes);
    e.setAttribute ("motion", (int) s.motion);
    e.setAttribute ("pitch", (int) s.pitchForAllSteps);
    e.setAttribute ("duration", (int) s.durationForAllSteps);
    e.setAttribute ("volume", (int) s.volumeForAllSteps);
    e.setAttribute ("tie", (int) s.tie);
    e.setAttribute ("sustain", (int) s.sustain);
    e.setAttribute ("octave-state", (int) s.octaveState);
    e.setAttribute ("sequencer-Active", (int) s.active);

    // Each optional part gets its own child, so that read can tell which ones are absent and flag
    // them.
    auto* rangeElement = e.createNewChildElement ("Range");
    rangeElement->setAttribute ("start", (int) s.range.start);
    rangeElement->setAttribute ("end", (int) s.range.end);

    auto* stepsElement = e.createNewChildElement ("Steps");

    // Writes one "S" child per step, in order; read takes them back by position whatever their
    // tag, and only when there are exactly Limits::maxSteps of them.
    for (auto& step : s.steps)
        writeStep (*stepsElement->createNewChildElement ("S"), step);

    const auto& d = s.dice;
    auto* diceElement = e.createNewChildElement ("Dice");
    diceElement->setAttribute ("lock-pitch", (int) d.lockPitch);
    diceElement->setAttribute ("lock-duration", (int) d.lockDuration);
    diceElement->setAttribute ("lock-volume", (int) d.lockVolume);
    diceElement->setAttribute ("lock-density", (int) d.lockDensity);
    diceElement->setAttribute ("pitch-start", d.pitch.getStart());
    diceElement->setAttribute ("pitch-end", d.pitch.getEnd());
    diceElement->setAttribute ("duration-start", d.duration.getStart());
    diceElement->setAttribute ("duration-end", d.duration.getEnd());
    diceElement->setAttribute ("volume-start", d.volume.getStart());
    diceElement->setAttribute ("volume-end", d.volume.getEnd());
    diceElement->setAttribute ("density-start", d.density.getStart());
    diceElement->setAttribute ("density-end", d.density.getEnd());
    diceElement->setAttribute ("active-notes", (int) d.activeNotes);
    diceElement->setAttribute ("root-notes", (int) d.rootNotes);
    diceElement->setAttribute ("root-notes-on", (int) d.rootNotesOn);
    diceElement->setAttribute ("density-steps", (int) d.densitySteps);

    auto* scaleElement = e.createNewChildElement ("Scale");
    scaleElement->setAttribute ("key", (int) s.key);
    // Stored one below the id, so factory scales read 0 to 56.
    scaleElement->setAttribute ("type", (int) s.scaleTypeId - 1);
}

LoadedRiff RiffElement::read (const juce::XmlElement& e)
{
    // loaded starts with default settings and every has-flag false; each part found below sets its
    // flag.
    LoadedRiff loaded;
    auto& v = loaded.settings;
    v.mode = (Mode) number (e, "mode", 0);
    v.pitchForAllSteps = byte (e, "pitch", 60);
    v.durationForAllSteps = byte (e, "duration", 100);
    v.volumeForAllSteps = byte (e, "volume", 80);
    v.stepsCount = byte (e, "steps-count", 16);

    if (auto* r = Xml::findChild (e, "Range"))
    {
        loaded.hasRange = true;
        // The end falls back to Limits::lastStep on its own, so a Range child with only a start
        // reaches the last step.
        v.range = { byte (*r, "start", 0), byte (*r, "end", Limits::lastStep) };
    }

    if (auto* s = Xml::findChild (e, "Scale"))
    {
        loaded.hasScale = true;
        v.key = byte (*s, "key", 0);

        // An id that no scale has leaves the scale as it is.
        const auto id = readInt (*s, "type", 3) + 1;
        // Worked: a stored "3" gives id 4, while "-1" and "70000" both give 0; readInt's
        // saturation keeps the + 1 from overflowing.
        v.scaleTypeId = id >= 1 && id <= 0xffff ? (u16) id : (u16) 0;
    }

    // A Steps child with any other count is ignored as a whole, and requiring this exact count
    // keeps i inside v.steps in the loop below.
    if (auto* s = Xml::findChild (e, "Steps"); s != nullptr && s->getNumChildElements() == Limits::maxSteps)
    {
        loaded.hasSteps = true;
        size_t i = 0;

        for (auto* child : s->getChildIterator())
            v.steps[i++] = readStep (*child);
    }

    if (auto* d = Xml::findChild (e, "Dice"))
    {
        loaded.hasDice = true;
        auto& dice = v.dice;
        dice.lockPitch = d->getBoolAttribute ("lock-pitch", false);
        dice.lockDuration = d->getBoolAttribute ("lock-duration", false);
        dice.lockVolume = d->getBoolAttribute ("lock-volume", false);
        dice.lockDensity = d->getBoolAttribute ("lock-density", false);
        dice.pitch = readRange (*d, "pitch-start", "pitch-end", 60, 72);
        dice.duration = readRange (*d, "duration-start", "duration-end", 50, 100);
        dice.volume = readRange (*d, "volume-start", "volume-end", 60, 100);
        dice.density = readRange (*d, "density-start", "density-end", 1, 8);
        dice.activeNotes = byte (*d, "active-notes", 16);
        dice.rootNotes = byte (*d, "root-notes", 4);
        dice.rootNotesOn = d->getBoolAttribute ("root-notes-on", true);
        dice.densitySteps = byte (*d, "density-steps", 2);
    }

    v.quantization = (NoteLength) number (e, "quantization", noteLength1_16);
    v.shuffle = e.getDoubleAttribute ("shuffle", 0.0);
    v.motion = (Motion) number (e, "motion", 0);
    v.tie = e.getBoolAttribute ("tie", false);
    v.sustain = e.getBoolAttribute ("sustain", false);
    v.infinity = e.getBoolAttribute ("infinity", false);
    v.infinityTimes = byte (e, "infinity-times", 1);
    v.octaveState = byte (e, "octave-state", 2);

    // A missing flag keeps the riff's own.
    if (e.hasAttribute ("sequencer-Active"))
    {
        loaded.hasActive = true;
        v.active = e.getBoolAttribute ("sequencer-Active");
    }

    // Sanitising runs last so that it sees every field read above; the has-flags live outside the
    // settings and keep their values.
    v = v.sanitised();
    return loaded;
}
} // namespace zarvel
