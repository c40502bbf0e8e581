/*
 * Tests FileSystem's attribute lookup, its intake folder test and FolderLister against a fixture
 * built once in initTestCase: plain, read-only and dot-named files and folders, links of many
 * kinds, a FIFO, a socket and a folder of mode 0. addPathRows feeds one table of paths to both
 * attributes and directoryTest, each row with its expected attribute bits, errno and folder
 * verdict. Rows whose refusal root would pass through build a PermissionChecks guard that drops
 * the two capabilities for the length of the row, or skip. The lister tests cover order, folders
 * larger than one read, reopening, non-UTF-8 names, failed opens, folder identity, descriptor
 * release and attributes read relative to the open folder.
 */
#include "platform/AppError.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <linux/capability.h>
#include <sys/syscall.h>

using namespace FileSystem;

namespace {

// Root passes every permission check, so refusals are provoked by taking the two capabilities
// that bypass them out of this thread's effective set while the guard lives.
class PermissionChecks
{
public:
    // Any user other than root is already subject to the checks. For root, capget reads the
    // current sets into m_saved; both capabilities lie below 32, so clearing their bits in the
    // first data word is enough; if capget or capset fails, active stays false and the row skips.
    PermissionChecks()
    {
        if (::geteuid() != 0) {
            m_active = true;
            return;
        }
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, m_saved, sizeof reduced);
        reduced[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
        m_dropped = ::syscall(SYS_capset, &m_header, reduced) == 0;
        m_active = m_dropped;
    }

    // Restores the saved sets only when they were changed; the permitted set was never reduced, so
    // the effective bits can be raised again.
    ~PermissionChecks()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
    }

    // A copy's destructor would restore the saved sets a second time, perhaps after another guard
    // had changed them.
    PermissionChecks(const PermissionChecks &) = delete;
    PermissionChecks &operator=(const PermissionChecks &) = delete;

    bool active() const { return m_active; }

private:
    // m_active tells whether permission checks are in force; m_dropped tells whether capset
    // succeeded, and only then does the destructor restore.
    bool m_active = false;
    bool m_dropped = false;
    // Version 3 uses two data words for the 64 capability bits; pid 0 in the header means the
    // calling thread.
    __user_cap_header_struct m_header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] {};
};

// QDir::System is needed because entries pointing at pipes or sockets are links with no file
// behind them; QDir's own descriptor during the listing counts each time, so differences between
// two counts stay exact.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                       .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                       .size());
}

// Collects every name next yields; when open fails the list is empty and *error is left untouched,
// otherwise the error is read after the loop, so 0 means the listing reached the end.
QStringList listAll(const QString &folder, int *error = nullptr)
{
    FolderLister lister;
    QStringList names;
    if (!lister.open(folder))
        return names;
    QString name;
    while (lister.next(&name))
        names.append(name);
    if (error)
        *error = lister.error();
    return names;
}

} // namespace

class TestFileSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void attributes_data();
    void attributes();
    void directoryTest_data();
    void directoryTest();

    void listsEveryEntryInFileSystemOrder();
    void listsEmptyFolder();
    void listsFoldersLargerThanOneRead_data();
    void listsFoldersLargerThanOneRead();
    void reopenedListerForgetsTheFolderBefore();
    void listsNamesThatAreNotUtf8();
    void openFailsCleanly_data();
    void openFailsCleanly();
    void folderIdentity();
    void rootFolder();
    void closesFolder();
    void entryAttributesMatchThePath();

private:
    // Joins with '/', so a relative path of "/file" gives the doubled-separator row.
    QString at(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }
    void makeFile(const QString &relative, mode_t mode = 0644);
    void makeFolder(const QString &relative, mode_t mode = 0755);
    void makeLink(const QString &relative, const QString &target);
    void addPathRows();

    QTemporaryDir m_dir;
    QString m_root;
    QStringList m_contentNames;
};

// Writes one byte, then sets the exact mode, so a 0444 file is still written through the open
// descriptor.
void TestFileSystem::makeFile(const QString &relative, mode_t mode)
{
    QFile file(at(relative));
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    file.write("x");
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(at(relative)).constData(), mode), 0);
}

void TestFileSystem::makeFolder(const QString &relative, mode_t mode)
{
    // chmod runs after mkpath, so mode 0 for "locked" applies only once the folder exists.
    QVERIFY(QDir().mkpath(at(relative)));
    QCOMPARE(::chmod(QFile::encodeName(at(relative)).constData(), mode), 0);
}

