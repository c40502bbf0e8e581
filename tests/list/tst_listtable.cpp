// The list table: where rows go, how they are numbered, the cursor, and the closed state.
#include "list/AnsiText.h"
#include "list/TdxMemData.h"
#include "platform/AppError.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Returns the file-name text of each row in the order rows() visits them, which the tests treat as
// the table's top-to-bottom order; a row with a null name gives an empty QString.
QStringList names(const TdxMemData &table)
{
    QStringList result;
    table.rows().forEach([&](ListRow *row) { result.append(TdxMemData::fileNameText(row)); });
    return result;
}

// Returns each row's recId in the same order as names(), so the two lists line up row by row.
QList<int> recIds(const TdxMemData &table)
{
    QList<int> result;
    table.rows().forEach([&](ListRow *row) { result.append(row->recId); });
    return result;
}

void add(TdxMemData &table, const QString &path)
{
    // Asks for recId recordCount() + 1 with attributes 32; on three rows that asks for 4. The
    // tests show the new row lands above the current row and becomes current.
    table.insertRecord(table.recordCount() + 1, path, 32);
}

// What a start-up does: load rows in file order, then walk to the end.
void loadAndWalk(TdxMemData &table, const QStringList &paths)
{
    // Rows appended between beginLoad and endLoad keep file order and are numbered 1, 2, 3 in that
    // order. The walk afterwards leaves the current row on the last one, index 2 for three rows.
    table.beginLoad();
    for (const QString &path : paths) {
        ListRow *row = table.appendLoaded();
        table.setStoredName(row, path.toUtf8());
    }
    table.endLoad();
    table.first();
    while (!table.eof())
        table.next();
}

} // namespace

// Each slot builds its own TdxMemData, so no state carries over between tests.
class TestListTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newRowsGoAboveTheCurrentRow();
    void rowsAfterAStartGoAboveTheLastLoadedRow();
    void aClickedRowBecomesTheInsertionPoint();
    void recIdRule_data();
    void recIdRule();
    void numbersAreNotReusedAndRestartAfterClear();
    void walkVisitsEveryRowOnceAndEndsOnTheLast();
    void emptyTableSetsTheEndAtOnce();
    void closedTableRefusesWalksAndInserts();
    void pendingInsertIsPostedOrCancelled();
    void deletingKeepsOrderAndMovesCurrentToTheFollowingRow();
    void valuesMayBeNull();
    void manyInsertsAtOnePlaceAndElsewhere();
    void namesKeepTheirBytesThroughRemovalsAndLoads();
    void storedNamesKeepEveryLength_data();
    void storedNamesKeepEveryLength();
    void runOfInsertsIsToldOnce();
};

