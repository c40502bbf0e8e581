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
bool ForceDirectories(QByteArray dir);

} // namespace RenameFolders
