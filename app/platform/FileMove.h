// Moving a file or folder to a new path without ever replacing what is there, and the folder
// calls the move needs: the program's MoveFileW, DirectoryExists and CreateDir. Paths are the
// system's bytes. Failures are reported as error numbers (errno); 0 is success.
#pragma once

#include <QByteArray>

namespace FileMove {

enum class Method {
    // renameat2(RENAME_NOREPLACE), falling back to Emulated where the file system lacks it.
    Best,
    // Without the flag: a file gets a second name with link() and loses the first with unlink();
    // a folder is renamed onto an empty folder made for it with mkdir(), which fails where
    // anything exists. For tests of the fallback on any file system.
    Emulated,
};

// Moves from to to; fails with EEXIST where to exists, as anything: a file, a folder (even an
// empty one), a link (even a dangling one). A link is moved as a link. Across file systems
// (EXDEV) a file or link is copied to a new entry at to, created exclusively, a file's mode, times
// and (where the process may) owner kept and its data synced, and from is removed only after the
// copy is complete; a copy that fails is removed again. A folder, and a device, FIFO or socket,
// does not move across file systems (EXDEV).
int moveWithoutReplacing(const QByteArray &from, const QByteArray &to,
                         Method method = Method::Best);

// Whether path names a folder (links followed).
bool directoryExists(const QByteArray &path);
// Creates one folder (mode 0777 less the umask); false when it cannot.
bool createDirectory(const QByteArray &path);

} // namespace FileMove
