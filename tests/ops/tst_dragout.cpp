// The drag-out's pieces without a window: the start distance, the drop source's rules, the
// path list and the data made from it.
#include "list/TdxMemData.h"
#include "ops/DragOut.h"
#include "platform/AppError.h"
#include "platform/PathText.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;
using DragOut::DragStep;

Q_DECLARE_METATYPE(DragOut::DragStep)

class TestDragOut : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startDistance_data();
    void startDistance();
    void queryContinueDrag_data();
    void queryContinueDrag();
    void feedbackUsesTheDefaultCursors();
    void pathsInTheOrderGivenAndNoNameStopsThem();
    void dataHoldsOneFileUrlPerPathInOrder();
    void emptyListMakesNoData();
    void firstMissingPathRaisesTheSystemTextAndMakesNoData();
    void relativePathsAreTakenBelowTheBaseFolder();
    void errorNamesThePathThatFailed_data();
    void errorNamesThePathThatFailed();
};

void TestDragOut::startDistance_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("starts");
    // Each axis is compared on its own against 5. A move of 4 on both axes does not start, though
    // it would under a sum of 8 or a straight-line distance of about 5.66.
    QTest::newRow("still") << QPoint(0, 0) << false;
    QTest::newRow("4 right, 4 down") << QPoint(4, 4) << false;
    QTest::newRow("4 left, 4 up") << QPoint(-4, -4) << false;
    QTest::newRow("5 right") << QPoint(5, 0) << true;
    QTest::newRow("5 left") << QPoint(-5, 0) << true;
    QTest::newRow("5 down") << QPoint(0, 5) << true;
    QTest::newRow("5 up") << QPoint(0, -5) << true;
    QTest::newRow("5 up, 1 right") << QPoint(1, -5) << true;
    QTest::newRow("far") << QPoint(300, -200) << true;
}

void TestDragOut::startDistance()
{
    QFETCH(QPoint, move);
    QFETCH(bool, starts);
    // The press point is away from the origin, so the result depends on the difference alone.
    const QPoint pressed(120, 37);
    QCOMPARE(DragOut::startsDrag(pressed, pressed + move), starts);
}

void TestDragOut::queryContinueDrag_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<quint32>("keys");
    QTest::addColumn<DragStep>("step");
    const quint32 left = DragOut::LeftButtonKey;
    const quint32 right = DragOut::RightButtonKey;
    // Escape always cancels, and the right button cancels even with the left held. Otherwise, the
    // left button held continues and released drops, whatever other bits such as 0x10 are set.
    QTest::newRow("left held") << false << left << DragStep::Continue;
    QTest::newRow("left released") << false << 0u << DragStep::Drop;
    QTest::newRow("right pressed") << false << right << DragStep::Cancel;
    QTest::newRow("right with left held") << false << (left | right) << DragStep::Cancel;
    QTest::newRow("escape with left held") << true << left << DragStep::Cancel;
    QTest::newRow("escape after release") << true << 0u << DragStep::Cancel;
    QTest::newRow("middle button only") << false << 0x10u << DragStep::Drop;
    QTest::newRow("middle with left held") << false << (left | 0x10u) << DragStep::Continue;
}

void TestDragOut::queryContinueDrag()
{
    QFETCH(bool, escape);
    QFETCH(quint32, keys);
    QFETCH(DragStep, step);
    QCOMPARE(DragOut::QueryContinueDrag(escape, keys), step);
    // The codes the drop source answers with.
    QCOMPARE(quint32(DragStep::Drop), 0x00040100u);
    QCOMPARE(quint32(DragStep::Cancel), 0x00040101u);
    QCOMPARE(quint32(DragStep::Continue), 0u);
}

void TestDragOut::feedbackUsesTheDefaultCursors()
{
    // Every effect, including none and the high bit alone, gets the same answer.
    for (quint32 effect : {0u, 1u, 2u, 4u, 0x80000000u})
        QCOMPARE(DragOut::GiveFeedback(effect), 0x00040102u);
}

