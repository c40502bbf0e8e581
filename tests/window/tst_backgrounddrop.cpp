// A drop on the real window, whose walk runs on a thread of its own, against the walk done one
// entry at a time on the window's thread over the same tree: the same rows in the same order
// with the same attributes and numbers, and the same folder tree, also where another drop, a
// Clear or a switch of the folder-content option comes in the middle.
#include "DropEvents.h"
#include "FormFixture.h"
#include "TreePaths.h"
#include "collect/FolderTree.h"
#include "collect/FolderWalk.h"
#include "list/TdxMemData.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The window, with a hook after each entry's folders are in the tree.
class HookedForm : public TForm1
{
public:
    using TForm1::TForm1;
    std::function<void(const QString &)> afterEntry;

    void AddToTree(const QString &path) override
    {
        TForm1::AddToTree(path);
        if (afterEntry)
            afterEntry(path);
    }
};

// Every row in table order: name, attributes and, but for the list file, which does not keep
// it, the number.
QStringList describeRows(const TdxMemData &table, bool withNumbers = true)
{
    QStringList rows;
    table.rows().forEach([&](const ListRow *row) {
        rows.append(u"%1|%2"_s.arg(TdxMemData::fileNameText(row)).arg(row->attributes)
                    + (withNumbers ? u"|%1"_s.arg(row->recId) : QString()));
    });
    return rows;
}

bool makeFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

// The walk on one thread: the table and the tree as a drop of the paths gave them before the
// walk had a thread of its own. Where a Clear or another drop came in the middle, or the
// option was switched, the entry after which it happened is given.
struct Reference
{
    TdxMemData table;
    FolderTree tree {FolderTree::nativeSeparator()};
    int entries = 0;

    int clearAfter = -1;
    int innerAfter = -1;
    QStringList innerPaths;
    int switchAt = -1; // the option is !content from this entry on
    bool content = true;

    void take(const QStringList &paths)
    {
        table.open();
        FolderWalk walk([this](const QString &path, quint32 attributes, int) {
            if (entries == clearAfter)
                clear();
            table.insertRecord(table.recordCount() + 1, path, qint32(attributes));
            tree.AddToTree(path);
            ++entries;
            if (entries == innerAfter) {
                FolderWalk inner([this](const QString &innerPath, quint32 innerAttributes, int) {
                    table.insertRecord(table.recordCount() + 1, innerPath, qint32(innerAttributes));
                    tree.AddToTree(innerPath);
                    return content;
                });
                for (const QString &innerPath : std::as_const(innerPaths))
                    inner.walk(innerPath);
            }
            return switchAt >= 0 && entries >= switchAt ? !content : content;
        });
        for (const QString &path : paths)
            walk.walk(path);
        if (entries == clearAfter)
            clear();
    }

    void clear()
    {
        table.close();
        table.open();
        tree.ClearTree();
    }
};

} // namespace

class TestBackgroundDrop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void sameAsTheWalkOnOneThread_data();
    void sameAsTheWalkOnOneThread();

private:
    QTemporaryDir m_files;
    QString m_top;
    QString m_other;
};

void TestBackgroundDrop::initTestCase()
{
    QVERIFY(m_files.isValid());
    m_top = m_files.filePath(u"top"_s);
    m_other = m_files.filePath(u"other"_s);
    // Several batches of entries: 30 folders of 60 files.
    for (int folder = 0; folder < 30; ++folder) {
        const QString dir = m_top + u"/d%1"_s.arg(folder, 2, 10, QLatin1Char('0'));
        QVERIFY(QDir().mkpath(dir));
        for (int file = 0; file < 60; ++file)
            QVERIFY(makeFile(QFile::encodeName(dir + u"/f%1.txt"_s.arg(file))));
    }
    // Far more subfolders in one folder than are read ahead at a time, every third one with a
    // file.
    for (int folder = 0; folder < 300; ++folder) {
        const QString dir = m_top + u"/wide/w%1"_s.arg(folder);
        QVERIFY(QDir().mkpath(dir));
        if (folder % 3 == 0)
            QVERIFY(makeFile(QFile::encodeName(dir + u"/x.txt"_s)));
    }
    // Deeper than the walk holds folders open, a link back to an ancestor, a name that is not
    // UTF-8 and one with a line break.
    QString deep = m_top + u"/chain"_s;
    for (int level = 0; level < int(FolderWalk::MaxOpenFolders) + 6; ++level)
        deep += u"/l%1"_s.arg(level);
    QVERIFY(QDir().mkpath(deep));
    QVERIFY(makeFile(QFile::encodeName(deep + u"/bottom.txt"_s)));
    QVERIFY(QFile::link(m_top, m_top + u"/d03/back to top"_s));
    QVERIFY(makeFile(QFile::encodeName(m_top) + "/d05/not utf-8 \xff\xfe.txt"));
    QVERIFY(makeFile(QFile::encodeName(m_top) + "/d05/two\nlines.txt"));
    for (int folder = 0; folder < 3; ++folder) {
        const QString dir = m_other + u"/o%1"_s.arg(folder);
        QVERIFY(QDir().mkpath(dir));
        for (int file = 0; file < 40; ++file)
            QVERIFY(makeFile(QFile::encodeName(dir + u"/g%1.txt"_s.arg(file))));
    }
}