void TestListTable::newRowsGoAboveTheCurrentRow()
{
    TdxMemData table;
    table.open();
    // Each new row becomes current at index 0, so the next add goes above it again: A, B and C end
    // up as C B A with recIds 3 2 1.
    add(table, QStringLiteral("A"));
    add(table, QStringLiteral("B"));
    add(table, QStringLiteral("C"));
    QCOMPARE(names(table),
             QStringList({QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    QCOMPARE(recIds(table), QList<int>({3, 2, 1}));
    QCOMPARE(table.currentIndex(), 0);
}

void TestListTable::rowsAfterAStartGoAboveTheLastLoadedRow()
{
    TdxMemData table;
    loadAndWalk(table, {QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")});
    QCOMPARE(recIds(table), QList<int>({1, 2, 3}));
    QCOMPARE(table.currentIndex(), 2);
    // The walk left A current at index 2, so D goes between B and A and takes recId 4, since count
    // 3 + 1 is free.
    add(table, QStringLiteral("D"));
    QCOMPARE(names(table),
             QStringList({QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("D"),
                          QStringLiteral("A")}));
    QCOMPARE(table.currentRow()->recId, 4);
    // D is now current, so E goes directly above it and not above A.
    add(table, QStringLiteral("E"));
    QCOMPARE(names(table),
             QStringList({QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("E"),
                          QStringLiteral("D"), QStringLiteral("A")}));
}

void TestListTable::aClickedRowBecomesTheInsertionPoint()
{
    TdxMemData table;
    table.open();
    for (const char *name : {"A", "B", "C"})
        add(table, QString::fromLatin1(name));
    // After three adds the order is C B A, so index 1 is B and D is placed between C and B.
    table.setCurrentIndex(1); // B
    add(table, QStringLiteral("D"));
    QCOMPARE(names(table),
             QStringList({QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("B"),
                          QStringLiteral("A")}));
}

void TestListTable::recIdRule_data()
{
    // The rule these rows show: a value above every recId used so far is kept; otherwise the row
    // gets the highest used so far plus one, starting from 0 on an empty table.
    QTest::addColumn<QList<int>>("passed"); // 0 stands for a null value
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("count plus one") << QList<int> {1, 2, 3} << QList<int> {1, 2, 3};
    // 5 is kept, 1 is not above 5 so it becomes 6, and 9 is above 6 so it is kept.
    QTest::newRow("higher value kept") << QList<int> {5, 1, 9} << QList<int> {5, 6, 9};
    QTest::newRow("lower or equal value replaced") << QList<int> {3, 3, 2} << QList<int> {3, 4, 5};
    // Nulls become 1 and 2, 7 is kept, and the last null becomes 8, one past the highest.
    QTest::newRow("null takes the next") << QList<int> {0, 0, 7, 0} << QList<int> {1, 2, 7, 8};
    // On an empty table the highest is 0, so -4 becomes 1 and -1 becomes 2.
    QTest::newRow("negative replaced") << QList<int> {-4, -1} << QList<int> {1, 2};
}

void TestListTable::recIdRule()
{
    QFETCH(QList<int>, passed);
    QFETCH(QList<int>, expected);
    TdxMemData table;
    table.open();
    QList<int> got;
    for (int value : passed) {
        // Maps the 0 marker to std::nullopt; the attributes value 0 plays no part in the
        // numbering.
        table.insertRecord(value ? std::optional<qint32>(value) : std::nullopt, QStringLiteral("x"),
                           0);
        got.append(table.currentRow()->recId);
    }
    QCOMPARE(got, expected);
}

void TestListTable::numbersAreNotReusedAndRestartAfterClear()
{
    TdxMemData table;
    table.open();
    for (const char *name : {"A", "B", "C"})
        add(table, QString::fromLatin1(name));
    // Row 0 is C with recId 3, the highest. Deleting it does not lower the highest number used.
    table.deleteRows({table.rowAt(0)}); // C
    add(table, QStringLiteral("D")); // passes count + 1 = 3, which is taken
    QCOMPARE(table.currentRow()->recId, 4);
    table.close();
    table.open();
    add(table, QStringLiteral("E"));
    // close() and open() reset the numbering, so count + 1 = 1 is accepted again.
    QCOMPARE(table.currentRow()->recId, 1);
}

void TestListTable::walkVisitsEveryRowOnceAndEndsOnTheLast()
{
    TdxMemData table;
    table.open();
    for (const char *name : {"A", "B", "C", "D"})
        add(table, QString::fromLatin1(name));
    QStringList visited;
    // first() on a non-empty table clears eof and makes index 0 current.
    table.first();
    QVERIFY(!table.eof());
    while (!table.eof()) {
        visited.append(table.fileNameOfCurrent());
        table.next();
    }
    QCOMPARE(visited, names(table));
    QCOMPARE(table.currentIndex(), 3);
    // Going on past the end stays on the last row.
    table.next();
    // A next() at the end sets eof but leaves the cursor on index 3, and first() clears eof again.
    QVERIFY(table.eof());
    QCOMPARE(table.currentIndex(), 3);
    table.first();
    QVERIFY(!table.eof());
    QCOMPARE(table.currentIndex(), 0);
}

void TestListTable::emptyTableSetsTheEndAtOnce()
{
    TdxMemData table;
    table.open();
    // With no rows, first() sets eof at once and leaves no current row, so fileNameOfCurrent()
    // gives an empty QString rather than throwing.
    table.first();
    QVERIFY(table.eof());
    QCOMPARE(table.currentIndex(), -1);
    QVERIFY(!table.currentRow());
    QCOMPARE(table.fileNameOfCurrent(), QString());
}

void TestListTable::closedTableRefusesWalksAndInserts()
{
    TdxMemData table;
    // A table that was never opened is inactive.
    QVERIFY(!table.active());
    const QString expected =
            QStringLiteral("dxMemData1: Cannot perform this operation on a closed dataset");
    // Returns the AppError message, or an empty QString when nothing throws, so an operation that
    // does not throw fails the comparison.
    auto messageOf = [](auto &&operation) {
        try {
            operation();
        } catch (const AppError &error) {
            return error.message();
        }
        return QString();
    };
    QCOMPARE(messageOf([&] { table.first(); }), expected);
    QCOMPARE(messageOf([&] { table.next(); }), expected);
    QCOMPARE(messageOf([&] { table.insertRecord(1, QStringLiteral("x"), 1); }), expected);
    QCOMPARE(messageOf([&] { table.fileNameOfCurrent(); }), expected);
    // The refused insertRecord added no row.
    QCOMPARE(table.recordCount(), 0);
    // Deactivating discards every row.
    table.open();
    add(table, QStringLiteral("A"));
    // close() drops the rows, and the next open() starts empty rather than restoring them.
    table.close();
    QCOMPARE(table.recordCount(), 0);
    table.open();
    QCOMPARE(table.recordCount(), 0);
}

void TestListTable::pendingInsertIsPostedOrCancelled()
{
    TdxMemData table;
    table.open();
    for (const char *name : {"A", "B", "C"})
        add(table, QString::fromLatin1(name));
    table.setCurrentIndex(1); // B
    // The pending row is placed at the current index, 1, which pushes B down. It has no name and
    // already holds recId 4.
    table.insert();
    QCOMPARE(table.state(), TdxMemData::State::Insert);
    QCOMPARE(table.recordCount(), 4);
    QCOMPARE(table.currentIndex(), 1);
    QVERIFY(!table.currentRow()->hasFileName);
    QCOMPARE(table.currentRow()->recId, 4);
    // cancel() takes the pending row out and returns to Browse; the cursor stays at index 1, which
    // is B again.
    table.cancel();
    QCOMPARE(table.state(), TdxMemData::State::Browse);
    QCOMPARE(names(table),
             QStringList({QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    QCOMPARE(table.currentIndex(), 1);

    // Focusing another row stores it.
    table.insert();
    // Moving the cursor posts the pending row with its null name. The order becomes C, null, B, A,
    // so index 3 is A.
    table.setCurrentIndex(3);
    QCOMPARE(table.state(), TdxMemData::State::Browse);
    QCOMPARE(table.recordCount(), 4);
    QCOMPARE(names(table),
             QStringList(
                     {QStringLiteral("C"), QString(), QStringLiteral("B"), QStringLiteral("A")}));
    // A new entry while an insert is pending stores the pending row first.
    table.insert();
    // The pending row is posted before D goes in, so the count goes from 4 to 6.
    add(table, QStringLiteral("D"));
    QCOMPARE(table.recordCount(), 6);
    QCOMPARE(table.state(), TdxMemData::State::Browse);
}

void TestListTable::deletingKeepsOrderAndMovesCurrentToTheFollowingRow()
{
    TdxMemData table;
    table.open();
    for (const char *name : {"A", "B", "C", "D", "E"})
        add(table, QString::fromLatin1(name));
    // E D C B A: remove D and B.
    table.deleteRows({table.rowAt(3), table.rowAt(1)});
    QCOMPARE(names(table),
             QStringList({QStringLiteral("E"), QStringLiteral("C"), QStringLiteral("A")}));
    QCOMPARE(table.fileNameOfCurrent(), QStringLiteral("A"));
    table.deleteRows({table.rowAt(2)});
    // Nothing follows A, so the cursor falls back to C, which is now the last row.
    QCOMPARE(table.fileNameOfCurrent(), QStringLiteral("C")); // the last row when nothing follows
    table.deleteRows({table.rowAt(0), table.rowAt(1)});
    // Once every row is gone the current index is -1.
    QVERIFY(table.isEmpty());
    QCOMPARE(table.currentIndex(), -1);
}

void TestListTable::valuesMayBeNull()
{
    TdxMemData table;
    table.open();
    // All three null values give a row with neither flag set.
    table.insertRecord(std::nullopt, std::nullopt, std::nullopt);
    const ListRow *row = table.currentRow();
    QVERIFY(!row->hasFileName);
    QVERIFY(!row->hasAttributes);
    QCOMPARE(TdxMemData::fileNameText(row), QString());
    // An empty but non-null QString still counts as a name, unlike nullopt. Attributes of -1 are
    // stored as given.
    table.insertRecord(2, QString(), -1);
    QVERIFY(table.currentRow()->hasFileName);
    QCOMPARE(table.currentRow()->attributes, -1);
}

void TestListTable::manyInsertsAtOnePlaceAndElsewhere()
{
    // The gap buffer under the table must keep order while the insertion point jumps about.
    TdxMemData table;
    table.open();
    QStringList expected;
    int counter = 0;
    for (int round = 0; round < 40; ++round) {
        // 40 rounds of 50 adds give 2000 rows. Multiplying by 7919 modulo the count moves the
        // insertion point around the table between rounds.
        const int at = table.isEmpty() ? 0 : (round * 7919) % table.recordCount();
        if (!table.isEmpty())
            table.setCurrentIndex(at);
        for (int i = 0; i < 50; ++i) {
            const QString name = QString::number(counter++);
            add(table, name);
            // Each add goes above the row it made current, so within a round the newest name sits
            // at at and the earlier ones move down.
            expected.insert(table.isEmpty() ? 0 : at, name);
        }
    }
    QCOMPARE(names(table), expected);
    // indexOf on every 97th row must agree with rowAt after all that shuffling.
    for (int i = 0; i < table.recordCount(); i += 97)
        QCOMPARE(table.indexOf(table.rowAt(i)), i);
}

// Names are kept together in large blocks; removing most rows stores the rest again. Every name
// keeps its bytes through that, a load that failed and put the old rows back, and a Clear.
void TestListTable::namesKeepTheirBytesThroughRemovalsAndLoads()
{
    TdxMemData table;
    table.open();
    const auto nameOf = [](int i) {
        // Each name is its prefix plus 100 to 149 copies of a letter, so every name is well over
        // 100 bytes.
        return QStringLiteral("/files/%1/").arg(i) + QString(100 + i % 50, QChar(u'a' + i % 26));
    };
    constexpr int Rows = 30000;
    for (int i = 0; i < Rows; ++i)
        add(table, nameOf(i));
    // Two rows of three go: far more than half the names' bytes.
    QList<ListRow *> doomed;
    // With no deletions, the i-th add got recId i + 1. Keeping multiples of 3 keeps the names i
    // where (i + 1) % 3 == 0. They are listed from the highest i down because the newest rows sit
    // on top.
    table.rows().forEach([&](ListRow *row) {
        if (row->recId % 3 != 0)
            doomed.append(row);
    });
    table.deleteRows(doomed);
    QStringList expected;
    for (int i = Rows - 1; i >= 0; --i)
        if ((i + 1) % 3 == 0)
            expected.append(nameOf(i));
    QCOMPARE(names(table), expected);
    table.rows().forEach(
            [](ListRow *row) { QCOMPARE(row->fileName.constData()[row->fileName.size()], '\0'); });

    table.beginLoad();
    table.setStoredName(table.appendLoaded(), "/loaded");
    // abandonLoad drops the row loaded since beginLoad and leaves the earlier rows unchanged.
    table.abandonLoad();
    QCOMPARE(names(table), expected);
    add(table, QStringLiteral("/after"));
    QCOMPARE(names(table).size(), expected.size() + 1);
    table.close();
    table.open();
    add(table, QStringLiteral("/after a clear"));
    QCOMPARE(names(table), QStringList {QStringLiteral("/after a clear")});
}

void TestListTable::storedNamesKeepEveryLength_data()
{
    QTest::addColumn<QByteArray>("name");
    // A row holds only where its name's bytes begin: the length is kept beside them.
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("one byte") << QByteArray("/");
    QTest::newRow("255 bytes") << QByteArray(255, 'x');
    QTest::newRow("256 bytes") << QByteArray(256, 'y');
    // AnsiText::MaxStoredBytes is the longest name this checks.
    QTest::newRow("the longest") << QByteArray(AnsiText::MaxStoredBytes, 'w');
    // High bytes, control bytes and a UTF-8 sequence must come back byte for byte.
    QTest::newRow("bytes of every kind") << QByteArray("/\xff\xfe\x01\n\r\x7f caf\xc3\xa9");
}

void TestListTable::storedNamesKeepEveryLength()
{
    QFETCH(QByteArray, name);
    TdxMemData table;
    table.open();
    // Among other names, before and after it in the same block and in a new one.
    table.insertStored(1, "/before", 32, QString());
    table.insertStored(2, name, 32, QString());
    for (int i = 0; i < 3000; ++i)
        table.insertStored(3 + i, QByteArray(100, 'f'), 32, QString());
    table.insertStored(4000, name, 16, QString());
    int seen = 0;
    table.rows().forEach([&](const ListRow *row) {
        // Only the two copies of the name are checked, and seen confirms that both were found.
        if (row->recId != 2 && row->recId != 4000)
            return;
        ++seen;
        QVERIFY(row->hasFileName);
        QCOMPARE(row->fileName.size(), name.size());
        QCOMPARE(row->fileName.toByteArray(), name);
        QCOMPARE(row->fileName.constData()[name.size()], '\0');
    });
    QCOMPARE(seen, 2);
}

void TestListTable::runOfInsertsIsToldOnce()
{
    TdxMemData table;
    table.open();
    add(table, QStringLiteral("A"));
    add(table, QStringLiteral("B"));
    // last() makes A current, so every add in the run goes between B and A.
    table.last(); // A
    QSignalSpy inserted(&table, &TdxMemData::rowsInserted);
    QSignalSpy current(&table, &TdxMemData::currentChanged);
    table.beginInsertRun();
    add(table, QStringLiteral("C"));
    // Runs nest. No rowsInserted is emitted until the outermost endInsertRun.
    table.beginInsertRun(); // runs nest
    add(table, QStringLiteral("D"));
    table.endInsertRun();
    QCOMPARE(inserted.count(), 0);
    add(table, QStringLiteral("E"));
    table.endInsertRun();
    QCOMPARE(names(table),
             QStringList({QStringLiteral("B"), QStringLiteral("E"), QStringLiteral("D"),
                          QStringLiteral("C"), QStringLiteral("A")}));
    QCOMPARE(inserted.count(), 1);
    // A single signal covers C, D and E, which sit at indexes 1 to 3.
    QCOMPARE(inserted.constFirst(), QVariantList({1, 3}));
    // currentChanged is also emitted only once for the whole run, leaving E, the last added,
    // current.
    QCOMPARE(current.count(), 1);
    QCOMPARE(table.fileNameOfCurrent(), QStringLiteral("E"));
    // A run without rows tells nothing.
    table.beginInsertRun();
    // A run that adds no rows emits no rowsInserted.
    table.endInsertRun();
    QCOMPARE(inserted.count(), 1);
}

// Runs the tests with a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestListTable)
#include "tst_listtable.moc"
