// Moves that never replace anything, with renameat2 and with the fallback used where a file
// system lacks its flag, within one file system and across two (a tmpfs mounted for the test):
// across, the copy's temporary file, what a failure leaves and the leftovers of killed moves.
#include "platform/FileMove.h"

#include "SmallFileSystem.h"
#include "TestFiles.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using FileMove::Method;

Q_DECLARE_METATYPE(FileMove::Method)

using namespace TestFiles;

namespace {

// Converts a QString path to the local 8-bit bytes that the POSIX calls and FileMove take, so
// every helper and every call into FileMove names a file the same way.
QByteArray bytes(const QString &path)
{
    return QFile::encodeName(path);
}

// Sets the mode with chmod after writing, so the umask cannot change it; a failed check returns
// from this helper only, and QTest still records the failure against the running test.
void makeFile(const QString &path, const QByteArray &content, mode_t mode = 0644)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
    file.close();
    QCOMPARE(::chmod(bytes(path).constData(), mode), 0);
}

// The text a link holds, unresolved.
QString linkText(const QString &path)
{
    // readlink writes no terminating NUL, so only the returned length bounds the text; any
    // failure, such as a path that is not a link, gives an empty string.
    char text[4096];
    const ssize_t length = ::readlink(bytes(path).constData(), text, sizeof text);
    return length < 0 ? QString() : QString::fromUtf8(text, length);
}

// What stands at a path: "file:<content>", "folder:<names>", "link:<target>" or "nothing".
QString whatIsAt(const QString &path)
{
    // The link test must come first: isDir and exists follow links, so a link to a folder would
    // read as a folder and a dangling link as nothing.
    const QFileInfo info(path);
    if (info.isSymLink())
        return u"link:"_s + linkText(path);
    // Names are joined with commas in QDir's default order by name; a folder holding only inner
    // gives "folder:inner", as acrossFileSystems expects.
    if (info.isDir())
        return u"folder:"_s
                + QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u',');
    if (info.exists())
        return u"file:"_s + QString::fromUtf8(contentOf(path));
    return u"nothing"_s;
}

// Whether some process holds the lock of the file.
bool isLocked(const QString &path)
{
    // A second open gives a separate open file description, and flock locks on different
    // descriptions conflict even within one process, so this also sees a lock the move itself
    // holds, as temporaryIsLockedWhileItExists needs; a missing file gives false.
    const int fd = ::open(bytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A non-blocking exclusive attempt: only EWOULDBLOCK counts as locked, any other failure as
    // not locked; if the attempt succeeds, the close releases the lock it just took.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

// Adds one row per method for the case, named "renameat2, <name>" or "emulated, <name>", with the
// method as the first column; rest, if given, appends the remaining columns in the order the data
// function declared them.
void addMethodRows(const char *name, const std::function<void(QTestData &)> &rest = {})
{
    for (const Method method : {Method::Best, Method::Emulated}) {
        QTestData &row =
                QTest::addRow("%s, %s", method == Method::Best ? "renameat2" : "emulated", name)
                << method;
        if (rest)
            rest(row);
    }
}

} // namespace

class TestFileMove : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void movesAndRefusals_data();
    void movesAndRefusals();
    void acrossFileSystems_data();
    void acrossFileSystems();
    void copyThatFailsLeavesTheOriginal();
    void acrossLeavesNoTemporary_data();
    void acrossLeavesNoTemporary();
    void targetThatAppearsWhileCopyingStays_data();
    void targetThatAppearsWhileCopyingStays();
    void failedCopyLeavesNoTemporary_data();
    void failedCopyLeavesNoTemporary();
    void temporaryIsLockedWhileItExists();
    void leftoversOfKilledMovesRemoved();
    void leftoversSweptOncePerRun();
    void originalThatCannotBeRemovedStaysTheOnlyOne_data();
    void originalThatCannotBeRemovedStaysTheOnlyOne();
    void folderCalls();
};

