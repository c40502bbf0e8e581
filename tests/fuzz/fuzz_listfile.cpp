// The list file's reader on any bytes: ListFileFormat::decode may refuse data only with
// AppError("The data is incorrect"); whatever it reads must fit in the file (every record takes
// at least one byte of it) and must come back unchanged through the writer and the reader.
#include "FuzzCheck.h"

#include "list/AnsiText.h"
#include "list/ListFileFormat.h"
#include "list/TdxMemData.h"
#include "platform/AppError.h"

#include <QHashFunctions>

#include <cstddef>
#include <cstdint>

namespace {

bool sameValues(const ListRow *a, const ListRow *b)
{
    return a->hasFileName == b->hasFileName && a->fileName == b->fileName
            && a->hasAttributes == b->hasAttributes && a->attributes == b->attributes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TdxMemData table;
    try {
        ListFileFormat::decode(bytes, table);
    } catch (const AppError &error) {
        FUZZ_CHECK(error.message() == QStringLiteral("The data is incorrect"));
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
