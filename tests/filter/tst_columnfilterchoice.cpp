// The column filter drop-down's choices applied to the filter, and the distinct values it lists.
#include "FilterMaking.h"
#include "filter/ColumnFilterChoice.h"
#include "filter/FilterItem.h"
#include "list/TdxMemData.h"

#include <QTest>

using namespace FilterMaking;

// Qt Test runs each `_data` slot before the test of the same name, once per row it adds.
class TestColumnFilterChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void applyChoice_data();
    void applyChoice();
    void distinctValues_data();
    void distinctValues();
    void distinctValuesOfManyRows();
    void columnValuesOfTheTable();
};

void TestColumnFilterChoice::applyChoice_data()
{
    // The choice kind is carried as an int and turned back into `ColumnFilterChoice::Kind` when
    // applied.
    QTest::addColumn<FilterCriteria>("criteria");
    QTest::addColumn<FilterColumn>("column");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<FilterCriteria>("expected");

    const auto F = FilterColumn::FileName;
    const auto A = FilterColumn::Attributes;
    using C = ColumnFilterChoice;
    const auto And = FilterBoolOperator::And;
    const auto Or = FilterBoolOperator::Or;

    // The tree filter holds two items, read below as the name condition at index 0 and the
    // attribute condition at index 1.
    const FilterCriteria tree = treeFilter(QStringLiteral("C:\\Users%"), true);
    const FilterItem treeName = tree.root().items.at(0);
    const FilterItem treeAttr = tree.root().items.at(1);
    FilterCriteria treeOff = tree;
    treeOff.setActive(false);
    const QString fileA = QStringLiteral("C:\\Users\\a.txt");
    const FilterCondition likeA = name(Op::Like, QStringLiteral("a%"));
    const FilterCondition likeB = name(Op::Like, QStringLiteral("b%"));

    // Each row gives a filter, a column and a choice, and the filter expected after it; `All`
    // keeps only the other column's item.
    QTest::newRow("all removes the column's condition")
            << tree << A << int(C::All) << QVariant() << criteriaOf({treeName});
    QTest::newRow("all on the other column")
            << tree << F << int(C::All) << QVariant() << criteriaOf({treeAttr});
    QTest::newRow("all without a condition on the column")
            << criteriaOf({likeA}) << A << int(C::All) << QVariant() << criteriaOf({likeA});
    // The expected filter is built with false, so clearing a condition does not switch an inactive
    // filter on.
    QTest::newRow("all leaves a switched-off filter off")
            << treeOff << A << int(C::All) << QVariant() << criteriaOf({treeName}, And, false);
    // The equality on the full path takes the place of the tree's Like on names; the untouched
    // attribute item keeps its place first.
    QTest::newRow("value replaces the display-text condition")
            << tree << F << int(C::Value) << QVariant(fileA)
            << criteriaOf({treeAttr, name(Op::Equal, fileA)});
    QTest::newRow("number on Attributes") << tree << A << int(C::Value) << QVariant(17)
                                          << criteriaOf({treeName, attr(Op::Equal, 17)});
    // Here the expected filter is built without false, so picking `Blanks` on the switched-off
    // tree turns it on.
    QTest::newRow("blanks switch the filter on") << treeOff << A << int(C::Blanks) << QVariant()
                                                 << criteriaOf({treeName, attr(Op::IsBlank)});
    QTest::newRow("non blanks on an empty filter")
            << FilterCriteria() << F << int(C::NonBlanks) << QVariant()
            << criteriaOf({name(Op::IsNotBlank)});
    // `Custom` hands the filter back unchanged, switched-off state included.
    QTest::newRow("custom changes nothing")
            << treeOff << F << int(C::Custom) << QVariant() << treeOff;
    // A column filter narrows: it never joins an OR group.
    QTest::newRow("OR group moves under AND")
            << criteriaOf({likeA, likeB}, Or) << A << int(C::Value) << QVariant(16)
            << criteriaOf({group(Or, {likeA, likeB}), attr(Op::Equal, 16)});
    // Once `attr(Equal, 1)` is removed, the OR group holds `likeA` alone and becomes a plain AND
    // with the new condition.
    QTest::newRow("OR group of one becomes AND")
            << criteriaOf({likeA, attr(Op::Equal, 1)}, Or) << A << int(C::Value) << QVariant(16)
            << criteriaOf({likeA, attr(Op::Equal, 16)});
    // Both OR items are on Attributes, so both go and only the new `IsBlank` is left.
    QTest::newRow("OR group emptied by the replacement")
            << criteriaOf({attr(Op::Equal, 1), attr(Op::Equal, 2)}, Or) << A << int(C::Blanks)
            << QVariant() << criteriaOf({attr(Op::IsBlank)});
    // A nested group whose every condition is on the chosen column is removed whole.
    QTest::newRow("nested conditions on the column go")
            << criteriaOf({likeA, group(Or, {attr(Op::Equal, 16), attr(Op::Equal, 17)})}) << A
            << int(C::Value) << QVariant(32) << criteriaOf({likeA, attr(Op::Equal, 32)});
}

void TestColumnFilterChoice::applyChoice()
{
    QFETCH(FilterCriteria, criteria);
    QFETCH(FilterColumn, column);
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(FilterCriteria, expected);

    // The choice edits the criteria in place, so the same object is compared afterwards.
    applyColumnFilterChoice(criteria, column, {ColumnFilterChoice::Kind(kind), value});
    COMPARE_CRITERIA(criteria, expected);
}

