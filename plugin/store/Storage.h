#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <string>
#include <vector>

namespace zarvel
{
/** The per-user data folder that holds the presets and scales files. */
class Storage
{
public:
    /** macOS: ~/Library/Application Support/Kestrava/Zarvel; Linux: $XDG_CONFIG_HOME/Kestrava/Zarvel
        (~/.config when unset). Creates nothing. */
    static juce::File storage();

    /** Writes a document whole: a temporary file beside the target, renamed over it only when every
        write succeeded, so a failed write leaves the old file as it was. As JUCE's writer writes it
        (declaration, wrap at 60, CR LF), but each character beyond ASCII as its UTF-8 bytes, not as
        a numeric reference, and '>' in an attribute value as it is: the parser copies an attribute
        value at each reference, and names in any script would cost the check as if every character
        were markup. Fails, leaving the old file, when the reader's check (Xml::nestingDepth) would
        refuse what it wrote: whatever the plug-in writes, it reads back, whatever it was given. */
    static bool writeXml (const juce::XmlElement& xml, const juce::File& file);

    /** writeXml for a document that write gives as JUCE's writer writes it (false when write
        returns false). The stream is an XmlOutput. */
    static bool writeXml (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write);

    /**
        What writeXml's writer writes into: takes JUCE's writer's bytes and passes on those of the
        file (each numeric reference to a character beyond ASCII as the character's UTF-8 bytes,
        "&gt;" in an attribute value as '>'), counting on the way what the reader's check counts of
        the attribute values written (Xml::maxValueCopyBytes each, Xml::maxExtraCopyBytes beyond
        that for them all). Its position counts the bytes it was given, so the writer wraps its
        lines as it would without it.
    */
    class XmlOutput : public juce::OutputStream
    {
    public:
        explicit XmlOutput (juce::OutputStream& out);

        /** Bytes of JUCE's writer, in order. */
        bool write (const void* data, size_t size) override;

        /** Whole elements already as the file holds them (written through an XmlOutput before),
            between two elements of JUCE's writer: passed on as they are, not scanned again. extra:
            what their values cost the check beyond their own allowances. */
        bool writeAsIs (const char* bytes, size_t size, juce::int64 extra);

        /** Passes on what is held at the end: false when a write failed or the reader's check
            would refuse what went through. */
        bool finish();

        /** What the values written so far cost the check beyond their own allowances. */
        juce::int64 extraCost() const noexcept { return extra; }

        void flush() override;
        juce::int64 getPosition() override { return given; }
        bool setPosition (juce::int64) override { return false; }

    private:
        enum class Where
        {
            text,
            tag,
            value
        };

        juce::OutputStream& out;
        juce::int64 given = 0;
        bool ok = true;
        Where where = Where::text;

        // The value written: its bytes so far, and what its references cost the check.
        juce::int64 valueBytes = 0, valueCost = 0, extra = 0;

        // A reference begun: "&", then "#" and its digits (at most seven: U+10FFFF) or "gt".
        char heldBytes[10] {};
        size_t held = 0;

        void pass (const char* data, size_t size);
        void release();
        bool holds (char c);
        void markup (char c);
        void valueEnded();
    };

    /** The bytes writeXml writes for these bytes of JUCE's writer (whole elements of it), and
        what their values cost the check beyond their own allowances. */
    struct FileText
    {
        std::string bytes;
        juce::int64 extra = 0;
    };

    static FileText fileText (const char* bytes, size_t size);

    /** Replaces a file with these bytes the same way: true only when all of them reached the disk.
        A link stays a link: what it leads to is replaced. */
    static bool replaceWhole (const juce::File& file, const void* data, size_t size);

    /** Replaces a file the same way with what write puts into the stream (false when write does). */
    static bool replaceWhole (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write);

