// The folder walk on real folders: pre-order, what the visitor decides, links back to an
// ancestor, unreadable paths, and errors thrown by the visitor. Every case runs twice: with the
// folders listed as the walk goes, and read whole ahead of it on another thread.
#include "Unprivileged.h"
#include "collect/FolderReadAhead.h"
#include "collect/FolderWalk.h"
#include "platform/AppError.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

#include <sys/resource.h>

namespace {

struct Visit
{
    QString path; // relative to the test folder
    quint32 attributes;
    int error;
};

} // namespace

class TestFolderWalk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data();
    void init();
    void cleanup();
    void deepChainUnderTheCommonFileLimit();
    void noDescriptorLeftEndsTheWalkWithTheReason();
    void preOrderDepthFirst();
    void visitorDecidesWhereToDescend_data();
    void visitorDecidesWhereToDescend();
    void attributesAndErrorsReachTheVisitor();
    void linkBackToAnAncestorIsNotEnteredAgain();
    void linkToAnotherFolderIsEntered();
    void unreadableFolderIsVisitedButNotListed();
    void errorFromTheVisitorEndsTheWalkAndLeavesItReusable();
    void stopEndsTheWalkAfterTheCurrentEntry_data();
    void stopEndsTheWalkAfterTheCurrentEntry();

