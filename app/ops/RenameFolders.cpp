#include "ops/RenameFolders.h"

#include "platform/AppError.h"
#include "platform/FileMove.h"

namespace {
constexpr char Separator = '/';
}

QByteArray RenameFolders::ExtractFilePath(const QByteArray &path)
{
    return path.left(path.lastIndexOf(Separator) + 1);
}

bool RenameFolders::ForceDirectories(QByteArray dir)
{
    if (dir.isEmpty())
        throw AppError(QStringLiteral("Unable to create directory"));
    // The root stands for itself, as a drive's root does: without its separator it would be
    // nothing.
    if (dir.endsWith(Separator) && dir.size() > 1)
        dir.chop(1);
    if (FileMove::directoryExists(dir))
        return true;
    const QByteArray parent = ExtractFilePath(dir);
    if (dir.size() < 3 || parent == dir)
        return FileMove::createDirectory(dir);
    return ForceDirectories(parent) && FileMove::createDirectory(dir);
}
