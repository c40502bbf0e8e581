// Temporary files beside the files they become, shared by the safe save and the move across file
// systems: each is created exclusively under a name with random letters and locked (flock) on a
// descriptor of its own for as long as it exists, so that a file of this pattern found unlocked
// was left by a process that died, and can be removed.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

#include <sys/types.h>

namespace TemporaryFiles {

// The number of random letters in a name (A-Z, a-z, 0-9).
constexpr int RandomLength = 6;

QByteArray randomLetters();
// Whether text is RandomLength random letters.
bool areRandomLetters(QByteArrayView text);

// A file made by createLocked: fd is open for writing, lockFd holds the lock; name is the name
// it was made under, relative to the folder's descriptor. fd < 0 on failure, error saying why.
struct Locked
{
    int fd = -1;
    int lockFd = -1;
    QByteArray name;
    int error = 0;
};

// Creates a new file (O_EXCL, write-only) under the name makeName() gives, at folder (a folder's
// descriptor, or AT_FDCWD for a name that is a path), with the mode (the umask applied), and
// locks it. Another name is tried where one is taken, up to 100. If another process's clean-up
// took the new file before it was locked, another one is made.
Locked createLocked(int folder, const std::function<QByteArray()> &makeName, mode_t mode);

// Removes the files of the folder (a descriptor open for reading) whose names isOurs accepts,
// where they are regular files of this user and no process holds their lock. With anyOwner, a
// file of any user (for root, whose temporary files take the owner of the file they copy).
void removeUnlocked(int folder, const std::function<bool(const QByteArray &)> &isOurs,
                    bool anyOwner = false);

} // namespace TemporaryFiles