void TestFileMove::movesAndRefusals_data()
{
    QTest::addColumn<Method>("method");
    QTest::addColumn<QString>("source"); // "file", "folder", "link", "missing"
    QTest::addColumn<QString>("target"); // what stands at the new path before the move
    QTest::addColumn<int>("error");
    // One refusal or success case: what to build at each path and the errno the move must return,
    // 0 for success.
    struct Case
    {
        const char *name;
        const char *source;
        const char *target;
        int error;
    };
    const Case cases[] = {
            {"file to a free path", "file", "nothing", 0},
            {"folder to a free path", "folder", "nothing", 0},
            {"link moved as a link", "link", "nothing", 0},
            {"file onto a file", "file", "file", EEXIST},
            {"file onto an empty folder", "file", "empty folder", EEXIST},
            {"file onto a dangling link", "file", "dangling link", EEXIST},
            {"folder onto an empty folder", "folder", "empty folder", EEXIST},
            {"folder onto a file", "folder", "file", EEXIST},
            {"missing source", "missing", "nothing", ENOENT},
            {"missing folder of the target", "file", "no folder", ENOENT},
            {"onto itself", "file", "itself", EEXIST},
            {"folder into itself", "folder", "inside itself", EINVAL},
    };
    // Twelve cases for each of the two methods give 24 rows, such as "emulated, file onto a file".
    for (const Method method : {Method::Best, Method::Emulated}) {
        for (const Case &c : cases) {
            QTest::addRow("%s, %s", method == Method::Best ? "renameat2" : "emulated", c.name)
                    << method << QString::fromLatin1(c.source) << QString::fromLatin1(c.target)
                    << c.error;
        }
    }
}

// Builds both paths in a fresh folder, records what stands at each, moves, then checks that either
// everything moved or nothing changed, and that no extra entry appeared.
void TestFileMove::movesAndRefusals()
{
    QFETCH(Method, method);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(int, error);
    QTemporaryDir dir;
    QString from = dir.filePath(u"from"_s);
    QString to = dir.filePath(u"to"_s);
    // A "missing" source builds nothing, so the old path is absent and the move must report
    // ENOENT.
    if (source == "file"_L1) {
        makeFile(from, "moved");
    } else if (source == "folder"_L1) {
        QVERIFY(QDir().mkdir(from));
        makeFile(from + u"/inner"_s, "inner");
    } else if (source == "link"_L1) {
        // The link's text names nothing that exists, so a move that resolved the link instead of
        // moving it would fail or change what is recorded.
        QCOMPARE(::symlink("somewhere/else", bytes(from).constData()), 0);
    }
    // For "no folder", "itself" and "inside itself" the new path is changed instead of created:
    // "itself" makes both paths one, so a file moved onto its own name must still fail with
    // EEXIST.
    if (target == "file"_L1)
        makeFile(to, "kept");
    else if (target == "empty folder"_L1)
        QVERIFY(QDir().mkdir(to));
    else if (target == "dangling link"_L1)
        QCOMPARE(::symlink("nowhere", bytes(to).constData()), 0);
    else if (target == "no folder"_L1)
        to = dir.filePath(u"missing/to"_s);
    else if (target == "itself"_L1)
        to = from;
    else if (target == "inside itself"_L1)
        to = from + u"/sub"_s;
    // Recorded after setup and before the move, so the checks below compare against the exact
    // state the move saw.
    const QString fromBefore = whatIsAt(from);
    const QString toBefore = whatIsAt(to);

    QCOMPARE(FileMove::moveWithoutReplacing(bytes(from), bytes(to), method), error);

    // On success the new path must show exactly what the old one showed, for example "file:moved"
    // or "folder:inner".
    if (error == 0) {
        QCOMPARE(whatIsAt(to), fromBefore);
        QCOMPARE(whatIsAt(from), u"nothing"_s);
    } else {
        QCOMPARE(whatIsAt(to), toBefore);
        QCOMPARE(whatIsAt(from), fromBefore);
    }
    // Nothing else was left behind: no placeholder, no second name.
    QStringList expected {u"from"_s, u"to"_s};
    // Both names stay by default; only "to" after success; only "from" when the plain "to" entry
    // is absent, as in "no folder", "itself" and "inside itself", where the new path is not that
    // entry.
    if (error == 0)
        expected = {u"to"_s};
    else if (whatIsAt(dir.filePath(u"to"_s)) == u"nothing"_s)
        expected = {u"from"_s};
    // For a missing source "from" never existed, so the ENOENT row expects an empty folder.
    if (source == "missing"_L1)
        expected.removeAll(u"from"_s);
    // QDir::System is needed for a dangling link at "to" to be listed at all, so the "dangling
    // link" rows still see the target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             expected);
}

void TestFileMove::acrossFileSystems_data()
{
    QTest::addColumn<Method>("method");
    QTest::newRow("renameat2") << Method::Best;
    QTest::newRow("emulated") << Method::Emulated;
}

