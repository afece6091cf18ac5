#pragma once

#include "PresetTexts.h"
#include "Storage.h"
#include <juce_core/juce_core.h>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace zarvel
{
/**
    The presets document: the root element's tag and attributes (the sixteen fast-preset slots)
    and its children, the presets. A preset, once made, is never changed but replaced, so copies
    of the document share their presets: the editor's document and the one a writer thread
    applies changes to cost a pointer per preset, not a second copy of a library.

    Not thread-safe; its owner guards it.
*/
class PresetsDocument
{
public:
    using Element = std::shared_ptr<const juce::XmlElement>;

    static constexpr int numSlots = 16;
    static juce::String slotAttribute (int slot) { return "f-" + juce::String (slot); }

    /** A new document: the root with its sixteen slots free. */
    PresetsDocument();

    /** A parsed document taken apart; any root tag is kept. */
    explicit PresetsDocument (std::unique_ptr<juce::XmlElement> parsed);

    int size() const noexcept { return (int) children.size(); }

    /** The presets, in order; changed through apply only. */
    const std::vector<Element>& presets() const noexcept { return children; }

    /** The "name" of the child at index; empty when it has none or index is out of range. */
    juce::String getName (int index) const;

    /** The first child named name (exact comparison; a child without "name" matches nothing). */
    const juce::XmlElement* find (const juce::String& name) const;
    int indexOf (const juce::String& name) const;

    /** The name in a slot (its root attribute; empty when free or missing). */
    juce::String getSlot (int slot) const;

    /** The first slot that holds name; -1 for none and for the empty name (a free slot). */
    int slotOf (const juce::String& name) const;

    /** Sets a slot's root attribute. */
    void setSlot (int slot, const juce::String& name);

    /** One change, applied alike to the editor's document at once and to the file's document,
        as it is on disk then, by the writer. */
    struct Operation
    {
        enum class Kind
        {
            /** Stores preset under name: replaces the first preset of that name (keeping its tag
                and other attributes), or adds it. preset is the element as made afresh. */
            save,
            /** Takes name out of its slot and removes the first preset of that name. */
            remove,
            /** Takes name out of its slot and puts it into slot (none when negative). */
            assign,
            /** Adds preset under a name no preset has yet: name, or the first one counted on from it. */
            add,
            /** Adds preset as add does, and puts it into slot when that slot is still free. */
            addToSlot,
            /** Changes nothing: asks for the file to be written. */
            touch
        };

        Kind kind = Kind::touch;
        juce::String name;
        Element preset;
        int slot = -1;

        static Operation save (const juce::String& name, Element preset) { return { Kind::save, name, std::move (preset), -1 }; }
        static Operation remove (const juce::String& name) { return { Kind::remove, name, nullptr, -1 }; }
        static Operation assign (const juce::String& name, int slot) { return { Kind::assign, name, nullptr, slot }; }
        static Operation add (const juce::String& name, Element preset) { return { Kind::add, name, std::move (preset), -1 }; }
        static Operation addToSlot (const juce::String& name, Element preset, int slot) { return { Kind::addToSlot, name, std::move (preset), slot }; }

        /** Whether it picks its preset's name when applied (add, addToSlot). */
        bool adds() const noexcept { return kind == Kind::add || kind == Kind::addToSlot; }

        /** The same change of the preset now called name (save, remove, assign). */
        Operation withName (const juce::String& name) const;
    };

    /** Names an add passes over besides its document's own: those the editor's document shows
        and those the changes still to come name, but for own, the name shown for this very
        preset. Those changes name presets as shown, so an add never takes a name one of them
        means for another preset. */
    struct Shown
    {
        const PresetsDocument* document; // none when null ({} makes both null)
        const std::set<juce::String>* named;
        juce::String own;
    };

    /** Applies a change; returns the name an add gave its preset (empty for the other kinds). The
        presets stay sorted by name, code point by code point; a preset goes after those of an
        equal name. A parsed document that is not sorted is sorted by its first save or add. */
    juce::String apply (const Operation&, const Shown& shown = {});

    /** A copy of a preset from outside that is written anew (one another program kept aside): its
        name kept as names read from the file are (Xml::readName), every other value in it as
        Xml::readValue keeps it, so that it can never make a write of the file fail. */
    static Element fittedCopy (const juce::XmlElement& preset);

    /** Writes the document exactly as juce::XmlElement::writeTo with its default format writes
        it (declaration, wrap at 60, CR LF). A preset that known has a text of is written as that
        text; texts, when given, gets the text each preset was written as, but for one whose values
        cost the reader's check beyond their allowances (written anew each time). With either, each
        preset is written as Storage::writeXml passes it on (Storage::fileText), so that a text is
        the bytes the file holds; into Storage::writeXml's stream, the texts go as they are.
        stopped, when given, is asked before each preset: false when it said so (the rest is left
        out). */
    bool writeTo (juce::OutputStream&, const PresetTexts* known = nullptr, PresetTexts* texts = nullptr,
                  const std::function<bool()>& stopped = {}) const;

    /** A name no preset has (nor one shown passes over): name itself, or the next one counted on
        from it. */
    juce::String freeName (juce::String name, const Shown& shown = {}) const;

    /** How much of a file parse reads between two questions to stopped(), unless told otherwise. */
    static constexpr size_t defaultRunBytes = 256 * 1024;

    /** Reads a file's bytes as Storage::parseDocument does, a run of presets (of about runBytes)
        at a time, asking stopped() between runs and as the check walks the text: a large library
        stops being read soon after it says so. Null when the bytes hold no document or stopped()
        said so (then stoppedEarly is set). A zero byte is put after the bytes. With texts, each
        preset is parsed alone and texts gets its text, unless the text is not what a write gives
        (a name not kept whole, a reference to a character beyond ASCII) or costs the check beyond
        its values' allowances; a preset whose text known holds is taken from there unparsed. */
    static std::unique_ptr<PresetsDocument> parse (juce::MemoryBlock& bytes, const std::function<bool()>& stopped,
                                                   bool* stoppedEarly = nullptr, size_t runBytes = defaultRunBytes,
                                                   const PresetTexts* known = nullptr, PresetTexts* texts = nullptr);

    juce::XmlElement root { Storage::presetsRoot };

private:
    std::vector<Element> children;

    /** Whether children are in order, so that a name is found by halving (kept from then on). */
    bool sorted = true;

    void sort();
    void insertSorted (Element);
    void checkSorted();
};
} // namespace zarvel
