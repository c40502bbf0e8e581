// The gap buffer and its count of rows in view, against a plain list doing the same.
#include "list/RowSequence.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>
#include <vector>

class TestRowSequence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesAPlainList_data();
    void matchesAPlainList();
};

// Three fixed seeds make every run draw the same operations, so a failing row can be replayed. The
// bias column sets how often an insert reuses the previous insertion point.
void TestRowSequence::matchesAPlainList_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("operations");
    QTest::addColumn<int>("samePlaceBias"); // percent of inserts at the last insertion point
    QTest::newRow("scattered") << 1u << 3000 << 0;
    QTest::newRow("mostly one place") << 2u << 5000 << 90;
    QTest::newRow("growing through many reallocations") << 3u << 20000 << 60;
}

void TestRowSequence::matchesAPlainList()
{
    QFETCH(quint32, seed);
    QFETCH(int, operations);
    QFETCH(int, samePlaceBias);
    QRandomGenerator random(seed);
    // storage owns every row for the whole test. sequence and plain hold only raw pointers to
    // those rows, so the removal and clear callbacks have nothing to free.
    std::vector<std::unique_ptr<ListRow>> storage;
    RowSequence sequence;
    std::vector<ListRow *> plain;
    // After a removal, lastPlace can exceed the plain list's size. That is why the insert below
    // checks it before reusing it.
    int lastPlace = 0;

    auto check = [&] {
        QCOMPARE(sequence.size(), int(plain.size()));
        int inView = 0;
        for (int i = 0; i < int(plain.size()); ++i) {
            QCOMPARE(sequence.at(i), plain[i]);
            QCOMPARE(sequence.indexOf(plain[i]), i);
            // The rank is the count of in-view rows before this one, whether or not this row is in
            // view itself, because inView grows only after the comparison.
            QCOMPARE(sequence.inViewRank(plain[i]), inView);
            if (plain[i]->inView) {
                QCOMPARE(sequence.inViewAt(inView), plain[i]);
                ++inView;
            }
        }
        QCOMPARE(sequence.inViewCount(), inView);
    };

    // Of each 100 draws, 70 insert, 24 flip one row's view state, 1 decides every row anew and 5
    // remove. An empty list always inserts.
    for (int op = 0; op < operations; ++op) {
        const int kind = int(random.bounded(100));
        if (kind < 70 || plain.empty()) {
            storage.push_back(std::make_unique<ListRow>());
            ListRow *row = storage.back().get();
            row->inView = random.bounded(3) != 0;
            const int at =
                    (int(random.bounded(100)) < samePlaceBias && lastPlace <= int(plain.size()))
                    ? lastPlace
                    : int(random.bounded(quint32(plain.size() + 1)));
            sequence.insert(at, row);
            plain.insert(plain.begin() + at, row);
            lastPlace = at;
        } else if (kind < 94) {
            ListRow *row = plain[random.bounded(quint32(plain.size()))];
            sequence.setInView(row, !row->inView);
        } else if (kind < 95) {
            // Every row decided anew, with the gap wherever the inserts left it.
            const quint32 keep = random.bounded(4u);
            // The answer comes from bits of the row's address. It varies from row to row, yet the
            // loop below can work it out again for each row.
            sequence.decideInView([&](ListRow *row) { return (quintptr(row) >> 4) % 4 != keep; });
            for (ListRow *row : plain)
                QCOMPARE(row->inView, (quintptr(row) >> 4) % 4 != keep);
            check();
        } else {
            // Remove about a tenth of the rows.
            sequence.removeIf(
                    [&](ListRow *row) { return (quintptr(row) >> 4) % 10 == quintptr(op) % 10; },
                    [](ListRow *) {});
            std::erase_if(plain, [&](ListRow *row) {
                return (quintptr(row) >> 4) % 10 == quintptr(op) % 10;
            });
        }
        // A full check walks every row, so it runs only at op 0, 997, 1994 and so on, plus once
        // after the loop.
        if (op % 997 == 0)
            check();
    }
    check();
    sequence.clear([](ListRow *) {});
    QCOMPARE(sequence.size(), 0);
    QCOMPARE(sequence.inViewCount(), 0);
}

QTEST_GUILESS_MAIN(TestRowSequence)
#include "tst_rowsequence.moc"