void TestFileSystem::makeLink(const QString &relative, const QString &target)
{
    QCOMPARE(::symlink(QFile::encodeName(target).constData(),
                       QFile::encodeName(at(relative)).constData()),
             0);
}

void TestFileSystem::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_root = m_dir.path();

    makeFile(QStringLiteral("file"));
    makeFolder(QStringLiteral("folder"));
    makeFolder(QStringLiteral("rofolder"), 0555);
    makeFile(QStringLiteral("rofile"), 0444);
    makeFile(QStringLiteral(".hidden"));
    makeFolder(QStringLiteral(".hiddenfolder"));
    makeFile(QStringLiteral(".rofile"), 0444);
    makeFile(QStringLiteral("..."));
    makeFolder(QStringLiteral("f\u00fcr-\u65e5\u672c"));
    // What a lossy encoding of "file" + a lone surrogate would reach.
    makeFile(QStringLiteral("file\ufffd"));

    makeLink(QStringLiteral("linkToFolder"), QStringLiteral("folder"));
    makeLink(QStringLiteral("linkToFile"), QStringLiteral("file"));
    makeLink(QStringLiteral("linkToRoFolder"), QStringLiteral("rofolder"));
    makeLink(QStringLiteral(".linkToFolder"), QStringLiteral("folder"));
    makeLink(QStringLiteral("linkToLink"), QStringLiteral("linkToFolder"));
    makeLink(QStringLiteral("dangling"), QStringLiteral("missing-target"));
    // A link naming itself, so any lookup through it fails with ELOOP.
    makeLink(QStringLiteral("loop"), QStringLiteral("loop"));

    QCOMPARE(::mkfifo(QFile::encodeName(at(QStringLiteral("fifo"))).constData(), 0644), 0);
    makeLink(QStringLiteral("linkToFifo"), QStringLiteral("fifo"));

    // sun_path must hold the path and a terminating NUL, which the zeroed address supplies, hence
    // the strict comparison; bind creates the socket file, which stays in place after the close.
    const QByteArray socketPath = QFile::encodeName(at(QStringLiteral("socket")));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    QVERIFY2(size_t(socketPath.size()) < sizeof address.sun_path, "temporary folder too deep");
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(socketFd >= 0);
    const int bound =
            ::bind(socketFd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    ::close(socketFd);
    QCOMPARE(bound, 0);

    makeFolder(QStringLiteral("empty"));
    // Mode 0: the folder can be neither listed nor entered unless the checks are bypassed.
    makeFolder(QStringLiteral("locked"), 0);
    makeLink(QStringLiteral("linkToLocked"), QStringLiteral("locked"));

    // Enough names that an order imposed by the lister could not match the file system's by
    // chance.
    makeFolder(QStringLiteral("content"));
    // 7 and 30 share no factor, so (i × 7) % 30 gives each of entry0 to entry29 once, created in
    // the order 0, 7, 14, 21, 28, 5, and so on, neither numeric nor alphabetic.
    for (int i = 0; i < 30; ++i)
        m_contentNames.append(QStringLiteral("entry%1").arg((i * 7) % 30));
    m_contentNames << QStringLiteral(".hidden") << QStringLiteral("...") << QStringLiteral("..x")
                   << QStringLiteral("\u00e9t\u00e9");
    for (const QString &name : std::as_const(m_contentNames))
        makeFile(QStringLiteral("content/") + name);
    makeFolder(QStringLiteral("content/sub"));
    makeLink(QStringLiteral("content/linkToSub"), QStringLiteral("sub"));
    makeLink(QStringLiteral("content/dangling"), QStringLiteral("nowhere"));
    // Appended after the files are made, so the loop above does not create them as files.
    m_contentNames << QStringLiteral("sub") << QStringLiteral("linkToSub")
                   << QStringLiteral("dangling");
}

// The return values are ignored, so cleanup goes on when either folder is missing.
void TestFileSystem::cleanupTestCase()
{
    // Without the owner's bits back, a user other than root could not remove the fixture.
    for (const char *folder : {"locked", "rofolder"})
        ::chmod(QFile::encodeName(at(QLatin1String(folder))).constData(), 0755);
}