// The new paths lie on a separately mounted 1 MB file system, so a plain rename cannot succeed and
// the move has to copy; the test is skipped when no such mount can be made.
void TestFileMove::acrossFileSystems()
{
    QFETCH(Method, method);
    SmallFileSystem other(1024 * 1024);
    if (!other.isMounted())
        QSKIP(qPrintable(other.why()));
    QTemporaryDir dir;

    // A file: copied with its content, mode and times, then the original removed.
    const QString file = dir.filePath(u"file"_s);
    makeFile(file, "content", 0640);
    // utimensat takes access time first, modification time second; only the modification time is
    // compared, nanoseconds included, so the copy must keep full precision.
    const struct timespec times[2] = {{1000000000, 123456789}, {1200000000, 987654321}};
    QCOMPARE(::utimensat(AT_FDCWD, bytes(file).constData(), times, 0), 0);
    const QString fileTo = other.filePath(u"file"_s);
    QCOMPARE(FileMove::moveWithoutReplacing(bytes(file), bytes(fileTo), method), 0);
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(contentOf(fileTo), QByteArray("content"));
    struct stat status;
    QCOMPARE(::stat(bytes(fileTo).constData(), &status), 0);
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits,
    // so 0640 is compared exactly.
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
    QCOMPARE(status.st_mtim.tv_sec, times[1].tv_sec);
    QCOMPARE(status.st_mtim.tv_nsec, times[1].tv_nsec);

    // A link: made again as a link to the same target.
    const QString link = dir.filePath(u"link"_s);
    QCOMPARE(::symlink("../somewhere", bytes(link).constData()), 0);
    QCOMPARE(FileMove::moveWithoutReplacing(bytes(link), bytes(other.filePath(u"link"_s)), method),
             0);
    // The link's own absence is checked with isSymLink, because its target never existed and
    // exists would be false either way.
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(linkText(other.filePath(u"link"_s)), u"../somewhere"_s);

    // A file whose target exists: neither side touched.
    makeFile(file, "second");
    // The new path already holds the first file's copy, so a move that copies first must still
    // refuse before anything lands there.
    QCOMPARE(FileMove::moveWithoutReplacing(bytes(file), bytes(fileTo), method), EEXIST);
    QCOMPARE(contentOf(file), QByteArray("second"));
    QCOMPARE(contentOf(fileTo), QByteArray("content"));

    // A folder does not move across file systems.
    const QString folder = dir.filePath(u"folder"_s);
    QVERIFY(QDir().mkdir(folder));
    makeFile(folder + u"/inner"_s, "inner");
    // A folder is not copied: the move returns EXDEV and both sides stay as they were.
    QCOMPARE(FileMove::moveWithoutReplacing(bytes(folder), bytes(other.filePath(u"folder"_s)),
                                            method),
             EXDEV);
    QCOMPARE(whatIsAt(folder), u"folder:inner"_s);
    QCOMPARE(whatIsAt(other.filePath(u"folder"_s)), u"nothing"_s);
}

