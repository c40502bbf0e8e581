// The folders a rename creates for its new paths.
#pragma once

#include <QByteArray>

namespace RenameFolders {

// The directory part of a path: everything up to and including its last separator; empty
// where it has none.
QByteArray ExtractFilePath(const QByteArray &path);

// Creates the folder dir together with every missing parent, top-down, and says whether dir
// exists as a folder in the end. Throws AppError("Unable to create directory") for an empty
// dir, before creating anything.
//
// One trailing separator is removed first (but the root "/" stays itself); an existing folder
// succeeds at once; a name shorter than 3 characters, or one that still ends in a separator, is
// created directly without going further up; any other's directory part is forced first, and
// the folder made only when that succeeded. So a relative path whose first missing folder name
// has 3 or more characters ends at an empty directory part and throws, creating nothing.
//
// Time and memory follow the length of dir: a folder longer than the system's path limit is
// neither looked up nor made (the system would refuse either), so a longer dir gets the folders
// within its first PathLimit::MaxPathBytes bytes that the rules above make, and false.
bool ForceDirectories(QByteArray dir);

// The folders a move to newPath needs: ForceDirectories of its directory part. A path longer
// than the system's limit gets none, as its move fails whatever stands there (ENAMETOOLONG);
// false then.
bool forceFoldersFor(const QByteArray &newPath);

} // namespace RenameFolders