// Folders get 0x10 and other entries 0x20; a missing owner write bit adds 0x01 and a leading dot
// adds 0x02, so "..." is 0x22 while "folder/." stays 0x10. FIFOs, sockets and devices get 0x24,
// and links 0x400 plus 0x10 or 0x20 after what they lead to.
void TestFileSystem::addPathRows()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<quint32>("attributes");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("needsPermissionChecks");

    const auto row = [this](const char *name, const QString &relative, quint32 attributes,
                            int error, bool folder, bool needsChecks = false) {
        QTest::newRow(name) << at(relative) << attributes << error << folder << needsChecks;
    };
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    constexpr quint32 invalid = InvalidFileAttributes;

    row("plain file", s("file"), 0x20, 0, false);
    row("plain folder", s("folder"), 0x10, 0, true);
    row("read-only folder", s("rofolder"), 0x11, 0, true);
    row("read-only file", s("rofile"), 0x21, 0, false);
    row("hidden file", s(".hidden"), 0x22, 0, false);
    row("hidden folder", s(".hiddenfolder"), 0x12, 0, true);
    row("hidden read-only file", s(".rofile"), 0x23, 0, false);
    row("name of three dots", s("..."), 0x22, 0, false);
    row("non-ASCII name", s("f\u00fcr-\u65e5\u672c"), 0x10, 0, true);
    row("trailing separator", s(".hiddenfolder/"), 0x12, 0, true);
    row("dot entry", s("folder/."), 0x10, 0, true);
    row("dot-dot entry", s("folder/.."), 0x10, 0, true);
    row("doubled separator", s("/file"), 0x20, 0, false);

    row("link to folder", s("linkToFolder"), 0x410, 0, true);
    row("link to file", s("linkToFile"), 0x420, 0, false);
    row("dangling link", s("dangling"), 0x420, 0, false);
    // The link's own mode counts, and a link is never read-only.
    row("link to read-only folder", s("linkToRoFolder"), 0x410, 0, true);
    row("hidden link to folder", s(".linkToFolder"), 0x412, 0, true);
    row("link to link to folder", s("linkToLink"), 0x410, 0, true);
    row("link to FIFO", s("linkToFifo"), 0x420, 0, false);
    row("link to itself", s("loop"), 0x420, 0, false);

    row("FIFO", s("fifo"), 0x24, 0, false);
    row("socket", s("socket"), 0x24, 0, false);
    // A device lies outside the fixture, so its row is built directly with an absolute path.
    QTest::newRow("device") << QStringLiteral("/dev/null") << quint32(0x24) << 0 << false << false;

    // The root row follows whether / has its owner write bit, 0x10 with it and 0x11 without, as
    // every read-only row does.
    struct stat rootInfo;
    QCOMPARE(::stat("/", &rootInfo), 0);
    QTest::newRow("root folder") << QStringLiteral("/")
                                 << quint32((rootInfo.st_mode & S_IWUSR) ? 0x10 : 0x11) << 0 << true
                                 << false;

    row("missing path", s("missing"), invalid, ENOENT, false);
    QTest::newRow("empty path") << QString() << invalid << ENOENT << false << false;
    row("path through a file", s("file/below"), invalid, ENOTDIR, false);
    row("path through a dangling link", s("dangling/below"), invalid, ENOENT, false);
    // 256 bytes exceed the 255-byte limit of one name.
    row("name too long", QString(256, QLatin1Char('a')), invalid, ENAMETOOLONG, false);
    // Cut anywhere, the text would still name the folder.
    QString tooLong = s("folder");
    // Each step adds two characters, from 6 up to exactly 5000, longer than a path may be, so the
    // lookup must answer ENAMETOOLONG.
    while (tooLong.size() < 5000)
        tooLong += s("/.");
    row("path too long", tooLong, invalid, ENAMETOOLONG, false);
    // An embedded NUL would cut the C string at "folder", so the lookup must refuse it with EINVAL
    // instead of reporting that folder.
    row("embedded NUL", s("folder") + QChar(0) + s("tail"), invalid, EINVAL, false);
    row("lone surrogate", s("file") + QChar(0xD800), invalid, EINVAL, false);

    // Failures of the other kind: something may stand there, so listing it decides.
    row("loop of links on the way", s("loop/below"), invalid, ELOOP, true);
    row("refused on the way", s("locked/below"), invalid, EACCES, true, true);
    row("folder that cannot be opened", s("locked"), 0x11, 0, true, true);
    row("link to a folder that cannot be opened", s("linkToLocked"), 0x410, 0, false, true);
}

