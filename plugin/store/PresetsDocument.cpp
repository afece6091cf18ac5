#include "PresetsDocument.h"
#include "PresetFile.h"
#include "Storage.h"
#include "Xml.h"
#include <algorithm>
#include <cstring>

namespace zarvel
{
namespace
{
    //==============================================================================
    // JUCE's XML writer (juce_XmlElement.cpp, 7.0.5) byte for byte, for a root whose children are
    // not its own: how it escapes, indents and wraps.
    void writeEscaped (juce::OutputStream& out, const juce::String& text, bool changeNewLines)
    {
        // Runs of characters written as they are go out in one write: a library holds millions.
        auto run = text.getCharPointer().getAddress();

        for (auto t = text.getCharPointer();;)
        {
            const auto here = t.getAddress();
            const auto c = (juce::uint32) t.getAndAdvance();

            if (c != 0 && Xml::isWrittenAsItIs (c))
                continue;

            if (here != run)
                out.write (run, (size_t) (here - run));

            run = t.getAddress();

            if (c == 0)
                break;

            switch (c)
            {
                case '&': out << "&amp;"; break;
                case '"': out << "&quot;"; break;
                case '>': out << "&gt;"; break;
                case '<': out << "&lt;"; break;

                case '\n':
                case '\r':
                    if (! changeNewLines)
                    {
                        out << (char) c;
                        break;
                    }
                    [[fallthrough]];

                default: out << "&#" << ((int) c) << ';'; break;
            }
        }
    }

    constexpr int lineWrapLength = 60;
    constexpr const char* newLine = "\r\n";

    void writeElement (juce::OutputStream&, const juce::XmlElement&, int indent);

    /** The start tag's '<', name and attributes, wrapped as JUCE wraps them. */
    void writeTagAndAttributes (juce::OutputStream& out, const juce::XmlElement& e, int indent)
    {
        out.writeByte ('<');
        out << e.getTagName();

        const auto attributeIndent = (size_t) (indent + e.getTagName().length() + 1);
        const int numAttributes = e.getNumAttributes();
        int lineLength = 0;

        for (int i = 0; i < numAttributes; ++i)
        {
            if (lineLength > lineWrapLength)
            {
                out << newLine;
                out.writeRepeatedByte (' ', attributeIndent);
                lineLength = 0;
            }

            const auto start = out.getPosition();
            out.writeByte (' ');
            out << e.getAttributeName (i);
            out.write ("=\"", 2);
            writeEscaped (out, e.getAttributeValue (i), true);
            out.writeByte ('"');
            lineLength += (int) (out.getPosition() - start);
        }
    }

    /** An element whose children come from next() (null at the end) and are written by
        writeChild (out, child, indent). */
    template <typename Next, typename WriteChild>
    void writeElementWith (juce::OutputStream& out, const juce::XmlElement& e, int indent, Next&& next, WriteChild&& writeChild)
    {
        out.writeRepeatedByte (' ', (size_t) indent);

        if (e.isTextElement())
        {
            writeEscaped (out, e.getText(), false);
            return;
        }

        writeTagAndAttributes (out, e, indent);
        auto* child = next();

        if (child == nullptr)
        {
            out.write ("/>", 2);
            return;
        }

        out.writeByte ('>');
        bool lastWasText = false;

        for (; child != nullptr; child = next())
        {
            if (child->isTextElement())
            {
                writeEscaped (out, child->getText(), false);
                lastWasText = true;
                continue;
            }

            if (! lastWasText)
                out << newLine;

            writeChild (out, *child, lastWasText ? 0 : indent + 2);
            lastWasText = false;
        }

        if (! lastWasText)
        {
            out << newLine;
            out.writeRepeatedByte (' ', (size_t) indent);
        }

        out.write ("</", 2);
        out << e.getTagName();
        out.writeByte ('>');
    }

    void writeElement (juce::OutputStream& out, const juce::XmlElement& e, int indent)
    {
        const juce::XmlElement* child = e.getFirstChildElement();
        writeElementWith (
            out, e, indent,
            [&child] {
                auto* c = child;
                child = c != nullptr ? c->getNextElement() : nullptr;
                return c;
            },
            [] (juce::OutputStream& o, const juce::XmlElement& c, int i) { writeElement (o, c, i); });
    }

    bool holdsText (const juce::XmlElement& e)
    {
        if (e.isTextElement())
            return true;

        for (auto* c = e.getFirstChildElement(); c != nullptr; c = c->getNextElement())
            if (holdsText (*c))
                return true;

        return false;
    }