void TestDragOut::pathsInTheOrderGivenAndNoNameStopsThem()
{
    TdxMemData table;
    table.open();
    table.insertRecord(1, QStringLiteral("/a"), 32);
    table.insertRecord(2, QStringLiteral("/b"), 32);
    table.insertRecord(3, std::nullopt, 32);
    // Each insert lands above the rows before it, so the third record, with no name, is at index 0
    // and "/a" is at index 2.
    ListRow *a = table.rowAt(2);
    ListRow *b = table.rowAt(1);
    ListRow *nameless = table.rowAt(0);
    // pathsOf follows the order of the rows passed in, not the table's order.
    QCOMPARE(DragOut::pathsOf({b, a}), (QStringList {QStringLiteral("/b"), QStringLiteral("/a")}));
    QCOMPARE(DragOut::pathsOf({}), QStringList());
    try {
        // One nameless row makes the whole call throw, with the variant conversion's message; no
        // list comes back.
        DragOut::pathsOf({a, nameless, b});
        QFAIL("a row without a name became a path");
    } catch (const AppError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("Could not convert variant of type (Null) into type (OleStr)"));
    }
}

void TestDragOut::dataHoldsOneFileUrlPerPathInOrder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Names a hand-made URL gets wrong: blanks, "%", "#", "?", and letters beyond ASCII.
    const QStringList names = {QStringLiteral("plain.txt"),
                               QStringLiteral("with blank.txt"),
                               QStringLiteral("100% sure"),
                               QStringLiteral("#1 ?.txt"),
                               QString::fromUtf8("\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.txt"),
                               QStringLiteral("%41.txt")};
    QStringList paths;
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        // One entry is a folder, so folders are carried as well as files.
        if (name == QLatin1String("100% sure"))
            QVERIFY(QDir().mkdir(path));
        else
            QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        // prepend reverses the list, so the data must follow the order given, not the order of
        // creation.
        paths.prepend(path);
    }
    // An empty base folder goes with absolute paths.
    const std::unique_ptr<QMimeData> data = DragOut::MakeShellDataObject(QString(), paths);
    QVERIFY(data);
    QVERIFY(data->hasUrls());
    QVERIFY(data->formats().contains(QStringLiteral("text/uri-list")));
    const QList<QUrl> urls = data->urls();
    QCOMPARE(urls.size(), paths.size());
    for (qsizetype i = 0; i < urls.size(); ++i) {
        QVERIFY(urls[i].isLocalFile());
        QCOMPARE(urls[i].toLocalFile(), paths[i]);
        // What a file manager reads: the encoded URL decodes back to the very bytes of the path.
        const QByteArray encoded = urls[i].toEncoded();
        QVERIFY2(encoded.startsWith("file:///"), encoded.constData());
        QCOMPARE(QByteArray::fromPercentEncoding(encoded.mid(7)), paths[i].toUtf8());
    }
}

void TestDragOut::emptyListMakesNoData()
{
    // An empty list gives a null pointer, not empty data.
    QVERIFY(!DragOut::MakeShellDataObject(QString(), {}));
}

void TestDragOut::firstMissingPathRaisesTheSystemTextAndMakesNoData()
{
    QTemporaryDir dir;
    const QString there = dir.filePath(QStringLiteral("there.txt"));
    QVERIFY(QFile(there).open(QIODevice::WriteOnly));
    const QString gone = dir.filePath(QStringLiteral("gone.txt"));
    const QString alsoGone = dir.filePath(QStringLiteral("also gone/x.txt"));
    try {
        // The first missing path, gone, ends the call; the message is the system's text for it.
        DragOut::MakeShellDataObject(QString(), {there, gone, alsoGone});
        QFAIL("a missing path made data");
    } catch (const AppError &error) {
        QCOMPARE(error.message(), QStringLiteral("No such file or directory"));
    }
    // A link whose target is gone is still there to be copied.
    const QString link = dir.filePath(QStringLiteral("dangling"));
    // The link points at the missing file, but the link itself exists, so it is accepted.
    QVERIFY(QFile::link(gone, link));
    QVERIFY(DragOut::MakeShellDataObject(QString(), {link}));
}

