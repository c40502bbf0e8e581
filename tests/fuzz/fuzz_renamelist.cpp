// The rename list's decoder on any bytes. Lines never hold a line end or a NUL nor more than
// MaxLineBytes bytes, there are never more lines than bytes, and the lines take little more room
// than the file: an 8-bit list gives its own bytes, a UTF-16 list at most three bytes for each
// two (and for an odd last byte). In an 8-bit list the lines are exactly the text up to its NUL
// split at its line ends, each cut to MaxLineBytes.
#include "FuzzCheck.h"

#include "ops/RenameList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> lines = RenameList::decode(bytes);

    FUZZ_CHECK(lines.size() <= bytes.size());
    qsizetype total = 0;
    for (const QByteArray &line : lines) {
        FUZZ_CHECK(!line.contains('\r') && !line.contains('\n') && !line.contains('\0'));
        FUZZ_CHECK(line.size() <= RenameList::MaxLineBytes);
        total += line.size();
    }

    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (utf16) {
        FUZZ_CHECK(total <= (bytes.size() - 2) / 2 * 3 + 3);
        return 0;
    }
    QByteArrayView text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
    if (const qsizetype nul = text.indexOf('\0'); nul >= 0)
        text.truncate(nul);
    // Every line end made one LF: a line end at the very end then leaves an empty last piece.
    QByteArray ends = text.toByteArray().replace("\r\n", "\n").replace('\r', '\n');
    QList<QByteArray> expected = ends.split('\n');
    if (ends.isEmpty() || ends.endsWith('\n'))
        expected.removeLast();
    for (QByteArray &line : expected)
        line.truncate(RenameList::MaxLineBytes);
    FUZZ_CHECK(lines == expected);
    return 0;
}
