#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <string>
#include <unordered_map>

namespace zarvel
{
/**
    The text each preset of the presets file has there: the bytes of its element, from its '<' to
    its end. A preset read or written before is taken from its text again the next time the file
    is read or written, instead of being parsed or written anew, which is most of what a reread or
    a write of a library of thousands costs: another program's change to one preset costs the
    parse of that preset.

    Exact: a preset is taken only for the very bytes it was parsed from or written as. It holds
    its presets (and so their addresses stay theirs). Not thread-safe; its owner guards it.
*/
class PresetTexts
{
public:
    using Element = std::shared_ptr<const juce::XmlElement>;
    using Text = std::shared_ptr<const std::string>;

    /** The preset read or written before as exactly these bytes; null when none was. */
    Element find (const char* bytes, size_t size) const;

    /** The text of a preset read or written before; null when it has none. */
    Text find (const juce::XmlElement&) const;

    void add (const Element&, Text);

    int size() const noexcept { return (int) byElement.size(); }

    /** Where the element of a piece of the file between two presets begins, when the piece is
        white space and then one element; nullptr when it holds anything else (text, a comment). */
    static const char* elementIn (const char* piece, size_t size);

private:
    static size_t keyOf (const char* bytes, size_t size);

    std::unordered_map<const juce::XmlElement*, std::pair<Element, Text>> byElement;
    std::unordered_multimap<size_t, const juce::XmlElement*> byKey;
};
} // namespace zarvel