    /** Removes the temporary files that replaceWhole made for file (beside what a link leads to)
        and that writers killed mid-write left there: only regular files named as replaceWhole names
        those of this file, and of the files beside it whose names start with siblingPrefix when
        one is given (".presets.xml.pending-": the changes kept aside for it), nothing else in the
        folder. For a writer that holds file's lock (FileLock) and is about to write it: every
        writer of file holds it while its temporary file exists, so none found then is still being
        written. The siblings are written without it: theirs go once unchanged for
        siblingWriteSeconds. Returns how many it removed. */
    static int removeLeftTemporaries (const juce::File& file, const juce::String& siblingPrefix = {});
    static constexpr int siblingWriteSeconds = 60;

    /** Makes a folder with its missing parents; true when it is there (also when another thread or
        program made it at the same moment, which JUCE reports as a failure). */
    static bool makeFolder (const juce::File& folder);

    /** What a path leads to once every link on it is followed (it may not exist); the path itself
        when it is no link. */
    static juce::File linkTarget (const juce::File& file);

    /** Parses XML text given as UTF-8 bytes, through parseText. JUCE's parser steps over the bytes that a multi-byte
        lead promises, past the end of the text when the sequence is cut off, so every lead byte
        not followed by its continuation bytes is read as U+FFFD first; all else stays as it is. */
    static std::unique_ptr<juce::XmlElement> parseXml (const void* utf8, size_t size);

    /** Parses a file's bytes: UTF-8, with or without a byte order mark, as parseXml does, or UTF-16
        with one. */
    static std::unique_ptr<juce::XmlElement> parseDocument (const void* data, size_t size);

    /** The root elements of the presets and scales files. */
    static constexpr const char* presetsRoot = "KestravaZarvel_Presets";
    static constexpr const char* scalesRoot = "KestravaZarvel_Scales";

    /** The largest presets or scales file read: some ten thousand presets of the largest kind. */
    static constexpr juce::int64 maxFileSize = 512 * 1024 * 1024;

    /** Why readDocument gave no document. */
    enum class ReadError
    {
        none,
        noFile, // nothing there (a dangling link too), or a folder
        notRegularFile, // a FIFO, a device or a socket, or a link to one: never read
        tooLarge,
        cannotRead,
        unavailable, // the system could not open or read it now (no descriptor or memory left): says nothing of the file
        notXml, // or refused by parseText
        wrongRoot
    };

    struct Read
    {
        std::unique_ptr<juce::XmlElement> xml;
        ReadError error = ReadError::none;
    };

    /** Reads and parses a whole file as parseDocument does. Only a regular file is read (a link is
        followed to one), opened so that opening cannot wait, and only up to maxBytes; when rootTag
        is given, the root must have it (letter case ignored). */
    static Read readDocument (const juce::File& file, juce::StringRef rootTag = {}, juce::int64 maxBytes = maxFileSize);

    /** The document of readDocument; null when there is none. */
    static std::unique_ptr<juce::XmlElement> readXml (const juce::File& file, juce::StringRef rootTag = {});

    /** A file's bytes, read as readDocument reads them: a regular file only, up to maxBytes. */
    static ReadError readBytes (const juce::File& file, juce::MemoryBlock& data, juce::int64 maxBytes = maxFileSize);

    /** Parses text, when it is one the parser can take: null for one that the check refuses
        (Xml::nestingDepth): nested deeper than a stored file can be, with more entity references
        than are read quickly, with more after its root element, or hiding markup from the check.
        Every document the plug-in reads comes through here. */
    static std::unique_ptr<juce::XmlElement> parseText (const juce::String& text);

    /** Moves an unreadable file aside under a name that keeps older copies ("name.bad", "name.bad2", ...).
        A link or a FIFO is moved itself: nothing is opened or followed. */
    static bool moveAside (const juce::File& file);

    /** A file moveAside moved, and where it is kept. */
    struct KeptAside
    {
        juce::File file, copy;
    };

    /** The moves of these files since the process started that no call took yet: each is taken
        once in the process, so the window tells it once. Any thread. */
    static std::vector<KeptAside> takeKeptAside (const juce::Array<juce::File>& files);
};
} // namespace zarvel
