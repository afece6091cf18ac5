#include "Storage.h"
#include "SharedFile.h"
#include "Xml.h"
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvel
{
namespace
{
    struct Descriptor
    {
        explicit Descriptor (int fdIn)
            : fd (fdIn)
        {}

        ~Descriptor()
        {
            if (fd >= 0)
                ::close (fd);
        }

        const int fd;
        JUCE_DECLARE_NON_COPYABLE (Descriptor)
    };

    /** The error of a failed call, by what errno says of the file. */
    Storage::ReadError failure()
    {
        switch (errno)
        {
            case EMFILE:
            case ENFILE:
            case ENOMEM:
            case ENOBUFS:
            case EINTR:
            case EAGAIN:
                return Storage::ReadError::unavailable;

            default:
                return Storage::ReadError::cannotRead;
        }
    }

    /** The bytes of a regular file of at most maxBytes. A FIFO would hold the reader until a writer
        comes, a device such as /dev/zero never ends: neither is read. */
    Storage::ReadError readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data)
    {
        using Error = Storage::ReadError;
        const auto path = file.getFullPathName();
        struct stat info;

        if (path.isEmpty())
            return Error::noFile;

        // stat follows a link, so what it points at counts. Checked before opening: opening a FIFO
        // would let a writer waiting on it through.
        if (::stat (path.toRawUTF8(), &info) != 0)
            return errno == ENOENT || errno == ENOTDIR ? Error::noFile : failure();

        if (S_ISDIR (info.st_mode))
            return Error::noFile;

        if (! S_ISREG (info.st_mode))
            return Error::notRegularFile;

        if (info.st_size > maxBytes)
            return Error::tooLarge;

        // Without waiting, in case the file was replaced since: what counts is the opened one.
        const Descriptor in (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

        if (in.fd < 0 || ::fstat (in.fd, &info) != 0)
            return failure();

        if (! S_ISREG (info.st_mode))
            return Error::notRegularFile;

        if (info.st_size > maxBytes)
            return Error::tooLarge;

        // One byte more than the file holds, so that a file grown since is read to its end.
        data.setSize ((size_t) info.st_size + 1);
        size_t total = 0;

        for (;;)
        {
            if (total == data.getSize())
            {
                if ((juce::int64) total > maxBytes)
                    return Error::tooLarge;

                data.setSize ((size_t) juce::jmin (maxBytes + 1, (juce::int64) total * 2 + 4096));
            }

            const auto n = ::read (in.fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);

            if (n == 0)
                break;

            if (n < 0)
            {
                if (errno == EINTR)
                    continue;

                return failure();
            }

            total += (size_t) n;
        }

        data.setSize (total);
        return Error::none;
    }
} // namespace

juce::File Storage::storage()
{
#if JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support/Kestrava")
        .getChildFile ("Zarvel");
#else
    // JUCE's application data folder on Linux is always ~/.config: it never looks at
    // XDG_CONFIG_HOME, so the variable is honoured here (the XDG rule: only an absolute path counts).
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto base = juce::File::isAbsolutePath (xdg) ? juce::File (xdg)
                                                       : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    return base.getChildFile ("Kestrava").getChildFile ("Zarvel");
#endif
}

Storage::XmlOutput::XmlOutput (juce::OutputStream& outIn)
    : out (outIn)
{
}

bool Storage::XmlOutput::write (const void* data, size_t size)
{
    given += (juce::int64) size;
    const auto* p = static_cast<const char*> (data);
    const auto* end = p + size;

    while (p < end)
    {
        if (held > 0 && holds (*p))
        {
            ++p;
            continue;
        }

        // Up to the next byte that matters where the writer is, in one write: a library holds
        // millions. JUCE's writer writes '&' only to start a reference, '<' only to start a tag and
        // '"' only around a value, so these bytes tell where it is.
        const char a = where == Where::text ? '<' : '"';
        const char b = where == Where::tag ? '>' : '&';
        auto* stop = p;

        while (stop < end && *stop != a && *stop != b)
            ++stop;

        if (stop != p)
            pass (p, (size_t) (stop - p));

        if (stop == end)
            break;

        p = stop + 1;

        if (*stop == '&')
            holds ('&');
        else
            markup (*stop);
    }

    return ok;
}

void Storage::XmlOutput::markup (char c)
{
    if (where == Where::value)
    {
        valueEnded();
        where = Where::tag;
        pass (&c, 1);
        return;
    }

    pass (&c, 1);

    if (where == Where::text)
    {
        where = Where::tag; // '<'
    }
    else if (c == '"')
    {
        where = Where::value;
        valueBytes = 0;
    }
    else
    {
        where = Where::text; // '>'
    }
}

void Storage::XmlOutput::pass (const char* data, size_t size)
{
    ok = out.write (data, size) && ok;

    if (where != Where::value)
        return;

    // The check copies the value read so far at each reference in it.
    for (auto* amp = static_cast<const char*> (std::memchr (data, '&', size)); amp != nullptr;
         amp = static_cast<const char*> (std::memchr (amp + 1, '&', size - (size_t) (amp + 1 - data))))
        valueCost += valueBytes + (amp - data);

    valueBytes += (juce::int64) size;
}

void Storage::XmlOutput::valueEnded()
{
    extra += juce::jmax ((juce::int64) 0, valueCost - Xml::maxValueCopyBytes);
    valueCost = 0;
}

void Storage::XmlOutput::release()
{
    const auto n = std::exchange (held, (size_t) 0);

    if (n > 0)
        pass (heldBytes, n);
}

bool Storage::XmlOutput::holds (char c)
{
    const bool numeric = held > 1 && heldBytes[1] == '#';
    const bool fits = held == 0 ? c == '&'
        : held == 1             ? c == '#' || (c == 'g' && where == Where::value)
        : numeric               ? (c >= '0' && c <= '9' && held < 9) || (c == ';' && held > 2)
                                : (held == 2 && c == 't') || (held == 3 && c == ';');

    if (! fits)
    {
        release();
        return false;
    }

    if (c != ';')
    {
        heldBytes[held++] = c;
        return true;
    }

    if (! numeric)
    {
        held = 0;
        pass (">", 1);
        return true;
    }

    juce::uint32 code = 0;

    for (size_t i = 2; i < held; ++i)
        code = code * 10 + (juce::uint32) (heldBytes[i] - '0');

    // A reference to an ASCII control character, or to no character at all (a surrogate), stays.
    if (code < 0x80 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
    {
        heldBytes[held++] = c;
        release();
        return true;
    }

    char utf8[4];
    const auto bytes = juce::CharPointer_UTF8 (utf8).getBytesRequiredFor ((juce::juce_wchar) code);
    juce::CharPointer_UTF8 (utf8).write ((juce::juce_wchar) code);
    held = 0;
    pass (utf8, bytes);
    return true;
}

bool Storage::XmlOutput::writeAsIs (const char* bytes, size_t size, juce::int64 extraIn)
{
    release();
    given += (juce::int64) size;
    extra += extraIn;
    ok = out.write (bytes, size) && ok;
    return ok;
}

bool Storage::XmlOutput::finish()
{
    release();
    return ok && extra <= Xml::maxExtraCopyBytes;
}

void Storage::XmlOutput::flush()
{
    release();
    out.flush();
}

bool Storage::writeXml (const juce::XmlElement& xml, const juce::File& file)
{
    return writeXml (file, [&xml] (juce::OutputStream& out) {
        xml.writeTo (out); // default format: UTF-8 declaration, wrap at 60, CR LF
        return true;
    });
}

bool Storage::writeXml (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write)
{
    return replaceWhole (file, [&write] (juce::OutputStream& out) {
        XmlOutput xml (out);
        return write (xml) && xml.finish();
    });
}

Storage::FileText Storage::fileText (const char* bytes, size_t size)
{
    juce::MemoryOutputStream out (size);
    XmlOutput xml (out);
    xml.write (bytes, size);
    xml.finish();
    return { { static_cast<const char*> (out.getData()), out.getDataSize() }, xml.extraCost() };
}

bool Storage::replaceWhole (const juce::File& file, const void* data, size_t size)
{
    return replaceWhole (file, [data, size] (juce::OutputStream& out) { return out.write (data, size); });
}

namespace
{
    /** Buffers the many small writes of a document and passes them on in large blocks to an
        unbuffered file stream, whose every write says whether it all went: JUCE's buffered stream
        drops the count of its last write and would report a cut file (a full disk, a file size
        limit) as written. */
    class CheckedFileStream : public juce::OutputStream
    {
    public:
        explicit CheckedFileStream (juce::FileOutputStream& fileIn)
            : file (fileIn)
        {}

        bool write (const void* data, size_t size) override
        {
            buffer.write (data, size);
            return buffer.getDataSize() < blockSize ? ok : drain();
        }

        void flush() override
        {
            drain();
            file.flush();
        }

        bool drain()
        {
            if (ok && buffer.getDataSize() > 0)
                ok = file.write (buffer.getData(), buffer.getDataSize());

            written += (juce::int64) buffer.getDataSize();
            buffer.reset();
            return ok;
        }

        juce::int64 getPosition() override { return written + (juce::int64) buffer.getDataSize(); }
        bool setPosition (juce::int64) override { return false; }

        bool ok = true;

    private:
        static constexpr size_t blockSize = 1 << 20;
        juce::FileOutputStream& file;
        juce::MemoryOutputStream buffer { blockSize + 4096 };
        juce::int64 written = 0;
    };

    juce::String temporaryPrefix (const juce::File& file) { return file.getFileNameWithoutExtension() + "_temp"; }

    /** A new temporary file beside file, named as JUCE names its own but from this process's id
        and a count: JUCE draws the name from its shared random generator, which the presets
        thread and the message thread must not use at once. */
    juce::File temporaryBeside (const juce::File& file)
    {
        static std::atomic<juce::uint32> count { 0 };
        const auto unique = juce::String::toHexString ((juce::int64)::getpid()) + "_" + juce::String::toHexString ((int) ++count);
        return file.getSiblingFile (temporaryPrefix (file) + unique + file.getFileExtension()).getNonexistentSibling (false);
    }

    /** Whether temporaryBeside can give this name for a file named stem + extension: the stem and
        "_temp", the process id and the count in hex, what getNonexistentSibling adds (digits, after
        a '_' when the count ends in one), then an extension that isExtension takes. */
    template <typename IsExtension>
    bool isTemporaryName (const juce::String& name, const juce::String& stem, IsExtension&& isExtension)
    {
        const auto rest = name.substring (stem.length() + 5);
        const auto unique = rest.upToFirstOccurrenceOf (".", false, false);
        const auto process = unique.upToFirstOccurrenceOf ("_", false, false);
        const auto count = unique.fromFirstOccurrenceOf ("_", false, false);
        return name.startsWith (stem + "_temp") && isExtension (rest.substring (unique.length())) && process.isNotEmpty() && count.isNotEmpty()
            && process.containsOnly ("0123456789abcdef") && count.containsOnly ("0123456789abcdef_");
    }
} // namespace

bool Storage::replaceWhole (const juce::File& path, const std::function<bool (juce::OutputStream&)>& write)
{
    // Through a link to what it leads to (a copy a sync service keeps, say): replacing the link
    // itself would cut that copy off.
    const auto file = linkTarget (path);

    if (file.isDirectory() || ! makeFolder (file.getParentDirectory()))
        return false;

    const juce::TemporaryFile temp (file, temporaryBeside (file));
    juce::int64 size = 0;

    {
        juce::FileOutputStream out (temp.getFile(), 0);

        if (! out.openedOk())
            return false;

        CheckedFileStream checked (out);

        if (! write (checked))
            return false;

        checked.flush();
        size = checked.getPosition();

        if (! checked.ok || out.getStatus().failed())
            return false;
    }

    if (temp.getFile().getSize() != size)
        return false;

    return temp.overwriteTargetFileWithTemporary();
}

int Storage::removeLeftTemporaries (const juce::File& path, const juce::String& siblingPrefix)
{
    const auto file = linkTarget (path);
    const auto folder = file.getParentDirectory();
    const auto extension = file.getFileExtension();
    struct Left
    {
        juce::String name;
        bool sibling;
    };

    std::vector<Left> left;

    for (auto& name : namesStartingWith (folder, temporaryPrefix (file)))
        if (isTemporaryName (name, file.getFileNameWithoutExtension(), [&extension] (const juce::String& e) { return e == extension; }))
            left.push_back ({ name, false });

    // A sibling's temporary file: its name but its extension, "_temp…", its extension.
    if (const auto dot = siblingPrefix.lastIndexOfChar ('.'); dot > 0)
    {
        const auto stem = siblingPrefix.substring (0, dot), extensionStart = siblingPrefix.substring (dot);

        for (auto& name : namesStartingWith (folder, stem + "_temp"))
            if (isTemporaryName (name, stem, [&extensionStart] (const juce::String& e) { return e.startsWith (extensionStart); }))
                left.push_back ({ name, true });
    }

    int removed = 0;
    const auto now = ::time (nullptr);

    for (const auto& [name, sibling] : left)
    {
        // lstat: a link or a folder of that name is none of ours, and is left alone.
        const auto temp = folder.getChildFile (name).getFullPathName();
        struct stat info;

        if (::lstat (temp.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
            continue;

        // A sibling's is written without the lock (by a store that is closing): it is left while
        // it may still be written.
        if (sibling && now - info.st_mtime < siblingWriteSeconds)
            continue;

        if (::unlink (temp.toRawUTF8()) == 0)
            ++removed;
    }

    return removed;
}

bool Storage::makeFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    // Level by level: JUCE gives up on the rest when a parent it meant to make was made meanwhile.
    const auto parent = folder.getParentDirectory();

    if (parent != folder && ! makeFolder (parent))
        return false;

    folder.createDirectory();
    return folder.isDirectory();
}

juce::File Storage::linkTarget (const juce::File& path)
{
    auto file = path;

    // A bounded walk: a loop of links leads nowhere.
    for (int i = 0; i < 40 && file.isSymbolicLink(); ++i)
        file = file.getLinkedTarget();

    return file;
}

std::unique_ptr<juce::XmlElement> Storage::parseXml (const void* utf8, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (utf8);
    juce::MemoryOutputStream text (size + 16);

    for (size_t i = 0; i < size;)
    {
        const auto lead = bytes[i];
        const size_t extra = lead < 0xc0 ? 0 : lead < 0xe0 ? 1
            : lead < 0xf0                                  ? 2
                                                           : 3;
        bool whole = i + extra < size;

        for (size_t k = 1; whole && k <= extra; ++k)
            whole = (bytes[i + k] & 0xc0) == 0x80;

        if (whole)
        {
            text.write (bytes + i, extra + 1);
            i += extra + 1;
        }
        else
        {
            text.write ("\xef\xbf\xbd", 3);
            ++i;
        }
    }

    return parseText (juce::String::fromUTF8 (static_cast<const char*> (text.getData()), (int) text.getDataSize()));
}

std::unique_ptr<juce::XmlElement> Storage::parseText (const juce::String& text)
{
    return Xml::isParseable (text) ? juce::parseXML (text) : nullptr;
}

std::unique_ptr<juce::XmlElement> Storage::parseDocument (const void* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return {};

    const auto* bytes = static_cast<const char*> (data);

    // UTF-16 is converted whole by JUCE, which leaves no broken sequence behind.
    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
        return parseText (juce::String::createStringFromData (bytes, (int) size));

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }

    return parseXml (bytes, size);
}

Storage::Read Storage::readDocument (const juce::File& file, juce::StringRef rootTag, juce::int64 maxBytes)
{
    Read result;

    {
        juce::MemoryBlock data;
        result.error = readRegularFile (file, maxBytes, data);

        if (result.error != ReadError::none)
            return result;

        result.xml = parseDocument (data.getData(), data.getSize());
    }

    if (result.xml == nullptr)
    {
        result.error = ReadError::notXml;
    }
    else if (rootTag.isNotEmpty() && ! result.xml->getTagName().equalsIgnoreCase (rootTag))
    {
        // Another document (a presets file as scales.xml): taken as an empty one, it would be overwritten.
        result.xml.reset();
        result.error = ReadError::wrongRoot;
    }

    return result;
}

std::unique_ptr<juce::XmlElement> Storage::readXml (const juce::File& file, juce::StringRef rootTag)
{
    return readDocument (file, rootTag).xml;
}

Storage::ReadError Storage::readBytes (const juce::File& file, juce::MemoryBlock& data, juce::int64 maxBytes)
{
    return readRegularFile (file, maxBytes, data);
}

namespace
{
    std::mutex keptAsideMutex;
    std::vector<Storage::KeptAside> keptAside;
} // namespace

std::vector<Storage::KeptAside> Storage::takeKeptAside (const juce::Array<juce::File>& files)
{
    const std::lock_guard<std::mutex> l (keptAsideMutex);
    std::vector<KeptAside> taken;

    for (auto k = keptAside.begin(); k != keptAside.end();)
    {
        if (files.contains (k->file))
        {
            taken.push_back (*k);
            k = keptAside.erase (k);
        }
        else
        {
            ++k;
        }
    }

    return taken;
}

bool Storage::moveAside (const juce::File& file)
{
    // lstat: a dangling link of that name is taken too.
    const auto taken = [] (const juce::File& f) {
        struct stat info;
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0;
    };

    const auto parent = file.getParentDirectory();
    auto target = parent.getChildFile (file.getFileName() + ".bad");

    for (int n = 2; taken (target); ++n)
        target = parent.getChildFile (file.getFileName() + ".bad" + juce::String (n));

    // rename moves a link or a FIFO itself. (File::moveFileTo copies where renaming fails, which
    // opens the file: a FIFO would hold it.)
    if (std::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return false;

    const std::lock_guard<std::mutex> l (keptAsideMutex);
    keptAside.push_back ({ file, target });
    return true;
}
} // namespace zarvel