void TestFileSystem::attributes_data()
{
    addPathRows();
}

// Each row's path is looked up twice, with and without the error pointer; failure starts at -1, so
// the lookup must set it to 0 even on success.
void TestFileSystem::attributes()
{
    QFETCH(QString, path);
    QFETCH(quint32, attributes);
    QFETCH(int, error);
    QFETCH(bool, needsPermissionChecks);

    // The guard is made only for rows that need it and lives until the function returns.
    std::optional<PermissionChecks> checks;
    if (needsPermissionChecks) {
        checks.emplace();
        if (!checks->active())
            QSKIP("permission checks cannot be enforced for this user");
    }

    int failure = -1;
    QCOMPARE(GetFileAttributesW(path, &failure), attributes);
    QCOMPARE(failure, error);
    QCOMPARE(GetFileAttributesW(path), attributes);
}

void TestFileSystem::directoryTest_data()
{
    addPathRows();
}

void TestFileSystem::directoryTest()
{
    QFETCH(QString, path);
    QFETCH(bool, folder);
    QFETCH(bool, needsPermissionChecks);

    std::optional<PermissionChecks> checks;
    if (needsPermissionChecks) {
        checks.emplace();
        if (!checks->active())
            QSKIP("permission checks cannot be enforced for this user");
    }

    // The same path table gives each row's folder verdict.
    QCOMPARE(isFolderForIntake(path), folder);
}

// QDirIterator gives the names in the order the file system returns them; the lister must match
// that exactly, and the sorted comparison proves it gives every fixture name, hidden ones and
// "..x" included, and neither "." nor "..".
void TestFileSystem::listsEveryEntryInFileSystemOrder()
{
    const QString folder = at(QStringLiteral("content"));
    int error = -1;
    const QStringList names = listAll(folder, &error);
    QCOMPARE(error, 0);

    QStringList fileSystemOrder;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        fileSystemOrder.append(it.fileName());
    }
    QCOMPARE(names, fileSystemOrder);

    QStringList sortedNames = names;
    sortedNames.sort();
    QStringList expected = m_contentNames;
    expected.sort();
    QCOMPARE(sortedNames, expected);
}

// At the end next returns false again and again without touching name; error 0 tells the end apart
// from a failure.
void TestFileSystem::listsEmptyFolder()
{
    FolderLister lister;
    QVERIFY(lister.open(at(QStringLiteral("empty"))));
    QVERIFY(lister.isOpen());
    QString name = QStringLiteral("untouched");
    QVERIFY(!lister.next(&name));
    QVERIFY(!lister.next(&name));
    QCOMPARE(name, QStringLiteral("untouched"));
    QCOMPARE(lister.error(), 0);
}

void TestFileSystem::listsFoldersLargerThanOneRead_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("nameLength");
    // The entries are read in pieces of at most 32 KB: one piece, many pieces of short
    // names, and of names as long as a name can be.
    QTest::newRow("one piece") << 40 << 20;
    // 600 names of 255 bytes are 153,000 bytes of names alone, more than four pieces of 32 KB.
    QTest::newRow("short names") << 5000 << 8;
    QTest::newRow("longest names") << 600 << 255;
}

void TestFileSystem::listsFoldersLargerThanOneRead()
{
    QFETCH(int, count);
    QFETCH(int, nameLength);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QSet<QString> expected;
    for (int i = 0; i < count; ++i) {
        const QString digits = QString::number(i);
        // Each name is padded with 'n' to exactly nameLength: i = 42 with length 8 gives
        // "nnnnnn42"; distinct digits keep the names distinct.
        const QString name = QString(nameLength - digits.size(), QLatin1Char('n')) + digits;
        QFile file(dir.filePath(name));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        expected.insert(name);
    }
    int error = -1;
    const QStringList names = listAll(dir.path(), &error);
    QCOMPARE(error, 0);
    QCOMPARE(names.size(), count);
    // Compared as a set, since the order is the file system's; the size check catches a name
    // handed out twice.
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()), expected);
}