    /** A child of the root, as the root's writer writes it (two spaces in). Without text inside,
        that is JUCE's own writing of it alone, each line two spaces further in: the faster way,
        as JUCE walks the attributes without counting them off one by one. */
    void writeChildOfRoot (juce::OutputStream& out, const juce::XmlElement& e)
    {
        if (holdsText (e))
        {
            writeElement (out, e, 2);
            return;
        }

        juce::MemoryOutputStream alone;
        e.writeTo (alone, juce::XmlElement::TextFormat().withoutHeader());

        // It ends with a line end of its own, which the root's writer leaves to what follows.
        const auto* text = static_cast<const char*> (alone.getData());
        const auto* end = text + alone.getDataSize() - 2;

        out.write ("  ", 2);

        for (const char* p = text; p < end;)
        {
            const auto* lineEnd = static_cast<const char*> (std::memchr (p, '\n', (size_t) (end - p)));
            const auto* next = lineEnd != nullptr ? lineEnd + 1 : end;
            out.write (p, (size_t) (next - p));

            if (lineEnd != nullptr)
                out.write ("  ", 2);

            p = next;
        }
    }

    bool isNamed (const juce::XmlElement& e, const juce::String& name)
    {
        return e.hasAttribute ("name") && e.getStringAttribute ("name") == name;
    }

    juce::String nameOf (const PresetsDocument::Element& e) { return e->getStringAttribute ("name"); }

    bool comesBefore (const PresetsDocument::Element& a, const PresetsDocument::Element& b) { return nameOf (a).compare (nameOf (b)) < 0; }

    /** A copy of preset under another name. */
    PresetsDocument::Element renamed (const PresetsDocument::Element& preset, const juce::String& name)
    {
        auto copy = std::make_shared<juce::XmlElement> (*preset);
        copy->setAttribute ("name", name);
        return copy;
    }

    /** A preset read from a file, its name kept as names read are (Xml::readName). */
    juce::XmlElement* fitted (juce::XmlElement* preset)
    {
        if (preset->hasAttribute ("name"))
            if (const auto name = preset->getStringAttribute ("name"), kept = Xml::readName (name); kept != name)
                preset->setAttribute ("name", kept);

        return preset;
    }

    /** Every value of e and of the elements in it as Xml::readValue keeps it. */
    void fitValues (juce::XmlElement& e)
    {
        for (int i = 0; i < e.getNumAttributes(); ++i)
            if (const auto& value = e.getAttributeValue (i), kept = Xml::readValue (value); kept != value)
                e.setAttribute (e.getAttributeName (i), kept);

        for (auto* child : e.getChildIterator())
            fitValues (*child);
    }

    /** Whether a preset's text holds a numeric reference to a character beyond ASCII (an older
        writer's): written anew, it holds the character itself. */
    bool holdsWideReference (const char* text, size_t size)
    {
        const auto* end = text + size;

        for (auto* amp = static_cast<const char*> (std::memchr (text, '&', size)); amp != nullptr;
             amp = static_cast<const char*> (std::memchr (amp + 1, '&', (size_t) (end - amp - 1))))
        {
            if (amp + 2 >= end || amp[1] != '#')
                continue;

            // A hexadecimal one ("&#x416;") is no writer's: written anew all the same.
            if (amp[2] == 'x' || amp[2] == 'X')
                return true;

            juce::uint32 code = 0;

            for (auto* digit = amp + 2; digit < end && *digit >= '0' && *digit <= '9' && code < 0x80; ++digit)
                code = code * 10 + (juce::uint32) (*digit - '0');

            if (code >= 0x80)
                return true;
        }

        return false;
    }