void TestColumnFilterChoice::distinctValues_data()
{
    QTest::addColumn<FilterColumn>("column");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QVariantList>("expected");

    // Wraps UTF-8 text in a QString variant, the type the name column's values hold.
    const auto s = [](const char *text) { return QVariant(QString::fromUtf8(text)); };
    // Duplicates drop only on exact text, and the sort ignores case; from b,A,a,B,a,c,b the
    // distinct set b,A,a,B,c sorts to A,a,B,b,c.
    QTest::newRow("names ignore case in order, not in identity")
            << FilterColumn::FileName
            << QVariantList {s("b"), s("A"), s("a"), s("B"), s("a"), s("c"), s("b")}
            << QVariantList {s("A"), s("a"), s("B"), s("b"), s("c")};
    // The invalid variant is skipped, while empty text is a value and sorts before x.
    QTest::newRow("names skip blanks, keep empty text")
            << FilterColumn::FileName
            << QVariantList {QVariant(), s("x"), QVariant(QString()), s(""), s("x")}
            << QVariantList {s(""), s("x")};
    // A shorter path sorts before the longer ones that extend it, and the two spellings differing
    // only in case both stay.
    QTest::newRow("paths") << FilterColumn::FileName
                           << QVariantList {s("C:\\Users\\b"), s("C:\\Users"), s("c:\\users"),
                                            s("C:\\Users\\a.txt"), s("C:\\Users")}
                           << QVariantList {s("C:\\Users"), s("c:\\users"), s("C:\\Users\\a.txt"),
                                            s("C:\\Users\\b")};
    // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit in an int. The
    // second 16 is dropped.
    QTest::newRow("numbers in numeric order")
            << FilterColumn::Attributes
            << QVariantList {32, 16, 8208, -1, 16, 1040, 17, 2147483647, -2147483647 - 1}
            << QVariantList {-2147483647 - 1, -1, 16, 17, 32, 1040, 8208, 2147483647};
    // The text "17" becomes the number 17, while "x" and a value past the int range are left out.
    QTest::newRow("numbers skip blanks and non-numbers")
            << FilterColumn::Attributes
            << QVariantList {QVariant(), s("17"), s("x"), 16, QVariant(qint64(1) << 40)}
            << QVariantList {16, 17};
    QTest::newRow("nothing") << FilterColumn::Attributes << QVariantList() << QVariantList();
}

void TestColumnFilterChoice::distinctValues()
{
    QFETCH(FilterColumn, column);
    QFETCH(QVariantList, values);
    QFETCH(QVariantList, expected);

    const QVariantList actual = distinctColumnValues(column, values);
    QCOMPARE(actual, expected);
    // Every listed value has the column's own type, whatever type it arrived as.
    const int type = column == FilterColumn::FileName ? QMetaType::QString : QMetaType::Int;
    for (const QVariant &value : actual)
        QCOMPARE(value.typeId(), type);
}

void TestColumnFilterChoice::distinctValuesOfManyRows()
{
    // A full list: 100,000 rows over 1,500 folders, handed over in table order.
    QVariantList names;
    QVariantList attributes;
    for (int i = 0; i < 100000; ++i) {
        // Because 7919 is prime and does not divide 1500, every 1500 rows step through all 1500
        // folder numbers (i = 1 gives 419), so 100,000 rows reach each one.
        const int folder = (i * 7919) % 1500;
        names.append(QStringLiteral("C:\\data\\f%1").arg(folder));
        // Folders whose number divides by 3 get a blank attribute. The others still reach every
        // value from 0 to 39, for example 40 gives 0 and 79 gives 39.
        attributes.append(folder % 3 == 0 ? QVariant() : QVariant(folder % 40));
    }
    const QVariantList distinctNames = distinctColumnValues(FilterColumn::FileName, names);
    QCOMPARE(distinctNames.size(), 1500);
    // Strictly increasing without case means no name is listed twice; the order is by text, so f10
    // comes before f2.
    for (qsizetype i = 1; i < distinctNames.size(); ++i)
        QVERIFY(distinctNames.at(i - 1).toString().compare(distinctNames.at(i).toString(),
                                                           Qt::CaseInsensitive)
                < 0);
    const QVariantList distinctAttributes =
            distinctColumnValues(FilterColumn::Attributes, attributes);
    QCOMPARE(distinctAttributes.size(), 40);
    QCOMPARE(distinctAttributes.first(), QVariant(0));
    QCOMPARE(distinctAttributes.last(), QVariant(39));
}

void TestColumnFilterChoice::columnValuesOfTheTable()
{
    // Every row in table order, a missing value as null, whatever the view shows.
    TdxMemData table;
    table.open();
    // Row 2 lacks a name and row 3 lacks attributes; row 3's name is not ASCII.
    table.insertRecord(1, QStringLiteral("/a/x"), 32);
    table.insertRecord(2, std::nullopt, 16);
    table.insertRecord(3, QStringLiteral("/a/\u00e9"), std::nullopt);
    const QVariantList names = columnValues(table, FilterColumn::FileName);
    const QVariantList attributes = columnValues(table, FilterColumn::Attributes);
    QCOMPARE(names.size(), 3);
    QCOMPARE(attributes.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const ListRow *row = table.rowAt(i);
        // Each value is checked against the row's own has-flags, so a missing field must come back
        // as an invalid variant.
        QCOMPARE(names.at(i),
                 row->hasFileName ? QVariant(TdxMemData::fileNameText(row)) : QVariant());
        QCOMPARE(attributes.at(i), row->hasAttributes ? QVariant(row->attributes) : QVariant());
    }
    // Exactly one row per column lacks its value.
    QCOMPARE(names.count(QVariant()), 1);
    QCOMPARE(attributes.count(QVariant()), 1);
}

QTEST_GUILESS_MAIN(TestColumnFilterChoice)
#include "tst_columnfilterchoice.moc"