void TestDragOut::relativePathsAreTakenBelowTheBaseFolder()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    QVERIFY(QFile(dir.filePath(QStringLiteral("sub/f.txt"))).open(QIODevice::WriteOnly));
    // The relative path is taken below dir.path(), while the absolute one is used as it is.
    const std::unique_ptr<QMimeData> data = DragOut::MakeShellDataObject(
            dir.path(), {QStringLiteral("sub/f.txt"), dir.filePath(QStringLiteral("sub"))});
    QVERIFY(data);
    // value() gives an empty URL instead of reading past the list's end, so a short list fails the
    // comparison.
    QCOMPARE(data->urls().value(0).toLocalFile(), dir.filePath(QStringLiteral("sub/f.txt")));
    QCOMPARE(data->urls().value(1).toLocalFile(), dir.filePath(QStringLiteral("sub")));
}

void TestDragOut::errorNamesThePathThatFailed_data()
{
    // Paths below the test folder, "!" marking the one that is not there; a base folder of "."
    // stands for the test folder.
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QString>("failed"); // below the test folder, unless relative
    QTest::addColumn<QString>("message");
    QTest::newRow("the first missing of two, after one that is there")
            << QStringList {u"there"_s, u"!gone"_s, u"!also gone"_s} << false << u"gone"_s
            << u"No such file or directory"_s;
    // "there" is a plain file, so a path through it fails with "Not a directory".
    QTest::newRow("a file where a folder should be") << QStringList {u"there/inside"_s} << false
                                                     << u"there/inside"_s << u"Not a directory"_s;
    // With a base folder, the error carries "gone" as it was given, not the path joined to the
    // base.
    QTest::newRow("relative: the path as given, not as it was taken")
            << QStringList {u"there"_s, u"!gone"_s} << true << u"gone"_s
            << u"No such file or directory"_s;
    // The literal holds U+00E9; toLatin1 below turns it into the single byte E9.
    QTest::newRow("a name that is not UTF-8: its own bytes")
            << QStringList {u"there"_s, u"!caf\xE9"_s} << false << u"caf\xE9"_s
            << u"No such file or directory"_s;
}

void TestDragOut::errorNamesThePathThatFailed()
{
    QFETCH(QStringList, paths);
    QFETCH(bool, relative);
    QFETCH(QString, failed);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // Only "there" is created, so every name marked "!" is missing.
    QVERIFY(QFile(dir.filePath(u"there"_s)).open(QIODevice::WriteOnly));
    // The names' bytes are their Latin-1: "\xE9" is the byte E9, not UTF-8 on its own. A path
    // in the table is the text of its bytes.
    const auto textOf = [&](const QString &name) {
        const QByteArray bytes = name.toLatin1();
        return relative ? PathText::fromBytes(bytes)
                        : PathText::fromBytes(QFile::encodeName(dir.path()) + '/' + bytes);
    };
    QStringList given;
    for (const QString &path : paths)
        given.append(textOf(path.startsWith(u'!') ? path.sliced(1) : path));
    try {
        // A base folder is passed only for relative rows.
        DragOut::MakeShellDataObject(relative ? dir.path() : QString(), given);
        QFAIL("a path that is not there made data");
    } catch (const DragOut::PathError &error) {
        QCOMPARE(error.message(), message);
        // The expected path is built by the same textOf as the inputs, so both sides carry the
        // same escapes.
        QCOMPARE(error.path(), textOf(failed));
    }
}

QTEST_GUILESS_MAIN(TestDragOut)
#include "tst_dragout.moc"
