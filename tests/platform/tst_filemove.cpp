// Moves that never replace anything, with renameat2 and with the fallback used where a file
// system lacks its flag, within one file system and across two (a tmpfs mounted for the test).
#include "platform/FileMove.h"

#include "SmallFileSystem.h"
#include "TestFiles.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using FileMove::Method;

Q_DECLARE_METATYPE(FileMove::Method)

using namespace TestFiles;

namespace {

QByteArray bytes(const QString &path)
{
    return QFile::encodeName(path);
}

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
    char text[4096];
    const ssize_t length = ::readlink(bytes(path).constData(), text, sizeof text);
    return length < 0 ? QString() : QString::fromUtf8(text, length);
}

// What stands at a path: "file:<content>", "folder:<names>", "link:<target>" or "nothing".
QString whatIsAt(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return u"link:"_s + linkText(path);
    if (info.isDir())
        return u"folder:"_s
                + QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u',');
    if (info.exists())
        return u"file:"_s + QString::fromUtf8(contentOf(path));
    return u"nothing"_s;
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
    for (const Method method : {Method::Best, Method::Emulated}) {
        for (const Case &c : cases) {
            QTest::addRow("%s, %s", method == Method::Best ? "renameat2" : "emulated", c.name)
                    << method << QString::fromLatin1(c.source) << QString::fromLatin1(c.target)
                    << c.error;
        }
    }
}

void TestFileMove::movesAndRefusals()
{
    QFETCH(Method, method);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(int, error);
    QTemporaryDir dir;
    QString from = dir.filePath(u"from"_s);
    QString to = dir.filePath(u"to"_s);
    if (source == "file"_L1) {
        makeFile(from, "moved");
    } else if (source == "folder"_L1) {
        QVERIFY(QDir().mkdir(from));
        makeFile(from + u"/inner"_s, "inner");
    } else if (source == "link"_L1) {
        QCOMPARE(::symlink("somewhere/else", bytes(from).constData()), 0);
    }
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
    const QString fromBefore = whatIsAt(from);
    const QString toBefore = whatIsAt(to);

    QCOMPARE(FileMove::moveWithoutReplacing(bytes(from), bytes(to), method), error);

    if (error == 0) {
        QCOMPARE(whatIsAt(to), fromBefore);
        QCOMPARE(whatIsAt(from), u"nothing"_s);
    } else {
        QCOMPARE(whatIsAt(to), toBefore);
        QCOMPARE(whatIsAt(from), fromBefore);
    }
    // Nothing else was left behind: no placeholder, no second name.
    QStringList expected {u"from"_s, u"to"_s};
    if (error == 0)
        expected = {u"to"_s};
    else if (whatIsAt(dir.filePath(u"to"_s)) == u"nothing"_s)
        expected = {u"from"_s};
    if (source == "missing"_L1)
        expected.removeAll(u"from"_s);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             expected);
}

void TestFileMove::acrossFileSystems_data()
{
    QTest::addColumn<Method>("method");
    QTest::newRow("renameat2") << Method::Best;
    QTest::newRow("emulated") << Method::Emulated;
}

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
    const struct timespec times[2] = {{1000000000, 123456789}, {1200000000, 987654321}};
    QCOMPARE(::utimensat(AT_FDCWD, bytes(file).constData(), times, 0), 0);
    const QString fileTo = other.filePath(u"file"_s);
    QCOMPARE(FileMove::moveWithoutReplacing(bytes(file), bytes(fileTo), method), 0);
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(contentOf(fileTo), QByteArray("content"));
    struct stat status;
    QCOMPARE(::stat(bytes(fileTo).constData(), &status), 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
    QCOMPARE(status.st_mtim.tv_sec, times[1].tv_sec);
    QCOMPARE(status.st_mtim.tv_nsec, times[1].tv_nsec);

    // A link: made again as a link to the same target.
    const QString link = dir.filePath(u"link"_s);
    QCOMPARE(::symlink("../somewhere", bytes(link).constData()), 0);
    QCOMPARE(FileMove::moveWithoutReplacing(bytes(link), bytes(other.filePath(u"link"_s)), method),
             0);
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(linkText(other.filePath(u"link"_s)), u"../somewhere"_s);

    // A file whose target exists: neither side touched.
    makeFile(file, "second");
    QCOMPARE(FileMove::moveWithoutReplacing(bytes(file), bytes(fileTo), method), EEXIST);
    QCOMPARE(contentOf(file), QByteArray("second"));
    QCOMPARE(contentOf(fileTo), QByteArray("content"));

    // A folder does not move across file systems.
    const QString folder = dir.filePath(u"folder"_s);
    QVERIFY(QDir().mkdir(folder));
    makeFile(folder + u"/inner"_s, "inner");
    QCOMPARE(FileMove::moveWithoutReplacing(bytes(folder), bytes(other.filePath(u"folder"_s)),
                                            method),
             EXDEV);
    QCOMPARE(whatIsAt(folder), u"folder:inner"_s);
    QCOMPARE(whatIsAt(other.filePath(u"folder"_s)), u"nothing"_s);
}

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

void TestFileMove::originalThatCannotBeRemovedStaysTheOnlyOne_data()
{
    QTest::addColumn<Method>("method");
    QTest::addColumn<bool>("across");
    QTest::newRow("renameat2") << Method::Best << false;
    QTest::newRow("emulated: link, then the unlink refused") << Method::Emulated << false;
    QTest::newRow("across: copy, then the unlink refused") << Method::Best << true;
}

void TestFileMove::originalThatCannotBeRemovedStaysTheOnlyOne()
{
    QFETCH(Method, method);
    QFETCH(bool, across);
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
    makeFile(locked + u"/file"_s, "content", 0666);
    QCOMPARE(::chmod(bytes(locked).constData(), 0555), 0);
    const QString open = across ? other->path() : dir.filePath(u"open"_s);
    if (!across)
        QVERIFY(QDir().mkdir(open));
    QCOMPARE(::chmod(bytes(open).constData(), 0777), 0);
    QCOMPARE(::chmod(bytes(dir.path()).constData(), 0755), 0);
    int error = 0;
    {
        Unprivileged user;
        if (!user.ok())
            QSKIP("cannot run as an ordinary user");
        error = FileMove::moveWithoutReplacing(bytes(locked + u"/file"_s), bytes(open + u"/file"_s),
                                               method);
    }
    QCOMPARE(error, EACCES);
    QCOMPARE(contentOf(locked + u"/file"_s), QByteArray("content"));
    QVERIFY(!QFileInfo::exists(open + u"/file"_s));
    QCOMPARE(::chmod(bytes(locked).constData(), 0755), 0);
}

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