// A 256 KB file cannot fit into a 64 KB file system, so the copy runs out of room; the call omits
// the method, and afterwards the original is whole and the small file system holds no partial copy
// or temporary.
void TestFileMove::copyThatFailsLeavesTheOriginal()
{
    SmallFileSystem small(64 * 1024);
    if (!small.isMounted())
        QSKIP(qPrintable(small.why()));
    QTemporaryDir dir;
    const QString file = dir.filePath(u"large"_s);
    const QByteArray content(256 * 1024, 'x');
    makeFile(file, content);
    QCOMPARE(FileMove::moveWithoutReplacing(bytes(file), bytes(small.filePath(u"large"_s))),
             ENOSPC);
    QCOMPARE(contentOf(file), content);
    QCOMPARE(QDir(small.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestFileMove::acrossLeavesNoTemporary_data()
{
    QTest::addColumn<Method>("method");
    QTest::addColumn<QString>("source"); // "file" or "link"
    QTest::addColumn<int>("size");
    // Several pieces of the copy's buffer, and a last piece that is not full.
    addMethodRows("file of 3 MB", [](QTestData &row) { row << u"file"_s << 3 * 1024 * 1024 + 17; });
    addMethodRows("empty file", [](QTestData &row) { row << u"file"_s << 0; });
    addMethodRows("link", [](QTestData &row) { row << u"link"_s << 0; });
}

void TestFileMove::acrossLeavesNoTemporary()
{
    QFETCH(Method, method);
    QFETCH(QString, source);
    QFETCH(int, size);
    SmallFileSystem other(8 * 1024 * 1024);
    if (!other.isMounted())
        QSKIP(qPrintable(other.why()));
    QTemporaryDir dir;
    const QString from = dir.filePath(u"from"_s);
    // The i / 4096 term shifts the pattern each 4096 bytes: byte 0 is 0 but byte 4096 is 1, since
    // 4096 × 7 is a multiple of 256; without it, every 4096-byte block would be identical and a
    // block written at the wrong offset would go unseen.
    QByteArray content(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        content[i] = char(i * 7 + i / 4096);
    if (source == "file"_L1)
        makeFile(from, content, 0600);
    else
        QCOMPARE(::symlink("../somewhere", bytes(from).constData()), 0);
    const QString before = whatIsAt(from);

    // The new path is on the other mount, so this takes the copy path for files and remakes the
    // link for links.
    QCOMPARE(FileMove::moveWithoutReplacing(bytes(from), bytes(other.filePath(u"to"_s)), method),
             0);

    QCOMPARE(whatIsAt(other.filePath(u"to"_s)), before);
    // Only the new name may remain on the other mount, with no temporary, and the original's
    // folder must be empty.
    QCOMPARE(entriesOf(other.path()), QStringList {u"to"_s});
    QCOMPARE(entriesOf(dir.path()), QStringList());
}

void TestFileMove::targetThatAppearsWhileCopyingStays_data()
{
    QTest::addColumn<Method>("method");
    QTest::addColumn<QString>("appears"); // what another program puts at the new path
    // Three kinds of entry for each method give six rows; the lambda keeps the string literal's
    // pointer, which lives for the whole program.
    for (const char *appears : {"file", "empty folder", "dangling link"})
        addMethodRows(appears, [appears](QTestData &row) { row << QString::fromLatin1(appears); });
}

void TestFileMove::targetThatAppearsWhileCopyingStays()
{
    QFETCH(Method, method);
    QFETCH(QString, appears);
    SmallFileSystem other(1024 * 1024);
    if (!other.isMounted())
        QSKIP(qPrintable(other.why()));
    QTemporaryDir dir;
    const QString from = dir.filePath(u"from"_s);
    makeFile(from, "moved");
    const QString to = other.filePath(u"to"_s);
    QString appeared;
    // Runs as the move's hook with the temporary's path; it first proves the temporary holds the
    // whole content, and otherwise returns EBADMSG, which would make the move's result differ from
    // the expected EEXIST.
    const auto putSomethingThere = [&](const QByteArray &temporary) {
        // The copy is complete under its own name when the other program comes.
        if (contentOf(QFile::decodeName(temporary)) != "moved")
            return EBADMSG;
        if (appears == "file"_L1)
            makeFile(to, "another program's");
        else if (appears == "empty folder"_L1)
            QDir().mkdir(to);
        else
            QFile::link(u"nowhere"_s, to);
        // What the other program left is recorded here, so the check after the move proves it was
        // kept, not replaced by the copy.
        appeared = whatIsAt(to);
        return 0;
    };

    QCOMPARE(FileMove::moveWithoutReplacing(bytes(from), bytes(to), method, putSomethingThere),
             EEXIST);

    // Something other than nothing proves the hook ran and made an entry before the move finished.
    QVERIFY(appeared != u"nothing"_s);
    QCOMPARE(whatIsAt(to), appeared);
    QCOMPARE(whatIsAt(from), u"file:moved"_s);
    // Only the other program's entry may remain: the temporary was removed after the refusal.
    QCOMPARE(entriesOf(other.path()), QStringList {u"to"_s});
}

void TestFileMove::failedCopyLeavesNoTemporary_data()
{
    QTest::addColumn<Method>("method");
    QTest::addColumn<qint64>("room"); // the size of the other file system
    QTest::addColumn<int>("failure"); // what the hook says once the copy is complete; 0: none
    QTest::addColumn<int>("error");
    // With 64 KB of room the copy itself fails with ENOSPC before the hook could run; with 1 MB
    // the copy completes and the hook's EIO becomes the move's result.
    addMethodRows("full device", [](QTestData &row) { row << qint64(64 * 1024) << 0 << ENOSPC; });
    addMethodRows("failure after the data",
                  [](QTestData &row) { row << qint64(1024 * 1024) << EIO << EIO; });
}

void TestFileMove::failedCopyLeavesNoTemporary()
{
    QFETCH(Method, method);
    QFETCH(qint64, room);
    QFETCH(int, failure);
    QFETCH(int, error);
    SmallFileSystem other(room);
    if (!other.isMounted())
        QSKIP(qPrintable(other.why()));
    QTemporaryDir dir;
    const QString from = dir.filePath(u"large"_s);
    const QByteArray content(256 * 1024, 'x');
    makeFile(from, content);
    int hookCalls = 0;
    const auto fail = [&](const QByteArray &) {
        ++hookCalls;
        return failure;
    };

    QCOMPARE(FileMove::moveWithoutReplacing(bytes(from), bytes(other.filePath(u"large"_s)), method,
                                            fail),
             error);

    // The hook runs only after a complete copy, so never on a full device and exactly once
    // otherwise.
    QCOMPARE(hookCalls, failure ? 1 : 0);
    QCOMPARE(contentOf(from), content);
    QCOMPARE(entriesOf(other.path()), QStringList());
}

// Looks inside the move through its hook: the other mount holds exactly one entry, a temporary
// name that is locked and already has the original's 0640 mode; a second move into the same folder
// made meanwhile must succeed and must not remove that locked temporary.
void TestFileMove::temporaryIsLockedWhileItExists()
{
    SmallFileSystem other(1024 * 1024);
    if (!other.isMounted())
        QSKIP(qPrintable(other.why()));
    QTemporaryDir dir;
    makeFile(dir.filePath(u"first"_s), "first", 0640);
    makeFile(dir.filePath(u"second"_s), "second");
    QStringList whileCopying;
    bool locked = false;
    mode_t mode = 0;
    int secondMove = -1;
    const auto look = [&](const QByteArray &temporary) {
        whileCopying = entriesOf(other.path());
        // isLocked opens its own descriptor, so it sees the lock this same process holds through
        // the move.
        locked = isLocked(QFile::decodeName(temporary));
        struct stat status;
        // mode stays 0 if stat fails, so the 0640 check below then fails.
        if (::stat(temporary.constData(), &status) == 0)
            mode = status.st_mode & 07777;
        // A second move into the folder meanwhile, as by another running copy of the program,
        // cleans up: this copy is not a leftover.
        secondMove = FileMove::moveWithoutReplacing(bytes(dir.filePath(u"second"_s)),
                                                    bytes(other.filePath(u"second"_s)));
        return 0;
    };

    QCOMPARE(FileMove::moveWithoutReplacing(bytes(dir.filePath(u"first"_s)),
                                            bytes(other.filePath(u"first"_s)), Method::Best, look),
             0);

    QCOMPARE(whileCopying.size(), 1);
    QVERIFY2(FileMove::isTemporaryName(bytes(whileCopying.constFirst())),
             qPrintable(whileCopying.constFirst()));
    QVERIFY(locked);
    QCOMPARE(mode, mode_t(0640));
    QCOMPARE(secondMove, 0);
    // Both files arrived, so the second move's cleanup of the folder left the first move's locked
    // temporary alone.
    QCOMPARE(entriesOf(other.path()), (QStringList {u"first"_s, u"second"_s}));
    QCOMPARE(contentOf(other.filePath(u"first"_s)), QByteArray("first"));
    QCOMPARE(contentOf(other.filePath(u"second"_s)), QByteArray("second"));
}

// Fills the target folder with entries that share the temporary prefix or nearly do; after one
// move into it, only unlocked regular files with the prefix and a six-character suffix are gone:
// the five-character "short" and seven-character "Long012" stay, as do the folder, the link, the
// locked Busy01 and the names without the leading dot.
void TestFileMove::leftoversOfKilledMovesRemoved()
{
    SmallFileSystem other(1024 * 1024);
    if (!other.isMounted())
        QSKIP(qPrintable(other.why()));
    QTemporaryDir dir;
    const auto at = [&other](const char *name) {
        return other.filePath(QString::fromLatin1(name));
    };
    // A move that was killed, one that is still copying (it holds its lock), files of the user's
    // own with similar names, a folder and a link named like a temporary file.
    makeFile(at(".tamberlink-move-Dead01"), "half");
    makeFile(at(".tamberlink-move-Busy01"), "copying");
    makeFile(at(".tamberlink-move-short"), "the user's");
    makeFile(at(".tamberlink-move-Long012"), "the user's");
    makeFile(at("tamberlink-move-Abc123"), "the user's");
    makeFile(at("photo.jpg.tmp-Abc123"), "the user's");
    QVERIFY(QDir().mkdir(at(".tamberlink-move-Folder")));
    makeFile(at("linked"), "the user's");
    QVERIFY(QFile::link(u"linked"_s, at(".tamberlink-move-Link01")));
    // Root's copies take the owner of the file they copy: root removes its leftovers whoever
    // owns them.
    const bool root = ::geteuid() == 0;
    // Only root can give a file to another owner; the expected list below leaves out Other1, so
    // the check is the same with or without it.
    if (root) {
        makeFile(at(".tamberlink-move-Other1"), "half, of a file of nobody's");
        QCOMPARE(::chown(bytes(at(".tamberlink-move-Other1")).constData(), 65534, 65534), 0);
    }
    // The test itself holds Busy01's lock for the whole move; the scope guard closes the
    // descriptor, and so drops the lock, on every way out of the function.
    const int busy = ::open(bytes(at(".tamberlink-move-Busy01")).constData(), O_RDONLY);
    QVERIFY(busy >= 0);
    const auto closeBusy = qScopeGuard([busy] { ::close(busy); });
    QCOMPARE(::flock(busy, LOCK_EX), 0);
    makeFile(dir.filePath(u"file"_s), "moved");

    QCOMPARE(FileMove::moveWithoutReplacing(bytes(dir.filePath(u"file"_s)), bytes(at("file"))), 0);

    QStringList expected {u".tamberlink-move-Busy01"_s,
                          u".tamberlink-move-Folder"_s,
                          u".tamberlink-move-Link01"_s,
                          u".tamberlink-move-Long012"_s,
                          u".tamberlink-move-short"_s,
                          u"file"_s,
                          u"linked"_s,
                          u"photo.jpg.tmp-Abc123"_s,
                          u"tamberlink-move-Abc123"_s};
    expected.sort();
    QCOMPARE(entriesOf(other.path()), expected);
    QCOMPARE(contentOf(at("file")), QByteArray("moved"));
}

// A run of moves (one Rename) sweeps a folder of leftovers at its first move into it only, so
// that moving many files into one folder does not list it for every file; the next run sweeps
// it again.
void TestFileMove::leftoversSweptOncePerRun()
{
    // Only a move that brings a run's SweptFolders into a folder for the first time sweeps it:
    // Dead01 goes at the first move, Dead02, made later, survives the second move of the same run,
    // and a fresh SweptFolders removes it again.
    SmallFileSystem other(1024 * 1024);
    if (!other.isMounted())
        QSKIP(qPrintable(other.why()));
    QTemporaryDir dir;
    const auto at = [&other](const char *name) {
        return bytes(other.filePath(QString::fromLatin1(name)));
    };
    // Makes a source file whose content is its own name and returns its path as bytes.
    const auto from = [&dir](const char *name) {
        makeFile(dir.filePath(QString::fromLatin1(name)), name);
        return bytes(dir.filePath(QString::fromLatin1(name)));
    };
    const auto leftover = [&other](const char *name) {
        makeFile(other.filePath(QString::fromLatin1(name)), "half");
    };
    // Keeps only the names that start with the temporary prefix, so the moved files themselves do
    // not count.
    const auto leftoversThere = [&other] {
        QStringList names = entriesOf(other.path());
        names.removeIf(
                [](const QString &name) { return !name.startsWith(u".tamberlink-move-"_s); });
        return names;
    };

    FileMove::SweptFolders run;
    leftover(".tamberlink-move-Dead01");
    // The empty braces pass no hook; &run is shared by this move and the next.
    QCOMPARE(FileMove::moveWithoutReplacing(from("a"), at("a"), FileMove::Method::Best, {}, &run),
             0);
    QCOMPARE(leftoversThere(), QStringList {});
    leftover(".tamberlink-move-Dead02");
    QCOMPARE(FileMove::moveWithoutReplacing(from("b"), at("b"), FileMove::Method::Best, {}, &run),
             0);
    QCOMPARE(leftoversThere(), QStringList {u".tamberlink-move-Dead02"_s});

    FileMove::SweptFolders nextRun;
    QCOMPARE(FileMove::moveWithoutReplacing(from("c"), at("c"), FileMove::Method::Best, {},
                                            &nextRun),
             0);
    QCOMPARE(leftoversThere(), QStringList {});
    // The sweeps removed only leftovers: every moved file arrived.
    QCOMPARE(entriesOf(other.path()), (QStringList {u"a"_s, u"b"_s, u"c"_s}));
}

void TestFileMove::originalThatCannotBeRemovedStaysTheOnlyOne_data()
{
    QTest::addColumn<Method>("method");
    QTest::addColumn<bool>("across");
    // The first two rows stay on one file system; the third crosses to a mounted one, so the move
    // must copy.
    QTest::newRow("renameat2") << Method::Best << false;
    QTest::newRow("emulated: link, then the unlink refused") << Method::Emulated << false;
    QTest::newRow("across: copy, then the unlink refused") << Method::Best << true;
}

// The old folder is made 0555 so an ordinary user can read the file but not unlink it, while the
// new folder is 0777; every method must then answer EACCES and leave nothing at the new path,
// neither a link nor a copy.
void TestFileMove::originalThatCannotBeRemovedStaysTheOnlyOne()
{
    QFETCH(Method, method);
    QFETCH(bool, across);
    // The mount is made only for the crossing row and is unmounted when the pointer is destroyed
    // at the end.
    std::unique_ptr<SmallFileSystem> other;
    if (across) {
        other = std::make_unique<SmallFileSystem>(1024 * 1024);
        if (!other->isMounted())
            QSKIP(qPrintable(other->why()));
    }
    QTemporaryDir dir;
    // A folder that takes no changes holds the file; the new path is free to anyone.
    const QString locked = dir.filePath(u"locked"_s);
    QVERIFY(QDir().mkdir(locked));
    // 0666 keeps the file's own mode from refusing the ordinary user, so only the folder's mode
    // can stop the move.
    makeFile(locked + u"/file"_s, "content", 0666);
    QCOMPARE(::chmod(bytes(locked).constData(), 0555), 0);
    const QString open = across ? other->path() : dir.filePath(u"open"_s);
    if (!across)
        QVERIFY(QDir().mkdir(open));
    QCOMPARE(::chmod(bytes(open).constData(), 0777), 0);
    // QTemporaryDir creates its folder with 0700; 0755 lets the other user reach both subfolders.
    QCOMPARE(::chmod(bytes(dir.path()).constData(), 0755), 0);
    int error = 0;
    {
        Unprivileged user;
        if (!user.ok())
            QSKIP("cannot run as an ordinary user");
        // Only the move runs inside this block, so the checks and the chmod below run after
        // Unprivileged has gone out of scope.
        error = FileMove::moveWithoutReplacing(bytes(locked + u"/file"_s), bytes(open + u"/file"_s),
                                               method);
    }
    QCOMPARE(error, EACCES);
    QCOMPARE(contentOf(locked + u"/file"_s), QByteArray("content"));
    QVERIFY(!QFileInfo::exists(open + u"/file"_s));
    QCOMPARE(entriesOf(open), QStringList());
    // Gives the folder its write bit back, so the file inside can be removed with the temporary
    // folder.
    QCOMPARE(::chmod(bytes(locked).constData(), 0755), 0);
}

// createDirectory refuses a folder that exists and one whose parent is missing; directoryExists
// follows a link to a folder, is false for a file, and false for the empty path.
void TestFileMove::folderCalls()
{
    QTemporaryDir dir;
    const QByteArray folder = bytes(dir.filePath(u"new"_s));
    QVERIFY(!FileMove::directoryExists(folder));
    QVERIFY(FileMove::createDirectory(folder));
    QVERIFY(FileMove::directoryExists(folder));
    QVERIFY(!FileMove::createDirectory(folder));
    QVERIFY(!FileMove::createDirectory(bytes(dir.filePath(u"missing/new"_s))));
    // A link to a folder counts as a folder; a file does not.
    QVERIFY(QFile::link(dir.filePath(u"new"_s), dir.filePath(u"link"_s)));
    QVERIFY(FileMove::directoryExists(bytes(dir.filePath(u"link"_s))));
    makeFile(dir.filePath(u"file"_s), "x");
    QVERIFY(!FileMove::directoryExists(bytes(dir.filePath(u"file"_s))));
    QVERIFY(!FileMove::directoryExists(QByteArray("")));
}

QTEST_GUILESS_MAIN(TestFileMove)
#include "tst_filemove.moc"