    bool haveSameShape (const juce::XmlElement& a, const juce::XmlElement& b)
    {
        if (a.getTagName() != b.getTagName() || a.getNumAttributes() != b.getNumAttributes())
            return false;

        for (int i = 0; i < a.getNumAttributes(); ++i)
            if (a.getAttributeName (i) != b.getAttributeName (i))
                return false;

        return true;
    }
} // namespace

//==============================================================================
PresetsDocument::PresetsDocument()
{
    for (int s = 0; s < numSlots; ++s)
        root.setAttribute (slotAttribute (s), juce::String());
}

PresetsDocument::PresetsDocument (std::unique_ptr<juce::XmlElement> parsed)
    : root (parsed->getTagName())
{
    // A name too long to keep whole is cut alike in its slot and in its preset. Another attribute
    // is written again as it was read, unless it would cost the check more than a value may (one
    // read in single quotes, say): every write of the file would fail.
    for (int i = 0; i < parsed->getNumAttributes(); ++i)
    {
        const auto& attribute = parsed->getAttributeName (i);
        const auto& value = parsed->getAttributeValue (i);
        root.setAttribute (attribute, attribute.startsWith ("f-") ? Xml::readName (value) : Xml::readValue (value));
    }

    // Taken from the front one at a time: each step is constant, however many presets there are.
    while (auto* child = parsed->getFirstChildElement())
    {
        parsed->removeChildElement (child, false);
        children.emplace_back (fitted (child));
    }

    checkSorted();
}

PresetsDocument::Element PresetsDocument::fittedCopy (const juce::XmlElement& preset)
{
    auto copy = std::make_shared<juce::XmlElement> (preset);
    const auto name = copy->getStringAttribute ("name");
    fitValues (*copy);

    if (copy->hasAttribute ("name"))
        copy->setAttribute ("name", Xml::readName (name));

    return copy;
}

void PresetsDocument::checkSorted()
{
    sorted = std::is_sorted (children.begin(), children.end(), comesBefore);
}

juce::String PresetsDocument::getName (int index) const
{
    return index >= 0 && index < size() ? children[(size_t) index]->getStringAttribute ("name") : juce::String();
}

const juce::XmlElement* PresetsDocument::find (const juce::String& name) const
{
    const int index = indexOf (name);
    return index >= 0 ? children[(size_t) index].get() : nullptr;
}

int PresetsDocument::indexOf (const juce::String& name) const
{
    if (! sorted)
    {
        for (size_t i = 0; i < children.size(); ++i)
            if (isNamed (*children[i], name))
                return (int) i;

        return -1;
    }

    // Among equal names, one without the attribute ("") matches nothing.
    auto at = std::lower_bound (children.begin(), children.end(), name,
                                [] (const Element& e, const juce::String& n) { return nameOf (e).compare (n) < 0; });

    for (; at != children.end() && nameOf (*at) == name; ++at)
        if (isNamed (**at, name))
            return (int) (at - children.begin());

    return -1;
}

juce::String PresetsDocument::getSlot (int slot) const
{
    return root.getStringAttribute (slotAttribute (slot));
}

int PresetsDocument::slotOf (const juce::String& name) const
{
    if (name.isEmpty())
        return -1;

    for (int s = 0; s < numSlots; ++s)
        if (getSlot (s) == name)
            return s;

    return -1;
}

void PresetsDocument::setSlot (int slot, const juce::String& name)
{
    if (slot >= 0 && slot < numSlots)
        root.setAttribute (slotAttribute (slot), name);
}

void PresetsDocument::sort()
{
    if (! sorted)
        std::stable_sort (children.begin(), children.end(), comesBefore);

    sorted = true;
}

void PresetsDocument::insertSorted (Element preset)
{
    sort();
    const auto at = std::upper_bound (children.begin(), children.end(), preset, comesBefore);
    children.insert (at, std::move (preset));
}

PresetsDocument::Operation PresetsDocument::Operation::withName (const juce::String& newName) const
{
    auto op = *this;
    op.name = newName;

    if (op.preset != nullptr)
        op.preset = renamed (op.preset, newName);

    return op;
}

juce::String PresetsDocument::freeName (juce::String name, const Shown& shown) const
{
    const auto taken = [this, &shown] (const juce::String& n) {
        if (indexOf (n) >= 0)
            return true;

        return n != shown.own
            && ((shown.document != nullptr && shown.document->indexOf (n) >= 0) || (shown.named != nullptr && shown.named->count (n) > 0));
    };

    // Every step gives a name not seen before (the number only grows), so this ends after at most
    // one step per name passed over; the bound only guards that reasoning.
    const int bound = size() + (shown.document != nullptr ? shown.document->size() : 0)
        + (shown.named != nullptr ? (int) shown.named->size() : 0) + 2;

    for (int i = 0; i < bound && taken (name); ++i)
        name = PresetFile::nextName (name);

    return name;
}

juce::String PresetsDocument::apply (const Operation& op, const Shown& shown)
{
    switch (op.kind)
    {
        case Operation::Kind::save:
        {
            sort();
            const int index = indexOf (op.name);

            if (index < 0)
            {
                insertSorted (op.preset);
            }
            else if (haveSameShape (*children[(size_t) index], *op.preset))
            {
                children[(size_t) index] = op.preset;
            }
            else
            {
                // An imported or hand-made preset keeps its tag and its other attributes.
                const auto& old = *children[(size_t) index];
                auto merged = std::make_shared<juce::XmlElement> (old.getTagName());

                for (int i = 0; i < old.getNumAttributes(); ++i)
                    merged->setAttribute (old.getAttributeName (i), old.getAttributeValue (i));

                for (int i = 0; i < op.preset->getNumAttributes(); ++i)
                    merged->setAttribute (op.preset->getAttributeName (i), op.preset->getAttributeValue (i));

                for (auto* c : op.preset->getChildIterator())
                    merged->addChildElement (new juce::XmlElement (*c));

                children[(size_t) index] = std::move (merged);
            }

            break;
        }

        case Operation::Kind::remove:
        {
            setSlot (slotOf (op.name), {});
            const int index = indexOf (op.name);

            if (index >= 0)
                children.erase (children.begin() + index);

            break;
        }

        case Operation::Kind::assign:
            setSlot (slotOf (op.name), {});
            setSlot (op.slot, op.name);
            break;

        case Operation::Kind::add:
        case Operation::Kind::addToSlot:
        {
            sort();
            const auto name = freeName (op.name, shown);
            insertSorted (nameOf (op.preset) == name ? op.preset : renamed (op.preset, name));

            // A slot another program filled meanwhile keeps its preset; this one is kept all the same.
            if (op.kind == Operation::Kind::addToSlot && op.slot >= 0 && op.slot < numSlots && getSlot (op.slot).isEmpty())
            {
                setSlot (slotOf (name), {});
                setSlot (op.slot, name);
            }

            return name;
        }

        case Operation::Kind::touch:
            break;
    }

    return {};
}

bool PresetsDocument::writeTo (juce::OutputStream& out, const PresetTexts* known, PresetTexts* texts, const std::function<bool()>& stopped) const
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << newLine << newLine;

