// The list file's reader on any bytes: ListFileFormat::decode may refuse data only with
// AppError("The data is incorrect"); whatever it reads must fit in the file (every record takes
// at least one byte of it), must be what the reader of a device reads in pieces of any size,
// and must come back unchanged through the writer and the reader.
#include "FuzzCheck.h"

#include "list/AnsiText.h"
#include "list/ListFileFormat.h"
#include "list/TdxMemData.h"
#include "platform/AppError.h"

#include <QBuffer>
#include <QHashFunctions>

#include <cstddef>
#include <cstdint>

namespace {

bool sameValues(const ListRow *a, const ListRow *b)
{
    return a->hasFileName == b->hasFileName && a->fileName == b->fileName
            && a->hasAttributes == b->hasAttributes && a->attributes == b->attributes;
}

// The table the device reader makes of the bytes in pieces of the given size, and its error.
QString readInPieces(QByteArrayView bytes, qsizetype pieceSize, TdxMemData &table)
{
    QBuffer device;
    device.setData(bytes.toByteArray());
    device.open(QIODevice::ReadOnly);
    try {
        ListFileFormat::read(device, table, pieceSize);
    } catch (const AppError &error) {
        return error.message();
    }
    return QString();
}

bool sameTables(const TdxMemData &a, const TdxMemData &b)
{
    if (a.recordCount() != b.recordCount() || a.active() != b.active())
        return false;
    for (int i = 0; i < a.recordCount(); ++i) {
        if (a.rowAt(i)->recId != b.rowAt(i)->recId || !sameValues(a.rowAt(i), b.rowAt(i)))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TdxMemData table;
    QString error;
    try {
        ListFileFormat::decode(bytes, table);
    } catch (const AppError &e) {
        error = e.message();
    }

    // The piece size from the last byte: from a byte at a time to more than any input.
    const qsizetype pieceSize = size == 0 ? 1 : qsizetype(1) << (data[size - 1] % 16);
    TdxMemData pieces;
    FUZZ_CHECK(readInPieces(bytes, pieceSize, pieces) == error);
    FUZZ_CHECK(sameTables(pieces, table));

    if (!error.isEmpty()) {
        FUZZ_CHECK(error == QStringLiteral("The data is incorrect"));
        FUZZ_CHECK(table.active() && table.isEmpty());
        return 0;
    }

    FUZZ_CHECK(table.active());
    FUZZ_CHECK(qsizetype(table.recordCount()) <= bytes.size());
    FUZZ_CHECK(table.currentIndex() == (table.isEmpty() ? -1 : 0));
    for (int i = 0; i < table.recordCount(); ++i) {
        const ListRow *row = table.rowAt(i);
        FUZZ_CHECK(row->recId == i + 1);
        FUZZ_CHECK(row->fileName.size() <= AnsiText::MaxStoredBytes);
        FUZZ_CHECK(!row->fileName.contains('\0'));
    }

    // What was read is written in the current layout and read back the same. The writer takes a
    // buffer of a megabyte at every call, which would slow fuzzing fourfold; a quarter of the
    // inputs, chosen by their bytes (so that a failing one fails again), go through it.
    if (qHash(bytes) % 4 != 0)
        return 0;
    const QByteArray written = ListFileFormat::encode(table);
    TdxMemData reread;
    ListFileFormat::decode(written, reread);
    FUZZ_CHECK(reread.recordCount() == table.recordCount());
    for (int i = 0; i < table.recordCount(); ++i)
        FUZZ_CHECK(sameValues(table.rowAt(i), reread.rowAt(i)));
    return 0;
}
