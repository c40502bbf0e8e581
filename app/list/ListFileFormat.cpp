#include "list/ListFileFormat.h"

#include "list/AnsiText.h"
#include "list/TdxMemData.h"
#include "platform/AppError.h"

#include <QIODevice>
#include <QList>
#include <QtEndian>

#include <bit>
#include <cstring>
#include <limits>
#include <optional>

namespace {

constexpr char Signature[] = {'V', 'e', 'r'};
constexpr qsizetype SignatureSize = sizeof(Signature);
static_assert(sizeof(ListFileFormat::UnfinishedMark) - 1 == SignatureSize);

// Type codes of the field descriptors that matter here.
enum TypeCode : qint16 {
    TypeString = 1,
    TypeSmallint = 2,
    TypeInteger = 3,
    TypeWord = 4,
    TypeAutoInc = 12,
    TypeBlobFirst = 13,
    TypeMemo = 14,
    TypeBlobLast = 19,
    TypeWideString = 20,
    TypeLargeint = 21,
    TypeGuid = 22,
    TypeWideMemo = 25,
    TypeLongWord = 26,
    TypeShortint = 27,
    TypeByte = 28,
};

enum class Kind { Text, LongData, Fixed };

Kind kindOf(qint16 type)
{
    if (type == TypeString || type == TypeWideString || type == TypeGuid)
        return Kind::Text;
    if ((type >= TypeBlobFirst && type <= TypeBlobLast) || type == TypeWideMemo)
        return Kind::LongData;
    return Kind::Fixed; // every other code, known or not
}

// How values were laid out by the writer of a file, from its format version.
enum class Layout {
    NoSignature, // no flags at all; a text of length 0 or 1 is null
    Unflagged, // 1.0 to below 1.85: flags on fixed values only
    Flagged, // 1.85 and above: flags on text and fixed values
};

Layout layoutFor(double version)
{
    if (version == 0.0)
        return Layout::NoSignature;
    // Below 1.905 the text size in a descriptor counts a terminator; reading does not use it.
    return version < 1.85 ? Layout::Unflagged : Layout::Flagged;
}

enum class Target { None, FileName, Attributes };

struct Descriptor
{
    qint32 size = 0;
    qint16 type = 0;
    Target target = Target::None;
};

// FileName's declared size: the bytes of its longest value, and never less than 1024, the size
// every list file declared while no longer path could be stored, so that a list of such paths
// is written as it always was. Reading does not use it: every text carries its own length.
constexpr qint32 ClassicFileNameSize = 1024;
constexpr qint32 AttributesSize = 4;
constexpr char FileNameName[] = "FileName";
constexpr char AttributesName[] = "Attributes";

Target targetFor(QByteArrayView name)
{
    // RecId is given afresh on every load, so a stored RecId column never feeds it.
    if (name.compare(QByteArrayView(FileNameName), Qt::CaseInsensitive) == 0)
        return Target::FileName;
    if (name.compare(QByteArrayView(AttributesName), Qt::CaseInsensitive) == 0)
        return Target::Attributes;
    return Target::None;
}

// FileName takes 8-bit text only; wide text or binary data would not read back as a path.
bool isEightBitText(qint16 type)
{
    return type == TypeString || type == TypeGuid || type == TypeMemo;
}

// An integer value of a fixed-size field as Attributes keeps it: only integer types, only
// widths that are whole integers, only values that fit a signed 32-bit number.
std::optional<qint32> integerValue(qint16 type, QByteArrayView bytes)
{
    bool isSigned = true;
    switch (type) {
    case TypeSmallint:
    case TypeInteger:
    case TypeAutoInc:
    case TypeLargeint:
    case TypeShortint:
        break;
    case TypeWord:
    case TypeLongWord:
    case TypeByte:
        isSigned = false;
        break;
    default:
        return std::nullopt;
    }
    const qsizetype width = bytes.size();
    if (width != 1 && width != 2 && width != 4 && width != 8)
        return std::nullopt;
    quint64 raw = 0;
    for (qsizetype i = width; i-- > 0;)
        raw = (raw << 8) | quint8(bytes[i]);
    qint64 value;
    if (isSigned && width < 8 && (raw >> (width * 8 - 1)) & 1)
        value = qint64(raw | (~quint64(0) << (width * 8))); // sign-extend
    else if (!isSigned && width == 8 && raw > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    else
        value = qint64(raw);
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

// A read of the device failed.
struct ReadFailure
{ };

// Bounds-checked little-endian reading over a window of the file's bytes; every read either
// succeeds whole or takes nothing. Reading a device, the window holds a piece of the file, and
// a read that runs out of bytes before the end of the file is marked short: the caller moves
// the window on (refill) and reads again from where it began. Reading bytes in memory, the
// window is all of them.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_bytes(bytes)
        , m_atFileEnd(true)
    { }

    Reader(QIODevice &device, qsizetype pieceSize)
        : m_device(&device)
        , m_buffer(qMax<qsizetype>(pieceSize, 1), Qt::Uninitialized)
    { }

    qsizetype pos() const { return m_pos; }
    void seek(qsizetype pos) { m_pos = pos; }
    qsizetype left() const { return m_bytes.size() - m_pos; }
    // Whether the last failed read ran into the end of the window before the end of the file.
    bool ranShort() const { return m_short && !m_atFileEnd; }
    // Whether the last failed read ran into the end of the file.
    bool ranIntoFileEnd() const { return m_short && m_atFileEnd; }
    void clearShort() { m_short = false; }

    // At the end of the file: the window's end, moving the window on first where it can.
    bool atEnd()
    {
        while (left() == 0 && !m_atFileEnd)
            refill(m_pos);
        return left() == 0;
    }

    // Drops the bytes before keepFrom and reads more of the file behind the rest, growing the
    // window when the rest fills half of it, so that a value of any length fits in the end and
    // every byte is read again only a bounded number of times. Positions taken before move by
    // keepFrom. Throws ReadFailure when the device fails.
    void refill(qsizetype keepFrom)
    {
        Q_ASSERT(m_device && !m_atFileEnd);
        // The window always starts at the buffer's start, which growing keeps.
        const qsizetype kept = m_bytes.size() - keepFrom;
        if (kept > m_buffer.size() / 2)
            m_buffer.resize(m_buffer.size() * 2);
        std::memmove(m_buffer.data(), m_buffer.constData() + keepFrom, size_t(kept));
        const qint64 got = m_device->read(m_buffer.data() + kept, m_buffer.size() - kept);
        if (got < 0)
            throw ReadFailure();
        m_atFileEnd = got == 0;
        m_bytes = QByteArrayView(m_buffer.constData(), kept + qsizetype(got));
        m_pos -= keepFrom;
        m_short = false;
    }

    bool take(qint64 count, QByteArrayView &out)
    {
        if (count < 0)
            return false;
        if (count > left()) {
            m_short = true;
            return false;
        }
        out = m_bytes.sliced(m_pos, qsizetype(count));
        m_pos += qsizetype(count);
        return true;
    }

    template<typename T>
    bool number(T &out)
    {
        if (left() < qsizetype(sizeof(T))) {
            m_short = true;
            return false;
        }
        out = qFromLittleEndian<T>(m_bytes.data() + m_pos);
        m_pos += sizeof(T);
        return true;
    }

private:
    QIODevice *m_device = nullptr;
    QByteArray m_buffer;
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_atFileEnd = false;
    bool m_short = false;
};

// One record's values for the table, in the making.
struct RecordValues
{
    QByteArrayView fileName;
    qint32 attributes = 0;
    bool hasFileName = false;
    bool hasAttributes = false;
};

class Decoder
{
public:
    Decoder(Reader &reader, TdxMemData &table)
        : m_reader(reader)
        , m_table(table)
    { }

    ListFileFormat::ReadEnd run()
    {
        using ListFileFormat::ReadEnd;
        if (m_reader.atEnd())
            return ReadEnd::Whole;
        // The header and the descriptors are read from the first byte again, in a larger
        // window, until they are read whole or the file ends.
        for (;;) {
            m_descriptors.clear();
            m_reader.seek(0);
            m_reader.clearShort();
            if (readHeader() && readDescriptors())
                break;
            if (!m_reader.ranShort()) {
                if (m_unfinished)
                    return ReadEnd::Unfinished;
                if (m_reader.ranIntoFileEnd())
                    return ReadEnd::Cut;
                // No field: no row can be read.
                return m_reader.atEnd() ? ReadEnd::Whole : ReadEnd::Damaged;
            }
            m_reader.refill(0);
        }
        const ReadEnd end = readRows();
        return m_unfinished ? ReadEnd::Unfinished : end;
    }

private:
    bool readHeader()
    {
        QByteArrayView signature;
        if (!m_reader.take(SignatureSize, signature))
            return false;
        m_unfinished = signature == QByteArrayView(ListFileFormat::UnfinishedMark, SignatureSize);
        if (signature != QByteArrayView(Signature, SignatureSize) && !m_unfinished) {
            // An old writer without signature: the field count starts the file.
            m_reader.seek(0);
            m_layout = layoutFor(0.0);
            return true;
        }
        double version = 0;
        if (!m_reader.number(version))
            return false;
        if (!(version >= 1.0)) // also NaN
            version = 1.0;
        m_layout = layoutFor(version);
        return true;
    }

    bool readDescriptors()
    {
        qint32 count = 0;
        if (!m_reader.number(count))
            return false;
        // Nothing is reserved from count: each descriptor takes at least 8 bytes of the file,
        // so a huge count ends at the end of the file.
        // Without signature a fixed field of size 0 takes no bytes of a record and only clears
        // its target. Only the first such field for each target after a field that takes bytes
        // is kept, so that reading a record costs no more than the bytes it takes (thousands of
        // them would otherwise be walked again for every one-byte record).
        bool clearsFileName = false;
        bool clearsAttributes = false;
        for (qint32 i = 0; i < count; ++i) {
            Descriptor descriptor;
            qint16 nameLength = 0;
            if (!m_reader.number(descriptor.size) || !m_reader.number(descriptor.type)
                || !m_reader.number(nameLength))
                return false;
            if (nameLength > 255 || nameLength < 0)
                throw AppError(QStringLiteral("The data is incorrect"));
            QByteArrayView name;
            if (!m_reader.take(nameLength, name))
                return false;
            const qsizetype nul = name.indexOf('\0');
            if (nul >= 0)
                name.truncate(nul);
            descriptor.target = targetFor(name);
            if (m_layout == Layout::NoSignature && kindOf(descriptor.type) == Kind::Fixed
                && descriptor.size == 0) {
                bool &cleared =
                        descriptor.target == Target::FileName ? clearsFileName : clearsAttributes;
                if (descriptor.target == Target::None || cleared)
                    continue;
                cleared = true;
            } else {
                clearsFileName = clearsAttributes = false;
            }
            m_descriptors.append(descriptor);
        }
        return !m_descriptors.isEmpty();
    }

    ListFileFormat::ReadEnd readRows()
    {
        using ListFileFormat::ReadEnd;
        while (!m_reader.atEnd()) {
            const qsizetype start = m_reader.pos();
            RecordValues values;
            bool read = true;
            m_reader.clearShort();
            for (const Descriptor &descriptor : std::as_const(m_descriptors)) {
                if (!readValue(descriptor, values)) {
                    read = false;
                    break;
                }
            }
            if (!read) {
                // Cut by the end of the window: read the record again behind more of the file.
                if (m_reader.ranShort()) {
                    m_reader.seek(start);
                    m_reader.refill(start);
                    continue;
                }
                // Cut or unreadable: this record and everything after it is left out.
                return m_reader.ranIntoFileEnd() ? ReadEnd::Cut : ReadEnd::Damaged;
            }
            // Fields of size 0 without flags take no bytes; such records would never end.
            if (m_reader.pos() == start)
                return ReadEnd::Damaged;
            ListRow *row = m_table.appendLoaded();
            if (values.hasFileName) {
                // A text longer than any path is left out rather than cut: cut, it would name
                // another file or folder, and Rename would move that one.
                if (const std::optional<QByteArrayView> text = AnsiText::fromFile(values.fileName))
                    m_table.setStoredName(row, *text);
            }
            if (values.hasAttributes) {
                row->attributes = values.attributes;
                row->hasAttributes = true;
            }
        }
        return ReadEnd::Whole;
    }

    // Reads one value by its kind and the file's layout. False when the record cannot be
    // read to its end: the end of the file, a negative length or size.
    bool readValue(const Descriptor &descriptor, RecordValues &values)
    {
        bool present = false;
        QByteArrayView bytes;
        switch (kindOf(descriptor.type)) {
        case Kind::Text:
            if (m_layout == Layout::Flagged) {
                quint8 flag = 0;
                if (!m_reader.number(flag))
                    return false;
                if (flag == 1) {
                    if (!readCounted(bytes))
                        return false;
                    present = true;
                }
            } else {
                if (!readCounted(bytes))
                    return false;
                present = bytes.size() > 1; // 0 or 1 byte (the terminator alone): no value
            }
            break;
        case Kind::LongData:
            if (!readCounted(bytes))
                return false;
            present = !bytes.isEmpty();
            break;
        case Kind::Fixed:
            present = true;
            if (m_layout != Layout::NoSignature) {
                quint8 flag = 0;
                if (!m_reader.number(flag))
                    return false;
                present = flag == 1;
            }
            if (!m_reader.take(descriptor.size, bytes)) // a negative size fails here too
                return false;
            break;
        }

        switch (descriptor.target) {
        case Target::None:
            break;
        case Target::FileName:
            values.hasFileName = present && isEightBitText(descriptor.type);
            values.fileName = bytes;
            break;
        case Target::Attributes: {
            const std::optional<qint32> value = present && kindOf(descriptor.type) == Kind::Fixed
                    ? integerValue(descriptor.type, bytes)
                    : std::nullopt;
            values.hasAttributes = value.has_value();
            values.attributes = value.value_or(0);
            break;
        }
        }
        return true;
    }

    // A signed 32-bit length and that many bytes. A length beyond the file's end means the
    // record is cut; a negative one cannot be read past.
    bool readCounted(QByteArrayView &bytes)
    {
        qint32 length = 0;
        return m_reader.number(length) && m_reader.take(length, bytes);
    }

    Reader &m_reader;
    TdxMemData &m_table;
    Layout m_layout = Layout::NoSignature;
    bool m_unfinished = false; // the file begins with UnfinishedMark
    QList<Descriptor> m_descriptors;
};

char *put(char *p, const void *data, qsizetype size)
{
    std::memcpy(p, data, size_t(size));
    return p + size;
}

template<typename T>
char *putNumber(char *p, T value)
{
    qToLittleEndian<T>(value, p);
    return p + sizeof(T);
}

char *putDescriptor(char *p, qint32 size, qint16 type, QByteArrayView name)
{
    p = putNumber<qint32>(p, size);
    p = putNumber<qint16>(p, type);
    p = putNumber<qint16>(p, qint16(name.size() + 1));
    p = put(p, name.data(), name.size());
    *p++ = '\0';
    return p;
}

constexpr qsizetype HeaderAndDescriptorsSize =
        SignatureSize + 8 + 4 + (8 + sizeof(FileNameName)) + (8 + sizeof(AttributesName));
static_assert(HeaderAndDescriptorsSize == 51);

qsizetype storedLength(const ListRow *row)
{
    const void *nul = std::memchr(row->fileName.constData(), 0, size_t(row->fileName.size()));
    return nul ? static_cast<const char *>(nul) - row->fileName.constData() : row->fileName.size();
}

} // namespace

namespace {

// Encodes the table piece by piece into a buffer of about chunkSize bytes, handing each full
// piece to flush: a list of any length is written without holding its whole file in memory.
template<typename Flush>
void encodeInPieces(const TdxMemData &table, qsizetype chunkSize, Flush flush)
{
    qint32 fileNameSize = ClassicFileNameSize;
    table.rows().forEach([&fileNameSize](const ListRow *row) {
        if (row->hasFileName)
            fileNameSize = qMax(fileNameSize, qint32(storedLength(row)));
    });
    const qsizetype largestRecord = 1 + 4 + fileNameSize + 1 + AttributesSize;
    QByteArray buffer(qMax(chunkSize, HeaderAndDescriptorsSize + largestRecord), Qt::Uninitialized);
    char *const begin = buffer.data();
    char *const end = begin + buffer.size();
    char *p = begin;
    p = put(p, Signature, SignatureSize);
    p = putNumber<quint64>(p, std::bit_cast<quint64>(ListFileFormat::WrittenVersion));
    p = putNumber<qint32>(p, 2);
    p = putDescriptor(p, fileNameSize, TypeString, FileNameName);
    p = putDescriptor(p, AttributesSize, TypeInteger, AttributesName);

    table.rows().forEach([&](const ListRow *row) {
        if (end - p < largestRecord) {
            flush(QByteArrayView(begin, p - begin));
            p = begin;
        }
        if (row->hasFileName) {
            const qsizetype length = storedLength(row);
            *p++ = 1;
            p = putNumber<qint32>(p, qint32(length));
            p = put(p, row->fileName.constData(), length);
        } else {
            *p++ = 0;
        }
        *p++ = row->hasAttributes ? 1 : 0;
        p = putNumber<qint32>(p, row->hasAttributes ? row->attributes : 0);
    });
    flush(QByteArrayView(begin, p - begin));
}

// Large enough that the writes cost nothing beside the bytes, small enough to cost nothing in
// memory beside the list.
constexpr qsizetype WritePiece = 128 * 1024;

} // namespace

QByteArray ListFileFormat::encode(const TdxMemData &table)
{
    // Sized exactly first: one allocation for any number of rows.
    qsizetype total = HeaderAndDescriptorsSize;
    table.rows().forEach([&total](const ListRow *row) {
        total += 1 + (row->hasFileName ? 4 + storedLength(row) : 0) + 1 + AttributesSize;
    });
    QByteArray content;
    content.reserve(total);
    encodeInPieces(table, WritePiece, [&content](QByteArrayView piece) { content.append(piece); });
    Q_ASSERT(content.size() == total);
    return content;
}

void ListFileFormat::writeTable(QIODevice &device, const TdxMemData &table)
{
    encodeInPieces(table, WritePiece, [&device](QByteArrayView piece) { write(device, piece); });
}

ListFileFormat::ReadEnd ListFileFormat::decode(QByteArrayView bytes, TdxMemData &table)
{
    Reader reader(bytes);
    table.beginLoad();
    ReadEnd end;
    try {
        end = Decoder(reader, table).run();
    } catch (...) {
        // The views were told a reset is coming; they must get it, with whatever was read.
        table.endLoad();
        throw;
    }
    table.endLoad();
    return end;
}

void ListFileFormat::write(QIODevice &device, QByteArrayView content)
{
    qsizetype done = 0;
    while (done < content.size()) {
        const qint64 written = device.write(content.data() + done, content.size() - done);
        if (written <= 0)
            throw AppError(QStringLiteral("Stream write error"));
        done += qsizetype(written);
    }
}

ListFileFormat::ReadEnd ListFileFormat::read(QIODevice &device, TdxMemData &table,
                                             qsizetype pieceSize)
{
    Reader reader(device, pieceSize);
    // The first piece before the table is touched: a file whose reads fail from the start
    // changes nothing.
    try {
        reader.refill(0);
    } catch (const ReadFailure &) {
        throw AppError(QStringLiteral("Stream read error"));
    }
    table.beginLoad();
    ReadEnd end;
    try {
        end = Decoder(reader, table).run();
    } catch (const ReadFailure &) {
        table.abandonLoad();
        throw AppError(QStringLiteral("Stream read error"));
    } catch (...) {
        table.endLoad();
        throw;
    }
    table.endLoad();
    return end;
}

QString ListFileFormat::unfinishedText(int recoveredRows)
{
    const QString first =
            QStringLiteral("The list was not completely saved when the program last ended. ");
    if (recoveredRows == 0)
        return first + QStringLiteral("No row could be recovered.");
    if (recoveredRows == 1)
        return first + QStringLiteral("1 row was recovered; it is saved with the next drop.");
    return first + QString::number(recoveredRows)
            + QStringLiteral(" rows were recovered; they are saved with the next drop.");
}