    // Writing the file: the texts are its bytes already, and are not scanned again.
    auto* file = dynamic_cast<Storage::XmlOutput*> (&out);
    size_t next = 0;
    bool stop = false;
    writeElementWith (
        out, root, 0,
        [this, &next, &stop, &stopped]() -> const juce::XmlElement* {
            stop = stop || (stopped != nullptr && stopped());
            return next < children.size() && ! stop ? children[next++].get() : nullptr;
        },
        [this, &next, known, texts, file] (juce::OutputStream& o, const juce::XmlElement& c, int indent) {
            if (indent != 2)
            {
                writeElement (o, c, indent);
                return;
            }

            if (known == nullptr && texts == nullptr)
            {
                writeChildOfRoot (o, c);
                return;
            }

            // A child of the root on a line of its own: two spaces, then its text, as the file
            // holds it. A text kept costs the check nothing beyond its values' allowances.
            const auto& element = children[next - 1];
            auto text = known != nullptr ? known->find (c) : nullptr;
            juce::int64 extra = 0;

            if (text == nullptr)
            {
                const auto make = [] (const juce::XmlElement& preset) {
                    juce::MemoryOutputStream piece;
                    writeChildOfRoot (piece, preset);
                    return Storage::fileText (static_cast<const char*> (piece.getData()) + 2, piece.getDataSize() - 2);
                };

                auto made = make (c);

                // A value read from the file that costs nothing as read (in single quotes, say)
                // may cost the check more than its allowance as written: written as readValue
                // keeps it, it can never make the file one the reader refuses.
                if (made.extra > 0)
                    made = make (*fittedCopy (c));

                text = std::make_shared<const std::string> (std::move (made.bytes));
                extra = made.extra;
            }

            o.write ("  ", 2);

            if (file != nullptr)
                file->writeAsIs (text->data(), text->size(), extra);
            else
                o.write (text->data(), text->size());

            if (texts != nullptr && extra == 0)
                texts->add (element, std::move (text));
        });

    out << newLine;
    return ! stop;
}