void TestFileSystem::reopenedListerForgetsTheFolderBefore()
{
    // A lister opened again halfway through a folder lists the new folder only, from its
    // first entry, whatever of the old one it had read but not handed out.
    FolderLister lister;
    QVERIFY(lister.open(at(QStringLiteral("content"))));
    QString name;
    QVERIFY(lister.next(&name));
    // Reopening on "empty" after one entry of "content" must drop the rest of "content" that was
    // already read.
    QVERIFY(lister.open(at(QStringLiteral("empty"))));
    QVERIFY(!lister.next(&name));
    QCOMPARE(lister.error(), 0);

    QVERIFY(lister.open(at(QStringLiteral("content"))));
    QVERIFY(lister.next(&name));
    // Reopening the same folder halfway must start from its first entry again, as a fresh listing
    // does.
    QVERIFY(lister.open(at(QStringLiteral("content"))));
    QStringList names;
    while (lister.next(&name))
        names.append(name);
    QCOMPARE(names, listAll(at(QStringLiteral("content"))));
}

void TestFileSystem::listsNamesThatAreNotUtf8()
{
    makeFolder(QStringLiteral("bytes"));
    const QByteArray folder = QFile::encodeName(at(QStringLiteral("bytes")));
    // Qt cannot name this file to remove it with the fixture.
    const auto removeBadName = qScopeGuard(
            [&folder] { ::unlink((folder + QByteArrayLiteral("/bad\xff")).constData()); });
    for (const QByteArray &name : {QByteArray("bad\xff"), QByteArray("good")}) {
        // Created through open with raw bytes, since "\xff" is not UTF-8 and Qt cannot name it.
        const int fd = ::open((folder + '/' + name).constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }

    int error = -1;
    QStringList names = listAll(at(QStringLiteral("bytes")), &error);
    QCOMPARE(error, 0);
    names.sort();
    // The byte that is not UTF-8 keeps its stand-in, so the name reaches the file again.
    QCOMPARE(names, QStringList({QStringLiteral("bad") + QChar(0xDCFF), QStringLiteral("good")}));
    int attributeError = -1;
    // The listed name, passed back unchanged, must reach the file: it gets AttributeArchive, the
    // value a plain file's row gets, and no error.
    QCOMPARE(FileSystem::GetFileAttributesW(at(QStringLiteral("bytes/")) + names.constFirst(),
                                            &attributeError),
             FileSystem::AttributeArchive);
    QCOMPARE(attributeError, 0);
}

void TestFileSystem::openFailsCleanly_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("needsPermissionChecks");

    const auto row = [this](const char *name, const QString &relative, int error,
                            bool needsChecks = false) {
        QTest::newRow(name) << at(relative) << error << needsChecks;
    };
    row("missing", QStringLiteral("missing"), ENOENT);
    row("a file", QStringLiteral("file"), ENOTDIR);
    row("link to a file", QStringLiteral("linkToFile"), ENOTDIR);
    row("dangling link", QStringLiteral("dangling"), ENOENT);
    row("link to itself", QStringLiteral("loop"), ELOOP);
    row("embedded NUL", QStringLiteral("folder") + QChar(0) + QStringLiteral("x"), EINVAL);
    // A lone low surrogate, where the attribute table uses a high one.
    row("lone surrogate", QStringLiteral("file") + QChar(0xDC00), EINVAL);
    row("name too long", QString(256, QLatin1Char('a')), ENAMETOOLONG);
    row("refused", QStringLiteral("locked"), EACCES, true);
    QTest::newRow("empty path") << QString() << ENOENT << false;
}

// After a failed open the lister reports itself closed, keeps the cause in error and hands out no
// names.
void TestFileSystem::openFailsCleanly()
{
    QFETCH(QString, folder);
    QFETCH(int, error);
    QFETCH(bool, needsPermissionChecks);

    std::optional<PermissionChecks> checks;
    if (needsPermissionChecks) {
        checks.emplace();
        if (!checks->active())
            QSKIP("permission checks cannot be enforced for this user");
    }

    FolderLister lister;
    QVERIFY(!lister.open(folder));
    QVERIFY(!lister.isOpen());
    QCOMPARE(lister.error(), error);
    QString name;
    QVERIFY(!lister.next(&name));
}

