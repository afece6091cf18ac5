#include "PresetTexts.h"
#include <cstring>
#include <functional>
#include <string_view>

namespace zarvel
{
size_t PresetTexts::keyOf (const char* bytes, size_t size)
{
    // A sample, not the whole text: the comparison that follows is exact. The start holds the
    // name; pieces spread over the rest tell apart presets of one name saved over and over.
    constexpr size_t head = 256, pieces = 16, pieceSize = 16;
    const std::hash<std::string_view> hash;
    auto key = hash ({ bytes, std::min (size, head) }) ^ (size * 0x9e3779b97f4a7c15ull);

    if (size > head + pieces * pieceSize)
    {
        const auto step = (size - head - pieceSize) / pieces;

        for (size_t i = 1; i <= pieces; ++i)
            key = key * 31 + hash ({ bytes + head + i * step - pieceSize, pieceSize });
    }

    return key;
}

PresetTexts::Element PresetTexts::find (const char* bytes, size_t size) const
{
    const auto [from, to] = byKey.equal_range (keyOf (bytes, size));

    for (auto i = from; i != to; ++i)
    {
        const auto& [element, text] = byElement.at (i->second);

        if (text->size() == size && std::memcmp (text->data(), bytes, size) == 0)
            return element;
    }

    return nullptr;
}

PresetTexts::Text PresetTexts::find (const juce::XmlElement& e) const
{
    const auto found = byElement.find (&e);
    return found != byElement.end() ? found->second.second : nullptr;
}

void PresetTexts::add (const Element& element, Text text)
{
    // A document may hold one preset twice: it has one text.
    if (element == nullptr || text == nullptr || byElement.count (element.get()) > 0)
        return;

    byKey.emplace (keyOf (text->data(), text->size()), element.get());
    byElement.emplace (element.get(), std::make_pair (element, std::move (text)));
}

const char* PresetTexts::elementIn (const char* piece, size_t size)
{
    const auto* end = piece + size;

    while (piece < end && (*piece == ' ' || *piece == '\t' || *piece == '\r' || *piece == '\n'))
        ++piece;

    // A start tag: not a comment, a declaration, an instruction or an end tag.
    if (end - piece < 2 || piece[0] != '<' || piece[1] == '!' || piece[1] == '?' || piece[1] == '/')
        return nullptr;

    return piece;
}
} // namespace zarvel