std::unique_ptr<PresetsDocument> PresetsDocument::parse (juce::MemoryBlock& bytes, const std::function<bool()>& stopped,
                                                         bool* stoppedEarly, size_t runBytes, const PresetTexts* known, PresetTexts* texts)
{
    bool stop = false;

    if (stoppedEarly != nullptr)
        *stoppedEarly = false;

    const auto askStop = [&] {
        stop = stop || (stopped != nullptr && stopped());

        if (stoppedEarly != nullptr)
            *stoppedEarly = stop;

        return stop;
    };

    const auto size = bytes.getSize();
    bytes.ensureSize (size + 1);
    static_cast<char*> (bytes.getData())[size] = 0;
    const auto* data = static_cast<const char*> (bytes.getData());

    const auto whole = [&]() -> std::unique_ptr<PresetsDocument> {
        auto parsed = Storage::parseDocument (data, size);
        return parsed != nullptr && ! askStop() ? std::make_unique<PresetsDocument> (std::move (parsed)) : nullptr;
    };

    // UTF-16 is converted whole, as parseDocument converts it.
    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
        return whole();

    // The check's walk of the whole text finds where each preset ends. It takes the bytes as the
    // parser would take the text made of them: up to the first zero byte, and a broken UTF-8
    // sequence counts as a character that is not markup either way.
    const auto* text = data + (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data) ? 3 : 0);
    Xml::Outline outline;
    int walked = 0;
    outline.stopped = [&] { return ++walked % 64 == 0 && askStop(); };

    if (Xml::nestingDepth (text, {}, outline) < 0)
        return {};

    // A root that closes itself (or no element at all): nothing to read a run at a time.
    if (outline.contentStart == 0)
        return whole();

    // The root alone: its start tag, made to close itself.
    juce::MemoryOutputStream rootText;
    rootText.write (text, outline.contentStart - 1);
    rootText.write ("/>", 2);
    auto root = Storage::parseXml (rootText.getData(), rootText.getDataSize());

    if (root == nullptr)
        return {};

    auto document = std::make_unique<PresetsDocument> (std::move (root));

    // Each run is parsed as the children of a stand-in root, where the parser meets them as it
    // meets them in the whole document: between two children of the root.
    auto ends = std::move (outline.childEnds);
    ends.push_back (outline.contentEnd);
    size_t from = outline.contentStart, sinceAsked = 0;

    // Whether the last run held a name that was not kept whole: its preset is no longer its text.
    bool refitted = false;

    const auto parseRun = [&] (size_t to) {
        juce::MemoryOutputStream run (to - from + 16);
        run.write ("<R>", 3);
        run.write (text + from, to - from);
        run.write ("</R>", 4);
        sinceAsked += to - from;
        from = to;
        refitted = false;

        auto parsed = Storage::parseXml (run.getData(), run.getDataSize());

        if (parsed == nullptr)
            return false;

        while (auto* child = parsed->getFirstChildElement())
        {
            parsed->removeChildElement (child, false);
            const auto name = child->getStringAttribute ("name");
            document->children.emplace_back (fitted (child));
            refitted = refitted || child->getStringAttribute ("name") != name;
        }

        return true;
    };

    for (size_t i = 0, pieceStart = from; i < ends.size(); pieceStart = ends[i++])
    {
        // With texts, each preset alone: one whose text is known is taken as it is.
        const auto* element = texts != nullptr && i + 1 < ends.size() ? PresetTexts::elementIn (text + pieceStart, ends[i] - pieceStart) : nullptr;

        if (element != nullptr)
        {
            if (from < pieceStart && ! parseRun (pieceStart))
                return {};

            const auto length = (size_t) (text + ends[i] - element);
            auto found = known != nullptr ? known->find (element, length) : nullptr;

            if (found != nullptr)
            {
                document->children.push_back (found);
                texts->add (found, known->find (*found));
                sinceAsked += ends[i] - from;
                from = ends[i];
            }
            else
            {
                const auto first = document->children.size();

                if (! parseRun (ends[i]))
                    return {};

                // Kept as its text only when written again as it is read, at no cost beyond its
                // values' allowances.
                if (document->children.size() == first + 1 && ! refitted && outline.childExtras[i] == 0 && ! holdsWideReference (element, length))
                    texts->add (document->children.back(), std::make_shared<const std::string> (element, length));
            }
        }
        else if (ends[i] - from >= runBytes || i + 1 == ends.size())
        {
            if (! parseRun (ends[i]))
                return {};
        }

        if (sinceAsked >= runBytes || i + 1 == ends.size())
        {
            sinceAsked = 0;

            if (askStop())
                return {};
        }
    }

    document->checkSorted();
    return document;
}
} // namespace zarvel
