// Moving a file or folder to a new path without ever replacing what is there, and the folder
// calls the move needs: the program's MoveFileW, DirectoryExists and CreateDir. Paths are the
// system's bytes. Failures are reported as error numbers (errno); 0 is success.
#pragma once

#include <QByteArray>
#include <QPair>
#include <QSet>

#include <functional>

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
// empty one), a link (even a dangling one). A link is moved as a link. A folder, and a device,
// FIFO or socket, does not move across file systems (EXDEV).
//
// Across file systems (EXDEV) a file is copied into to's folder under a temporary name of its
// own (TemporaryPrefix and six random letters: ".tamberlink-move-Ab3xY9"), created exclusively,
// owner-only and locked while it exists; its mode, times and (where the process may) owner are
// kept and its data synced. Only the complete copy gets the name to, without replacing anything
// (EEXIST removes the copy, to stays as it was), the folder is synced, and only then is from
// removed. A kill at any moment leaves from whole with nothing or the complete copy at to, or
// (after the removal) the copy alone; a temporary file may stay beside to, which the next move
// from another file system into that folder removes (where no running move holds its lock). A link
// is made again as a link; its text is written whole by symlink(), so it goes straight to to, and
// from is removed once the folder is synced. Where from cannot be removed, the copy is, so the file
// stays only where it was.
//
// swept, where given, holds the folders that an earlier move of the same run has swept of those
// leftovers already: each folder is swept once per run, so that a run of many moves into one
// folder does not list it again for every file.
//
// copied, where given, is called in a move across file systems once the copy is complete under
// its temporary name, with that path, before the copy is put in place; an error number it
// returns fails the move. Tests use it to make something appear at to just then, or the copy
// fail.
using CopiedHook = std::function<int(const QByteArray &temporaryPath)>;
class SweptFolders
{
public:
    // True the first time it is asked about the open folder (by its device and inode).
    bool firstVisit(int folderFd);

private:
    QSet<QPair<quint64, quint64>> m_folders;
};
int moveWithoutReplacing(const QByteArray &from, const QByteArray &to, Method method = Method::Best,
                         const CopiedHook &copied = {}, SweptFolders *swept = nullptr);

// The start of the names of the temporary files of moves across file systems.
inline constexpr char TemporaryPrefix[] = ".tamberlink-move-";
// Whether a name is one of those temporary files' names.
bool isTemporaryName(const QByteArray &name);

// Whether path names a folder (links followed).
bool directoryExists(const QByteArray &path);
// Creates one folder (mode 0777 less the umask); false when it cannot.
bool createDirectory(const QByteArray &path);

} // namespace FileMove