void TestFileSystem::folderIdentity()
{
    // Empty when open fails, so a failing folder cannot match the expected id.
    const auto idOf = [](const QString &folder) {
        FolderLister lister;
        return lister.open(folder) ? std::optional<FileId>(lister.folderId()) : std::nullopt;
    };

    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(at(QStringLiteral("folder"))).constData(), &info), 0);
    // The id is the device and inode of the folder stat reaches, so links and a trailing separator
    // lead to the same id, while another folder gets another.
    const FileId expected {quint64(info.st_dev), quint64(info.st_ino)};

    QCOMPARE(idOf(at(QStringLiteral("folder"))), std::optional<FileId>(expected));
    QCOMPARE(idOf(at(QStringLiteral("linkToFolder"))), std::optional<FileId>(expected));
    QCOMPARE(idOf(at(QStringLiteral("linkToLink"))), std::optional<FileId>(expected));
    QCOMPARE(idOf(at(QStringLiteral("folder/"))), std::optional<FileId>(expected));
    QVERIFY(idOf(at(QStringLiteral("rofolder"))).has_value());
    QVERIFY(idOf(at(QStringLiteral("rofolder"))) != std::optional<FileId>(expected));

    // Reading the entries does not change what the lister reports.
    FolderLister lister;
    QVERIFY(lister.open(at(QStringLiteral("content"))));
    const FileId before = lister.folderId();
    QString name;
    // Reads every entry, so the check below shows listing does not change the id.
    while (lister.next(&name)) { }
    QCOMPARE(lister.folderId(), before);
}

void TestFileSystem::rootFolder()
{
    FolderLister lister;
    QVERIFY(lister.open(QStringLiteral("/")));
    struct stat info;
    QCOMPARE(::stat("/", &info), 0);
    QCOMPARE(lister.folderId(), (FileId {quint64(info.st_dev), quint64(info.st_ino)}));

    // The caller appends "/" + name, which gives "//name" below the root; that must still
    // name the entry.
    QString name;
    int count = 0;
    while (lister.next(&name)) {
        ++count;
        // "//name" must still reach the entry, so every root entry must have attributes.
        const QString path = QStringLiteral("//") + name;
        QVERIFY2(GetFileAttributesW(path) != InvalidFileAttributes, qPrintable(path));
    }
    QVERIFY(count > 0);
}

void TestFileSystem::closesFolder()
{
    if (!QFileInfo::exists(QStringLiteral("/proc/self/fd")))
        QSKIP("open descriptors cannot be counted here");
    const int before = openDescriptors();

    // The exception unwinds through the lister's destructor, which must release its descriptor:
    // the count returns to before.
    try {
        FolderLister lister;
        QVERIFY(lister.open(at(QStringLiteral("content"))));
        QCOMPARE(openDescriptors(), before + 1);
        throw AppError(QStringLiteral("stop"));
    } catch (const AppError &) { }
    QCOMPARE(openDescriptors(), before);

    FolderLister lister;
    QVERIFY(lister.open(at(QStringLiteral("folder"))));
    // Opening again releases the descriptor held before, so only one stays open.
    QVERIFY(lister.open(at(QStringLiteral("content"))));
    QCOMPARE(openDescriptors(), before + 1);
    // A failed open also releases the old descriptor, leaving none.
    QVERIFY(!lister.open(at(QStringLiteral("missing"))));
    QCOMPARE(openDescriptors(), before);
    QVERIFY(lister.open(at(QStringLiteral("content"))));
    lister.close();
    QVERIFY(!lister.isOpen());
    QCOMPARE(openDescriptors(), before);
}

void TestFileSystem::entryAttributesMatchThePath()
{
    // Attributes read relative to the open folder are the ones its path gives, for every
    // kind of entry the fixture holds (links, FIFOs, hidden and read-only entries, ...).
    for (const QString &folder : {m_root, at(QStringLiteral("content"))}) {
        FileSystem::FolderLister lister;
        QVERIFY(lister.open(folder));
        QString name;
        int seen = 0;
        while (lister.next(&name)) {
            int relativeError = -1;
            int pathError = -1;
            // Read for the entry next just handed out, relative to the open folder; both the bits
            // and whether an error occurred must match the lookup by path.
            const quint32 relative = lister.entryAttributes(&relativeError);
            const quint32 byPath =
                    FileSystem::GetFileAttributesW(folder + QLatin1Char('/') + name, &pathError);
            QVERIFY2(relative == byPath, qPrintable(name));
            QCOMPARE(relativeError == 0, pathError == 0);
            ++seen;
        }
        QVERIFY(seen > 0);
    }
}

QTEST_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