private:
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString relative(const QString &absolute) const
    {
        return QDir(m_dir.path()).relativeFilePath(absolute);
    }
    void makeFile(const QString &relative)
    {
        QFile file(path(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Walks the paths with one walk object; descend answers the visitor's question.
    QList<Visit> walk(const QStringList &paths,
                      const std::function<bool(const QString &)> &descend = {})
    {
        QList<Visit> visits;
        FolderWalk walker([&](const QString &entry, quint32 attributes, int error) {
            visits.append({relative(entry), attributes, error});
            return descend ? descend(relative(entry)) : true;
        });
        prepare(walker);
        for (const QString &p : paths)
            walker.walk(path(p));
        return visits;
    }
    // The walk as the case's row has it.
    void prepare(FolderWalk &walker) { walker.setReadAhead(m_readAhead.get()); }
    static QStringList pathsOf(const QList<Visit> &visits)
    {
        QStringList paths;
        for (const Visit &visit : visits)
            paths.append(visit.path);
        return paths;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<FolderReadAhead> m_readAhead;
};

void TestFolderWalk::initTestCase_data()
{
    QTest::addColumn<bool>("readAhead");
    QTest::newRow("listed as it goes") << false;
    QTest::newRow("read ahead") << true;
}

void TestFolderWalk::cleanup()
{
    m_readAhead.reset();
}

void TestFolderWalk::init()
{
    QFETCH_GLOBAL(bool, readAhead);
    if (readAhead)
        m_readAhead = std::make_unique<FolderReadAhead>();
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QDir root;
    QVERIFY(root.mkpath(path(QStringLiteral("top/sub/deeper"))));
    QVERIFY(root.mkpath(path(QStringLiteral("top/empty"))));
    makeFile(QStringLiteral("top/a.txt"));
    makeFile(QStringLiteral("top/.hidden"));
    makeFile(QStringLiteral("top/sub/b.txt"));
    makeFile(QStringLiteral("top/sub/deeper/c.txt"));
    makeFile(QStringLiteral("one.txt"));
}

void TestFolderWalk::deepChainUnderTheCommonFileLimit()
{
    // 1,100 folders deep, with a file and a second folder at every level: far more than the
    // 1,024 files a process may commonly hold open, far less than the longest path.
    constexpr int Depth = 1100;
    // On a tmpfs where there is one: making and removing 3,300 folders on a disk takes seconds.
    const bool shm = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    QTemporaryDir where(shm ? QStringLiteral("/dev/shm/tamberlink-test-XXXXXX") : QString());
    QVERIFY(where.isValid());
    QString folder = where.filePath(QStringLiteral("chain"));
    const QString top = folder;
    QVERIFY(QDir().mkdir(folder));
    for (int level = 0; level < Depth; ++level) {
        QVERIFY(QDir().mkdir(folder + QStringLiteral("/d")));
        QVERIFY(QDir().mkdir(folder + QStringLiteral("/e")));
        QFile file(folder + QStringLiteral("/f"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        folder += QStringLiteral("/d");
    }
    struct rlimit saved;
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit common = saved;
    common.rlim_cur = 1024;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &common), 0);
    QList<Visit> visits;
    FolderWalk walker([&](const QString &entry, quint32 attributes, int error) {
        visits.append({QDir(where.path()).relativeFilePath(entry), attributes, error});
        return true;
    });
    prepare(walker);
    walker.walk(top);
    ::setrlimit(RLIMIT_NOFILE, &saved);

    QCOMPARE(visits.size(), 1 + 3 * Depth);
    int folders = 0;
    for (const Visit &visit : std::as_const(visits)) {
        QCOMPARE(visit.error, 0);
        folders += visit.attributes == FileSystem::AttributeDirectory ? 1 : 0;
    }
    QCOMPARE(folders, 1 + 2 * Depth);
    QCOMPARE(visits.constLast().path.count(QLatin1Char('/')), Depth);

    // The walk needs no higher limit than that; the program raises its own at start.
    QVERIFY(FileSystem::raiseOpenFileLimit());
    struct rlimit raised;
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &raised), 0);
    QVERIFY(raised.rlim_cur >= saved.rlim_cur);
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

// With too few descriptors for the folders held open, the walk does not skip the folders it
// cannot open (a drop would keep part of a tree and say nothing): it ends with the reason.
void TestFolderWalk::noDescriptorLeftEndsTheWalkWithTheReason()
{
    QTemporaryDir where;
    QVERIFY(where.isValid());
    QString folder = where.filePath(QStringLiteral("chain"));
    const QString top = folder;
    QVERIFY(QDir().mkdir(folder));
    for (int level = 0; level < 300; ++level) {
        folder += QStringLiteral("/d");
        QVERIFY(QDir().mkdir(folder));
    }
    struct rlimit saved;
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The descriptors open now, and 8 more: the walk runs out long before MaxOpenFolders.
    const auto openNow =
            QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
    struct rlimit tight = saved;
    tight.rlim_cur = rlim_t(openNow + 8);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    int visited = 0;
    QString error;
    FolderWalk walker([&](const QString &, quint32, int) {
        ++visited;
        return true;
    });
    prepare(walker);
    try {
        walker.walk(top);
    } catch (const AppError &e) {
        error = e.message();
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);

    QCOMPARE(error, QStringLiteral("Too many open files"));
    QVERIFY2(visited > 1 && visited < 1 + 300, qPrintable(QString::number(visited)));
    // With descriptors again, the same walk object takes the whole chain.
    visited = 0;
    walker.walk(top);
    QCOMPARE(visited, 1 + 300);
}

void TestFolderWalk::preOrderDepthFirst()
{
    const QStringList paths = pathsOf(walk({QStringLiteral("top"), QStringLiteral("one.txt")}));
    QStringList expected = {QStringLiteral("top"),
                            QStringLiteral("top/a.txt"),
                            QStringLiteral("top/.hidden"),
                            QStringLiteral("top/sub"),
                            QStringLiteral("top/sub/b.txt"),
                            QStringLiteral("top/sub/deeper"),
                            QStringLiteral("top/sub/deeper/c.txt"),
                            QStringLiteral("top/empty"),
                            QStringLiteral("one.txt")};
    std::sort(expected.begin(), expected.end());
    QStringList sorted = paths;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, expected);

    // The listing order of a folder is the file system's, so check the shape: every entry
    // comes after its folder, and a folder's content follows it without a gap.
    QCOMPARE(paths.first(), QStringLiteral("top"));
    QCOMPARE(paths.last(), QStringLiteral("one.txt"));
    for (const QString &folder : {QStringLiteral("top/sub"), QStringLiteral("top/sub/deeper")}) {
        const qsizetype at = paths.indexOf(folder);
        qsizetype end = at + 1;
        while (end < paths.size() && paths.at(end).startsWith(folder + QLatin1Char('/')))
            ++end;
        QCOMPARE(paths.filter(folder + QLatin1Char('/')).size(), end - at - 1);
    }
}

void TestFolderWalk::visitorDecidesWhereToDescend_data()
{
    QTest::addColumn<QString>("refused"); // the folder the visitor does not want walked
    QTest::addColumn<QStringList>("missing");

    QTest::newRow("the dropped folder")
            << QStringLiteral("top")
            << QStringList {QStringLiteral("top/a.txt"), QStringLiteral("top/sub"),
                            QStringLiteral("top/sub/b.txt")};
    QTest::newRow("a folder inside")
            << QStringLiteral("top/sub")
            << QStringList {QStringLiteral("top/sub/b.txt"), QStringLiteral("top/sub/deeper"),
                            QStringLiteral("top/sub/deeper/c.txt")};
    QTest::newRow("every folder walked") << QString() << QStringList();
}

void TestFolderWalk::visitorDecidesWhereToDescend()
{
    QFETCH(QString, refused);
    QFETCH(QStringList, missing);

    const QStringList paths =
            pathsOf(walk({QStringLiteral("top")}, [&](const QString &p) { return p != refused; }));
    if (!refused.isEmpty())
        QVERIFY(paths.contains(refused)); // visited itself, only its content is left out
    for (const QString &p : missing)
        QVERIFY2(!paths.contains(p), qPrintable(p));
    QCOMPARE(paths.size(), 8 - (refused == QLatin1String("top") ? 7 : refused.isEmpty() ? 0 : 3));
}

void TestFolderWalk::attributesAndErrorsReachTheVisitor()
{
    const QList<Visit> visits =
            walk({QStringLiteral("top"), QStringLiteral("missing"), QStringLiteral("one.txt")});
    for (const Visit &visit : visits) {
        int error = 0;
        QCOMPARE(visit.attributes, FileSystem::GetFileAttributesW(path(visit.path), &error));
        QCOMPARE(visit.error, error);
    }
    const auto find = [&](const QString &p) {
        return *std::find_if(visits.begin(), visits.end(),
                             [&](const Visit &v) { return v.path == p; });
    };
    QCOMPARE(find(QStringLiteral("top/sub")).attributes, FileSystem::AttributeDirectory);
    QCOMPARE(find(QStringLiteral("top/.hidden")).attributes,
             FileSystem::AttributeArchive | FileSystem::AttributeHidden);
    const Visit missing = find(QStringLiteral("missing"));
    QCOMPARE(missing.attributes, FileSystem::InvalidFileAttributes);
    QVERIFY(FileSystem::isNotFoundFailure(missing.error));
}

void TestFolderWalk::linkBackToAnAncestorIsNotEnteredAgain()
{
    QVERIFY(QFile::link(path(QStringLiteral("top")), path(QStringLiteral("top/sub/up"))));
    const QList<Visit> visits = walk({QStringLiteral("top")});
    const QStringList paths = pathsOf(visits);
    // The link is an entry of its own, but nothing is reached through it.
    QVERIFY(paths.contains(QStringLiteral("top/sub/up")));
    QVERIFY(paths.filter(QStringLiteral("top/sub/up/")).isEmpty());
    QCOMPARE(paths.size(), 9);
    const Visit up = visits.at(paths.indexOf(QStringLiteral("top/sub/up")));
    QCOMPARE(up.attributes, FileSystem::AttributeReparsePoint | FileSystem::AttributeDirectory);

    // The guard is per walk down, not per object: the same walk takes the folder again.
    int count = 0;
    FolderWalk counting([&](const QString &, quint32, int) { return ++count, true; });
    counting.walk(path(QStringLiteral("top")));
    counting.walk(path(QStringLiteral("top")));
    QCOMPARE(count, 18);
}

void TestFolderWalk::linkToAnotherFolderIsEntered()
{
    QVERIFY(QFile::link(path(QStringLiteral("top/sub/deeper")), path(QStringLiteral("top/side"))));
    const QStringList paths = pathsOf(walk({QStringLiteral("top")}));
    // Not an ancestor: its content is collected under the link's own path too.
    QVERIFY(paths.contains(QStringLiteral("top/side/c.txt")));
    QVERIFY(paths.contains(QStringLiteral("top/sub/deeper/c.txt")));
}

void TestFolderWalk::unreadableFolderIsVisitedButNotListed()
{
    QVERIFY(QFile::setPermissions(path(QStringLiteral("top")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther));
    QVERIFY(QFile::setPermissions(path(QStringLiteral("top/sub")), QFileDevice::Permissions()));
    QStringList paths;
    {
        Unprivileged user;
        if (!user.ok())
            QSKIP("cannot act as an ordinary user here");
        paths = pathsOf(walk({QStringLiteral("top")}));
    }
    QFile::setPermissions(path(QStringLiteral("top/sub")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(paths.contains(QStringLiteral("top/sub")));
    QVERIFY(paths.filter(QStringLiteral("top/sub/")).isEmpty());
    QVERIFY(paths.contains(QStringLiteral("top/empty")));
}

void TestFolderWalk::errorFromTheVisitorEndsTheWalkAndLeavesItReusable()
{
    QStringList paths;
    bool fail = true;
    FolderWalk walker([&](const QString &entry, quint32, int) {
        paths.append(relative(entry));
        if (fail && entry.endsWith(QLatin1String("/b.txt")))
            throw std::runtime_error("stop");
        return true;
    });
    prepare(walker);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, walker.walk(path(QStringLiteral("top"))));
    QCOMPARE(paths.last(), QStringLiteral("top/sub/b.txt"));
    QVERIFY(!paths.contains(QStringLiteral("top/sub/deeper/c.txt")));

    // The folders the failed walk was inside are not remembered as being walked.
    fail = false;
    paths.clear();
    walker.walk(path(QStringLiteral("top")));
    QCOMPARE(paths.size(), 8);
}

void TestFolderWalk::stopEndsTheWalkAfterTheCurrentEntry_data()
{
    QTest::addColumn<QString>("top");
    QTest::newRow("folders held open") << QStringLiteral("top");
    // Below MaxOpenFolders a folder's names are read first and walked after: the stop must end
    // that loop too.
    QTest::newRow("folders read whole") << QStringLiteral("chain");
}

// Stopped from the visitor at any entry (as a handler run during the visit stops it), the walk
// has visited exactly the entries up to that one, and visits nothing more, not even a further
// path given to the same walk object.
void TestFolderWalk::stopEndsTheWalkAfterTheCurrentEntry()
{
    QFETCH(QString, top);
    if (top == QStringLiteral("chain")) {
        QString deep = top;
        QVERIFY(QDir().mkpath(path(deep)));
        for (std::size_t level = 0; level < FolderWalk::MaxOpenFolders + 3; ++level) {
            makeFile(deep + QStringLiteral("/f1"));
            makeFile(deep + QStringLiteral("/f2"));
            deep += QStringLiteral("/d");
            QVERIFY(QDir().mkdir(path(deep)));
        }
    }
    const QStringList whole = pathsOf(walk({top, QStringLiteral("one.txt")}));
    for (qsizetype stopAt = 1; stopAt <= whole.size(); ++stopAt) {
        QStringList visited;
        FolderWalk *self = nullptr;
        FolderWalk walker([&](const QString &entry, quint32, int) {
            visited.append(relative(entry));
            if (visited.size() == stopAt)
                self->stop();
            return true;
        });
        prepare(walker);
        self = &walker;
        walker.walk(path(top));
        walker.walk(path(QStringLiteral("one.txt")));
        QCOMPARE(visited, whole.mid(0, stopAt));
        QVERIFY(walker.stopped());
    }
}

QTEST_GUILESS_MAIN(TestFolderWalk)
#include "tst_folderwalk.moc"