void TestBackgroundDrop::cleanupTestCase()
{
    // Qt's own removal cannot name the file that is not UTF-8.
    ::unlink((QFile::encodeName(m_top) + "/d05/not utf-8 \xff\xfe.txt").constData());
}

void TestBackgroundDrop::sameAsTheWalkOnOneThread_data()
{
    QTest::addColumn<QString>("during");
    QTest::addColumn<int>("atEntry");
    QTest::addColumn<int>("pumpInterval");
    for (const int interval : {0, 5}) {
        const QByteArray pumps = interval ? " (pumps every 5 ms)" : " (pumps at every entry)";
        QTest::newRow("nothing" + pumps) << u"nothing"_s << 0 << interval;
        QTest::newRow("a drop at the first entry" + pumps) << u"drop"_s << 1 << interval;
        QTest::newRow("a drop in the middle" + pumps) << u"drop"_s << 900 << interval;
        QTest::newRow("Clear at the first entry" + pumps) << u"clear"_s << 1 << interval;
        QTest::newRow("Clear in the middle" + pumps) << u"clear"_s << 900 << interval;
        QTest::newRow("option off in the middle" + pumps) << u"option off"_s << 700 << interval;
        QTest::newRow("option off at the first entry" + pumps) << u"option off"_s << 1 << interval;
        QTest::newRow("option on at the first entry" + pumps) << u"option on"_s << 1 << interval;
    }
}

void TestBackgroundDrop::sameAsTheWalkOnOneThread()
{
    QFETCH(QString, during);
    QFETCH(int, atEntry);
    QFETCH(int, pumpInterval);
    FormFixture f(false);
    auto *form = f.createAs<HookedForm>();
    form->setPumpInterval(pumpInterval);
    auto *option = form->findChild<QCheckBox *>(u"CheckBox1"_s);
    option->setChecked(during != u"option on"_s);
    QSignalSpy saved(form, &TForm1::listFileSaved);
    QStringList rowsAtSave;
    connect(form, &TForm1::listFileSaved, form,
            [&] { rowsAtSave = describeRows(*form->table(), false); });

    const QStringList paths {m_top, m_files.filePath(u"no such file"_s), m_top + u"/d07"_s};
    Reference reference;
    reference.content = option->isChecked();
    // Where the other drop or the Clear actually came: at a pump, which need not follow the
    // entry it was asked at.
    int entries = 0;
    int innerAfter = -1;
    int clearAfter = -1;
    form->afterEntry = [&](const QString &path) {
        if (path.startsWith(m_other)) {
            if (innerAfter < 0)
                innerAfter = entries;
            return;
        }
        ++entries;
        if (entries != atEntry)
            return;
        if (during == u"drop"_s) {
            sendDrop(form, {m_other});
        } else if (during == u"clear"_s) {
            QMetaObject::invokeMethod(
                    form,
                    [&] {
                        clearAfter = entries;
                        form->Button1Click();
                    },
                    Qt::QueuedConnection);
        } else if (during.startsWith(u"option"_s)) {
            option->setChecked(during == u"option on"_s);
        }
    };
    sendDrop(form, paths);
    const int drops = during == u"drop"_s ? 2 : 1;
    QTRY_COMPARE_WITH_TIMEOUT(saved.count(), drops, 20000);
    // A Clear asked for near the end may come after the drop.
    if (during == u"clear"_s)
        QTRY_VERIFY(clearAfter >= 0);

    if (during == u"drop"_s) {
        QVERIFY(innerAfter >= atEntry);
        reference.innerAfter = innerAfter;
        reference.innerPaths = {m_other};
    } else if (during == u"clear"_s) {
        QVERIFY(clearAfter >= atEntry);
        reference.clearAfter = clearAfter;
    } else if (during.startsWith(u"option"_s)) {
        reference.switchAt = atEntry;
    }
    reference.take(paths);
    QCOMPARE(entries, reference.entries);
    const QStringList rows = describeRows(*form->table());
    QCOMPARE(rows, describeRows(reference.table));
    QCOMPARE(treePaths(*form->folderTree()), treePaths(reference.tree));
    TdxMemData written;
    written.LoadFromBinaryFile(form->listFilePath());
    QCOMPARE(describeRows(written, false), rowsAtSave);
    // The option changed what was walked where it was switched.
    if (during == u"option off"_s)
        QVERIFY(rows.size() < 2300);
    if (during == u"option on"_s)
        QVERIFY(rows.size() > 2300);
}

QTEST_MAIN(TestBackgroundDrop)
#include "tst_backgrounddrop.moc"
