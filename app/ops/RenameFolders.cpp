#include "ops/RenameFolders.h"

#include "platform/AppError.h"
#include "platform/FileMove.h"
#include "platform/PathLimit.h"

#include <vector>

namespace {

constexpr char Separator = '/';

// The folder named by the first length bytes of path. Beyond the limit the system refuses a
// path unread, so such a folder neither exists nor can be made, and it is never copied.
bool directoryExists(const QByteArray &path, qsizetype length)
{
    return length <= PathLimit::MaxPathBytes && FileMove::directoryExists(path.first(length));
}

bool createDirectory(const QByteArray &path, qsizetype length)
{
    return length <= PathLimit::MaxPathBytes && FileMove::createDirectory(path.first(length));
}

[[noreturn]] void throwCannotCreate()
{
    throw AppError(QStringLiteral("Unable to create directory"));
}

} // namespace

QByteArray RenameFolders::ExtractFilePath(const QByteArray &path)
{
    return path.left(path.lastIndexOf(Separator) + 1);
}

bool RenameFolders::ForceDirectories(QByteArray dir)
{
    if (dir.isEmpty())
        throwCannotCreate();
    // Every folder on the way up is a beginning of dir, so a level is only its length. The
    // levels within the limit wait, deepest first, for the folder above them; those beyond it
    // would fail, so only that is noted.
    std::vector<qsizetype> waiting;
    bool beyondLimit = false;
    qsizetype length = dir.size();
    bool made = false;
    for (;;) {
        // The root stands for itself, as a drive's root does: without its separator it would be
        // nothing.
        if (dir.at(length - 1) == Separator && length > 1)
            --length;
        if (directoryExists(dir, length)) {
            made = true;
            break;
        }
        const qsizetype parent = dir.lastIndexOf(Separator, length - 1) + 1;
        if (length < 3 || parent == length) {
            made = createDirectory(dir, length);
            break;
        }
        if (parent == 0) // an empty directory part: nothing was made yet
            throwCannotCreate();
        if (length > PathLimit::MaxPathBytes)
            beyondLimit = true;
        else
            waiting.push_back(length);
        length = parent;
    }
    for (auto level = waiting.crbegin(); made && level != waiting.crend(); ++level)
        made = createDirectory(dir, *level);
    return made && !beyondLimit;
}

bool RenameFolders::forceFoldersFor(const QByteArray &newPath)
{
    if (newPath.size() > PathLimit::MaxPathBytes)
        return false;
    return ForceDirectories(ExtractFilePath(newPath));
}
