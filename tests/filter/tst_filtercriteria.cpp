/*
 * Checks how a filter made of conditions and groups decides which grid rows to keep, and how it
 * prints and edits itself. Tests describe rows with the local Row type and pass them to the
 * accepts() helper. That helper runs one FilterEvaluator three ways: on a FilterRow, on a ListRow
 * whose name is kept as bytes in the shared arena, and through the prefix filter when the
 * evaluator offers one. It then checks that the answers agree. Each *_data slot fills a table
 * whose column names and types its test slot must read back with QFETCH in the same form.
 */
#include "FilterMaking.h"
#include "filter/FilterCriteria.h"
#include "filter/FilterEvaluator.h"
#include "filter/LikePattern.h"
#include "list/AnsiText.h"
#include "list/ListRow.h"
#include "list/NameArena.h"
#include "platform/PathText.h"

#include <QTest>

using namespace FilterMaking;

namespace {

// Holds the names of the rows the tests make, as a table would, for the whole run.
NameArena &names()
{
    // A function-local static is made on first call and lives until the program ends.
    // Row::stored() and storedBytesMatchLikeTheWidenedText() both put names into this one arena,
    // so a name stored for one row is never lost because the arena goes out of scope.
    static NameArena arena;
    return arena;
}

// One row of the grid as the tests describe it.
struct Row
{
    // The has* flags mark whether a cell holds a value at all. The tests rely on a blank cell
    // (flag false) differing from an empty name or an attribute of 0: IS BLANK holds for the first
    // and fails for the second.
    bool hasFileName = false;
    QString fileName;
    bool hasAttributes = false;
    qint32 attributes = 0;

    // The widened-text form, handed straight to the evaluator, with the four fields in the order
    // FilterRow takes them.
    FilterRow view() const { return {hasFileName, fileName, hasAttributes, attributes}; }
    // The grid's own form. The name is turned into stored 8-bit text by AnsiText::toStored and put
    // in the shared arena, so the evaluator must read it back from bytes.
    ListRow stored() const
    {
        ListRow row;
        row.hasFileName = hasFileName;
        // A blank name gets a default StoredName instead of an arena entry, so the stored row
        // keeps the same blank/empty distinction the view has.
        row.fileName = hasFileName ? names().store(AnsiText::toStored(fileName)) : StoredName();
        row.hasAttributes = hasAttributes;
        row.attributes = attributes;
        return row;
    }
};

// A row with both cells filled. nameOnly and attributesOnly leave the other column blank, and
// blankRow leaves both blank.
Row entry(const QString &fileName, qint32 attributes)
{
    return {true, fileName, true, attributes};
}
Row nameOnly(const QString &fileName)
{
    return {true, fileName, false, 0};
}
Row attributesOnly(qint32 attributes)
{
    return {false, QString(), true, attributes};
}
Row blankRow()
{
    return {};
}

// Every way of handing a row to the evaluator must agree: as a FilterRow, as a ListRow, and
// through the prefix test where the filter comes to one.
bool accepts(const FilterEvaluator &evaluator, const Row &row)
{
    // The three answers are joined with AND at the end, so the helper returns true only when every
    // path accepts. A disagreement between view and stored only logs a warning, while one with the
    // prefix test records a failure against the running test.
    const bool viaView = evaluator.accepts(row.view());
    const ListRow stored = row.stored();
    const bool viaStored = evaluator.accepts(stored);
    if (viaView != viaStored)
        qWarning("FilterRow and ListRow disagree on \"%s\"", qPrintable(row.fileName));
    // prefixFilter() is null unless the evaluator offers the prefix test. When it is null the
    // stored answer is reused, so the comparison below cannot fail.
    const FilterEvaluator::PrefixFilter *prefix = evaluator.prefixFilter();
    const bool viaPrefix = prefix ? prefix->accepts(stored) : viaStored;
    if (viaPrefix != viaStored)
        QTest::qFail(qPrintable(QStringLiteral("the prefix test and ListRow disagree on \"%1\"")
                                        .arg(row.fileName)),
                     __FILE__, __LINE__);
    // When all paths agree this is their common answer. If they differ it is false, which also
    // makes the caller's check fail for any row that was expected to pass.
    return viaView && viaStored && viaPrefix;
}

} // namespace

// Registers Row with the meta-type system so it can be a column type in QTest data tables and be
// read back with QFETCH.
Q_DECLARE_METATYPE(Row)

class TestFilterCriteria : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each *_data slot runs just before the test slot of the same name and supplies the rows that
    // slot is run with, once per newRow.
    void storedBytesMatchLikeTheWidenedText_data();
    void storedBytesMatchLikeTheWidenedText();
    void singleCondition_data();
    void singleCondition();
    void groups_data();
    void groups();
    void activeSwitch();
    void evaluatorKeepsItsFilter();
    void barText_data();
    void barText();
    void treeViewFilterReplacesEverything();
    void treeViewFilterWithoutValue();
    void removeAndReplaceConditions();
    void folderFilterExample_data();
    void folderFilterExample();
    void fileNameIsReadWidened();
    void prefixTestStandsForTheWholeFilterOnly_data();
    void prefixTestStandsForTheWholeFilterOnly();
};

void TestFilterCriteria::singleCondition_data()
{
    // The three columns are read back in singleCondition() by these exact names and types.
    QTest::addColumn<FilterCondition>("condition");
    QTest::addColumn<Row>("row");
    QTest::addColumn<bool>("expected");

    using Op = FilterOperator;
    // Both lambdas fix the column, so each table row only states the operator and value. The
    // default empty QVariant serves IsBlank, IsNotBlank and the no-value case.
    const auto attr = [](Op op, const QVariant &value = {}) {
        return condition(FilterColumn::Attributes, op, value);
    };
    const auto name = [](Op op, const QVariant &value = {}) {
        return condition(FilterColumn::FileName, op, value);
    };

    // Attributes compare as numbers; a row without a value fails all but IsBlank and the
    // negated operators.
    QTest::newRow("attr = 16, 16") << attr(Op::Equal, 16) << attributesOnly(16) << true;
    QTest::newRow("attr = 16, 17") << attr(Op::Equal, 16) << attributesOnly(17) << false;
    // 48 shares a bit with 16, but the test is plain equality, not a bit test, so it fails.
    QTest::newRow("attr = 16, 48") << attr(Op::Equal, 16) << attributesOnly(48) << false;
    QTest::newRow("attr = 16, -1") << attr(Op::Equal, 16) << attributesOnly(-1) << false;
    QTest::newRow("attr = 16, blank") << attr(Op::Equal, 16) << blankRow() << false;
    // A text value that reads as a number compares as that number. "abc" equals nothing, yet it
    // still holds under NotEqual, as the <> 'abc' row shows.
    QTest::newRow("attr = '16' as text, 16")
            << attr(Op::Equal, QStringLiteral("16")) << attributesOnly(16) << true;
    QTest::newRow("attr = 'abc', 16")
            << attr(Op::Equal, QStringLiteral("abc")) << attributesOnly(16) << false;
    // An empty value equals no attribute, not even 0.
    QTest::newRow("attr = no value, 0") << attr(Op::Equal) << attributesOnly(0) << false;
    // 16.5 is not cut down to 16: it fails Equal against 16 and holds for Less against 16.
    QTest::newRow("attr = 16.5, 16") << attr(Op::Equal, 16.5) << attributesOnly(16) << false;
    QTest::newRow("attr <> 16, 17") << attr(Op::NotEqual, 16) << attributesOnly(17) << true;
    QTest::newRow("attr <> 16, 16") << attr(Op::NotEqual, 16) << attributesOnly(16) << false;
    // A negated operator holds on a blank cell, where its positive form fails.
    QTest::newRow("attr <> 16, blank") << attr(Op::NotEqual, 16) << blankRow() << true;
    QTest::newRow("attr <> 'abc', 16")
            << attr(Op::NotEqual, QStringLiteral("abc")) << attributesOnly(16) << true;
    QTest::newRow("attr < 16, 15") << attr(Op::Less, 16) << attributesOnly(15) << true;
    QTest::newRow("attr < 16, 16") << attr(Op::Less, 16) << attributesOnly(16) << false;
    QTest::newRow("attr < 0, -1") << attr(Op::Less, 0) << attributesOnly(-1) << true;
    QTest::newRow("attr < 16.5, 16") << attr(Op::Less, 16.5) << attributesOnly(16) << true;
    QTest::newRow("attr < 16, blank") << attr(Op::Less, 16) << blankRow() << false;
    QTest::newRow("attr <= 16, 16") << attr(Op::LessEqual, 16) << attributesOnly(16) << true;
    QTest::newRow("attr <= 16, 17") << attr(Op::LessEqual, 16) << attributesOnly(17) << false;
    QTest::newRow("attr > 16, 17") << attr(Op::Greater, 16) << attributesOnly(17) << true;
    QTest::newRow("attr > 16, 16") << attr(Op::Greater, 16) << attributesOnly(16) << false;
    QTest::newRow("attr > -2, blank") << attr(Op::Greater, -2) << blankRow() << false;
    QTest::newRow("attr >= 16, 16") << attr(Op::GreaterEqual, 16) << attributesOnly(16) << true;
    QTest::newRow("attr >= 16, 15") << attr(Op::GreaterEqual, 16) << attributesOnly(15) << false;
    // Values at the top of the qint32 range compare without trouble: 2147483647 > 2147483646
    // holds.
    QTest::newRow("attr large values")
            << attr(Op::Greater, 2147483646) << attributesOnly(2147483647) << true;
    // LIKE on attributes matches the decimal text of the number. 16 reads as "16" and matches 1%,
    // 32 does not, and -1 keeps its minus sign for -%.
    QTest::newRow("attr LIKE 1%, 16")
            << attr(Op::Like, QStringLiteral("1%")) << attributesOnly(16) << true;
    QTest::newRow("attr LIKE 1%, 32")
            << attr(Op::Like, QStringLiteral("1%")) << attributesOnly(32) << false;
    QTest::newRow("attr LIKE -%, -1")
            << attr(Op::Like, QStringLiteral("-%")) << attributesOnly(-1) << true;
    QTest::newRow("attr IS BLANK, blank") << attr(Op::IsBlank) << blankRow() << true;
    // IS BLANK looks only at whether the cell has a value, so an attribute of 0 is not blank.
    QTest::newRow("attr IS BLANK, 0") << attr(Op::IsBlank) << attributesOnly(0) << false;
    QTest::newRow("attr IS NOT BLANK, 0") << attr(Op::IsNotBlank) << attributesOnly(0) << true;
    QTest::newRow("attr IS NOT BLANK, blank") << attr(Op::IsNotBlank) << blankRow() << false;
    // BETWEEN includes both ends, as the 10 and 20 rows show, and needs two bounds. With a single
    // bound it accepts nothing.
    QTest::newRow("attr BETWEEN 10 AND 20, 16")
            << attr(Op::Between, values({10, 20})) << attributesOnly(16) << true;
    QTest::newRow("attr BETWEEN 10 AND 20, 10")
            << attr(Op::Between, values({10, 20})) << attributesOnly(10) << true;
    QTest::newRow("attr BETWEEN 10 AND 20, 20")
            << attr(Op::Between, values({10, 20})) << attributesOnly(20) << true;
    QTest::newRow("attr BETWEEN 10 AND 20, 21")
            << attr(Op::Between, values({10, 20})) << attributesOnly(21) << false;
    QTest::newRow("attr BETWEEN 10 AND 20, blank")
            << attr(Op::Between, values({10, 20})) << blankRow() << false;
    QTest::newRow("attr BETWEEN one bound")
            << attr(Op::Between, values({10})) << attributesOnly(10) << false;
    QTest::newRow("attr NOT BETWEEN 10 AND 20, 21")
            << attr(Op::NotBetween, values({10, 20})) << attributesOnly(21) << true;
    QTest::newRow("attr NOT BETWEEN 10 AND 20, 16")
            << attr(Op::NotBetween, values({10, 20})) << attributesOnly(16) << false;
    // NOT BETWEEN, like the other negated operators, holds on a blank cell.
    QTest::newRow("attr NOT BETWEEN, blank")
            << attr(Op::NotBetween, values({10, 20})) << blankRow() << true;
    QTest::newRow("attr IN (16, 32), 32")
            << attr(Op::InList, values({16, 32})) << attributesOnly(32) << true;
    QTest::newRow("attr IN (16, 32), 17")
            << attr(Op::InList, values({16, 32})) << attributesOnly(17) << false;
    // InList also takes one plain value as a list of one.
    QTest::newRow("attr IN single value") << attr(Op::InList, 16) << attributesOnly(16) << true;
    QTest::newRow("attr IN (16, 32), blank")
            << attr(Op::InList, values({16, 32})) << blankRow() << false;
    QTest::newRow("attr NOT IN (16, 32), 17")
            << attr(Op::NotInList, values({16, 32})) << attributesOnly(17) << true;
    QTest::newRow("attr NOT IN (16, 32), 16")
            << attr(Op::NotInList, values({16, 32})) << attributesOnly(16) << false;

    // FileName compares as text, by UTF-16 code units, with case.
    const QString usersA = QStringLiteral("C:\\Users\\a.txt");
    // smiley holds one character given as four UTF-8 bytes. QString stores it as a surrogate pair,
    // so it is two UTF-16 code units.
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("name = same") << name(Op::Equal, usersA) << nameOnly(usersA) << true;
    // Case matters: the lower-cased path is a different value.
    QTest::newRow("name = other case")
            << name(Op::Equal, usersA) << nameOnly(usersA.toLower()) << false;
    // An empty name equals the empty text, but a blank name does not (next row).
    QTest::newRow("name = '', empty name")
            << name(Op::Equal, QString()) << nameOnly(QString()) << true;
    QTest::newRow("name = '', blank") << name(Op::Equal, QString()) << blankRow() << false;
    // For FileName a numeric value compares as its text, so 5 equals "5".
    QTest::newRow("name = number as text")
            << name(Op::Equal, 5) << nameOnly(QStringLiteral("5")) << true;
    QTest::newRow("name <> other case")
            << name(Op::NotEqual, usersA) << nameOnly(usersA.toLower()) << true;
    QTest::newRow("name <> same") << name(Op::NotEqual, usersA) << nameOnly(usersA) << false;
    QTest::newRow("name <> x, blank")
            << name(Op::NotEqual, QStringLiteral("x")) << blankRow() << true;
    QTest::newRow("name < b, a") << name(Op::Less, QStringLiteral("b"))
                                 << nameOnly(QStringLiteral("a")) << true;
    // In code-unit order upper case sorts before lower case, so B < b holds and a < B does not.
    QTest::newRow("name < b, B") << name(Op::Less, QStringLiteral("b"))
                                 << nameOnly(QStringLiteral("B")) << true;
    QTest::newRow("name < B, a") << name(Op::Less, QStringLiteral("B"))
                                 << nameOnly(QStringLiteral("a")) << false;
    QTest::newRow("name < b, b") << name(Op::Less, QStringLiteral("b"))
                                 << nameOnly(QStringLiteral("b")) << false;
    // A proper prefix sorts first: a < ab.
    QTest::newRow("name < ab, a") << name(Op::Less, QStringLiteral("ab"))
                                  << nameOnly(QStringLiteral("a")) << true;
    // The first unit of a surrogate pair is below 0xFFFD, so code-unit order puts the smiley first
    // even though its code point is larger.
    QTest::newRow("name < code unit order")
            << name(Op::Less, QString(QChar(0xFFFD))) << nameOnly(smiley) << true;
    QTest::newRow("name < b, blank") << name(Op::Less, QStringLiteral("b")) << blankRow() << false;
    QTest::newRow("name <= b, b") << name(Op::LessEqual, QStringLiteral("b"))
                                  << nameOnly(QStringLiteral("b")) << true;
    QTest::newRow("name > a, b") << name(Op::Greater, QStringLiteral("a"))
                                 << nameOnly(QStringLiteral("b")) << true;
    QTest::newRow("name > a, a") << name(Op::Greater, QStringLiteral("a"))
                                 << nameOnly(QStringLiteral("a")) << false;
    QTest::newRow("name >= a, a") << name(Op::GreaterEqual, QStringLiteral("a"))
                                  << nameOnly(QStringLiteral("a")) << true;
    QTest::newRow("name LIKE prefix")
            << name(Op::Like, QStringLiteral("C:\\Users%")) << nameOnly(usersA) << true;
    QTest::newRow("name LIKE other case")
            << name(Op::Like, QStringLiteral("c:\\users%")) << nameOnly(usersA) << false;
    QTest::newRow("name LIKE %, empty name")
            << name(Op::Like, QStringLiteral("%")) << nameOnly(QString()) << true;
    // A missing name reads as the empty text: the match-all pattern keeps it, no folder does.
    QTest::newRow("name LIKE %, blank")
            << name(Op::Like, QStringLiteral("%")) << blankRow() << true;
    // ... by the LIKE rule itself: a "%" that is not last needs a character to stand on.
    QTest::newRow("name LIKE %%, blank")
            << name(Op::Like, QStringLiteral("%%")) << blankRow() << false;
    // "_" needs one character too, so it fails on the empty text a blank name reads as.
    QTest::newRow("name LIKE _%, blank")
            << name(Op::Like, QStringLiteral("_%")) << blankRow() << false;
    // A folder pattern needs its literal head, so a blank name, read as empty, fails.
    QTest::newRow("name LIKE folder, blank")
            << name(Op::Like, QStringLiteral("C:\\Users%")) << blankRow() << false;
    QTest::newRow("name NOT LIKE folder, blank")
            << name(Op::NotLike, QStringLiteral("C:\\Users%")) << blankRow() << true;
    QTest::newRow("name NOT LIKE prefix")
            << name(Op::NotLike, QStringLiteral("C:\\Users%")) << nameOnly(usersA) << false;
    QTest::newRow("name NOT LIKE other")
            << name(Op::NotLike, QStringLiteral("D:%")) << nameOnly(usersA) << true;
    // NOT LIKE % is false on blank: the blank reads as empty text and % matches that. Unlike the
    // other negated operators, it does not hold here.
    QTest::newRow("name NOT LIKE %, blank")
            << name(Op::NotLike, QStringLiteral("%")) << blankRow() << false;
    QTest::newRow("name IS BLANK, blank") << name(Op::IsBlank) << blankRow() << true;
    // An empty name is still present, so it is not blank; IS BLANK checks the flag, not the text.
    QTest::newRow("name IS BLANK, empty name") << name(Op::IsBlank) << nameOnly(QString()) << false;
    QTest::newRow("name IS NOT BLANK, empty name")
            << name(Op::IsNotBlank) << nameOnly(QString()) << true;
    QTest::newRow("name BETWEEN a AND c, b")
            << name(Op::Between, values({QStringLiteral("a"), QStringLiteral("c")}))
            << nameOnly(QStringLiteral("b")) << true;
    QTest::newRow("name BETWEEN a AND c, d")
            << name(Op::Between, values({QStringLiteral("a"), QStringLiteral("c")}))
            << nameOnly(QStringLiteral("d")) << false;
    QTest::newRow("name IN (x, y), y")
            << name(Op::InList, values({QStringLiteral("x"), QStringLiteral("y")}))
            << nameOnly(QStringLiteral("y")) << true;
    // InList compares with case, so Y is not in (x, y), and NOT IN holds for it below.
    QTest::newRow("name IN (x, y), Y")
            << name(Op::InList, values({QStringLiteral("x"), QStringLiteral("y")}))
            << nameOnly(QStringLiteral("Y")) << false;
    QTest::newRow("name NOT IN (x, y), Y")
            << name(Op::NotInList, values({QStringLiteral("x"), QStringLiteral("y")}))
            << nameOnly(QStringLiteral("Y")) << true;

    // A condition reads its own column only.
    QTest::newRow("attr = 16 ignores name")
            << attr(Op::Equal, 16) << entry(QStringLiteral("x"), 16) << true;
    // The name column is blank here, so IS BLANK holds even though the attribute is set.
    QTest::newRow("name IS BLANK ignores attr") << name(Op::IsBlank) << attributesOnly(16) << true;
}

void TestFilterCriteria::singleCondition()
{
    // QFETCH must use the same names and types as the columns added in singleCondition_data().
    QFETCH(FilterCondition, condition);
    QFETCH(Row, row);
    QFETCH(bool, expected);

    const FilterEvaluator evaluator(criteriaOf({condition}));
    // criteriaOf gives an active filter here. A filter that is switched off would report
    // passesAll() and keep every row, as activeSwitch shows.
    QVERIFY(!evaluator.passesAll());
    QCOMPARE(accepts(evaluator, row), expected);
}

void TestFilterCriteria::groups_data()
{
    QTest::addColumn<FilterCriteria>("criteria");
    QTest::addColumn<Row>("row");
    QTest::addColumn<bool>("expected");

    using Op = FilterOperator;
    const FilterCondition onDriveC =
            condition(FilterColumn::FileName, Op::Like, QStringLiteral("C:%"));
    const FilterCondition is16 = condition(FilterColumn::Attributes, Op::Equal, 16);
    const FilterCondition is17 = condition(FilterColumn::Attributes, Op::Equal, 17);
    const FilterCondition is32 = condition(FilterColumn::Attributes, Op::Equal, 32);
    const FilterCondition isText =
            condition(FilterColumn::FileName, Op::Like, QStringLiteral("%.txt"));

    // C: AND (16 OR 17)
    const FilterCriteria andOfOr =
            criteriaOf({onDriveC, group(FilterBoolOperator::Or, {is16, is17})});
    // 17 satisfies the OR group and C:\a the LIKE, so the AND root holds.
    QTest::newRow("and-of-or, both hold") << andOfOr << entry(QStringLiteral("C:\\a"), 17) << true;
    QTest::newRow("and-of-or, inner fails")
            << andOfOr << entry(QStringLiteral("C:\\a"), 32) << false;
    QTest::newRow("and-of-or, outer fails")
            << andOfOr << entry(QStringLiteral("D:\\a"), 16) << false;
    // A blank name fails LIKE C:%, so the AND root fails even though 16 satisfies the group.
    QTest::newRow("and-of-or, blank name") << andOfOr << attributesOnly(16) << false;

    // 16 OR (*.txt AND 32)
    const FilterCriteria orOfAnd = criteriaOf(
            {is16, group(FilterBoolOperator::And, {isText, is32})}, FilterBoolOperator::Or);
    QTest::newRow("or-of-and, first holds")
            << orOfAnd << entry(QStringLiteral("D:\\x"), 16) << true;
    QTest::newRow("or-of-and, group holds")
            << orOfAnd << entry(QStringLiteral("D:\\x.txt"), 32) << true;
    // 33 is not 32, so the AND group fails. Since 33 is not 16 either, the OR root fails too.
    QTest::newRow("or-of-and, group half holds")
            << orOfAnd << entry(QStringLiteral("D:\\x.txt"), 33) << false;
    QTest::newRow("or-of-and, nothing holds")
            << orOfAnd << entry(QStringLiteral("D:\\x"), 32) << false;

    // Empty groups place no condition, whatever their operator.
    const FilterGroup emptyOr = group(FilterBoolOperator::Or, {});
    // An empty OR group does not count as false. Beside is16 under an AND root, the result is
    // is16's answer alone.
    QTest::newRow("empty OR group beside a condition")
            << criteriaOf({is16, emptyOr}) << attributesOnly(16) << true;
    QTest::newRow("empty OR group beside a failing condition")
            << criteriaOf({is16, emptyOr}) << attributesOnly(17) << false;
    // Under an OR root the empty group does not count as true either. Only is16 decides, and 17
    // fails it.
    QTest::newRow("OR root with empty group and a condition")
            << criteriaOf({emptyOr, is16}, FilterBoolOperator::Or) << attributesOnly(17) << false;
    // With no condition anywhere, even in nested groups, everything passes.
    QTest::newRow("only empty groups") << criteriaOf(
            {emptyOr, group(FilterBoolOperator::And, {emptyOr})}, FilterBoolOperator::Or)
                                       << attributesOnly(17) << true;
    QTest::newRow("no conditions at all") << criteriaOf({}) << blankRow() << true;
    // Empty groups are skipped, but a condition inside a nested group still applies, so 17 fails
    // is16.
    QTest::newRow("conditions only in a nested group") << criteriaOf(
            {group(FilterBoolOperator::And, {emptyOr, group(FilterBoolOperator::Or, {is16})})})
                                                       << attributesOnly(17) << false;
}

void TestFilterCriteria::groups()
{
    QFETCH(FilterCriteria, criteria);
    QFETCH(Row, row);
    QFETCH(bool, expected);

    // A temporary evaluator is enough, because accepts() only borrows it for this one call.
    QCOMPARE(accepts(FilterEvaluator(criteria), row), expected);
}

void TestFilterCriteria::activeSwitch()
{
    FilterCriteria criteria;
    // A fresh criteria starts switched off. addCondition does not switch it on, which is why the
    // evaluator below passes everything.
    QVERIFY(!criteria.active());
    criteria.addCondition(condition(FilterColumn::Attributes, FilterOperator::Equal, 16));
    // Saved to show that switching off leaves the bar text unchanged.
    const QString text = criteria.text();

    // Off: everything passes, the conditions stay and the bar still names them.
    const FilterEvaluator off(criteria);
    QVERIFY(off.passesAll());
    QVERIFY(accepts(off, attributesOnly(32)));
    QVERIFY(accepts(off, blankRow()));
    QCOMPARE(criteria.text(), text);
    QVERIFY(!criteria.isEmpty());

    criteria.setActive(true);
    const FilterEvaluator on(criteria);
    QVERIFY(!accepts(on, attributesOnly(32)));
    QVERIFY(accepts(on, attributesOnly(16)));

    // On without conditions lets everything through as well.
    FilterCriteria empty;
    empty.setActive(true);
    QVERIFY(FilterEvaluator(empty).passesAll());
    // A default-built evaluator accepts a blank row, just like one built from an empty filter.
    QVERIFY(FilterEvaluator().accepts(blankRow().view()));
}

void TestFilterCriteria::evaluatorKeepsItsFilter()
{
    FilterCriteria criteria = criteriaOf(
            {condition(FilterColumn::FileName, FilterOperator::Like, QStringLiteral("C:%"))});
    // The evaluator keeps the filter it was built from. Changing criteria afterwards leaves its
    // answers as they were, as the next two checks show.
    FilterEvaluator evaluator(criteria);
    criteria.setTreeViewFilter(QStringLiteral("D:%"), false);

    QVERIFY(accepts(evaluator, nameOnly(QStringLiteral("C:\\a"))));
    QVERIFY(!accepts(evaluator, nameOnly(QStringLiteral("D:\\a"))));

    // Only a new evaluator sees the replaced filter, where the tree view filter has swapped C:%
    // for D:%.
    evaluator = FilterEvaluator(criteria);
    QVERIFY(!accepts(evaluator, nameOnly(QStringLiteral("C:\\a"))));
    QVERIFY(accepts(evaluator, nameOnly(QStringLiteral("D:\\a"))));
}

void TestFilterCriteria::barText_data()
{
    QTest::addColumn<FilterCriteria>("criteria");
    QTest::addColumn<QString>("expected");

    using Op = FilterOperator;
    // tree, treeDirs and treeOff differ only in the folders-only flag and the switch, so their
    // texts show what each one adds.
    FilterCriteria tree;
    tree.setTreeViewFilter(QStringLiteral("C:\\Users%"), false);
    FilterCriteria treeDirs;
    treeDirs.setTreeViewFilter(QStringLiteral("C:\\Users%"), true);
    // treeOff is a copy with the switch off. Its expected text equals treeDirs', so the bar text
    // does not depend on active().
    FilterCriteria treeOff = treeDirs;
    treeOff.setActive(false);

    const FilterCondition is16 = condition(FilterColumn::Attributes, Op::Equal, 16);
    const FilterCondition is17 = condition(FilterColumn::Attributes, Op::Equal, 17);
    const FilterCondition onDriveC =
            condition(FilterColumn::FileName, Op::Like, QStringLiteral("C:%"));

    QTest::newRow("nothing") << FilterCriteria() << QString();
    // A condition with a display text prints that text in place of its value, which is why the
    // tree view filter prints TreeViewFilter and not the pattern.
    QTest::newRow("folder filter") << tree << QStringLiteral("FileName LIKE TreeViewFilter");
    QTest::newRow("folder filter, folders only")
            << treeDirs
            << QStringLiteral("FileName LIKE TreeViewFilter AND Attributes = TreeViewFilterAttrib");
    QTest::newRow("switched off")
            << treeOff
            << QStringLiteral("FileName LIKE TreeViewFilter AND Attributes = TreeViewFilterAttrib");
    QTest::newRow("value without display text") << criteriaOf(
            {condition(FilterColumn::FileName, Op::Like, QStringLiteral("C:\\Users%"))})
                                                << QStringLiteral("FileName LIKE 'C:\\Users%'");
    // A single quote inside a text value is doubled in the printed text.
    QTest::newRow("quote in a text value")
            << criteriaOf({condition(FilterColumn::FileName, Op::Equal, QStringLiteral("it's"))})
            << QStringLiteral("FileName = 'it''s'");
    // Numbers print without quotes; text values print inside single quotes.
    QTest::newRow("number") << criteriaOf({condition(FilterColumn::Attributes, Op::NotEqual, 16)})
                            << QStringLiteral("Attributes <> 16");
    QTest::newRow("comparisons")
            << criteriaOf({condition(FilterColumn::Attributes, Op::Less, 1),
                           condition(FilterColumn::Attributes, Op::LessEqual, 2),
                           condition(FilterColumn::Attributes, Op::Greater, 3),
                           condition(FilterColumn::Attributes, Op::GreaterEqual, 4)})
            << QStringLiteral(
                       "Attributes < 1 AND Attributes <= 2 AND Attributes > 3 AND Attributes >= 4");
    // The root operator joins the top-level items, here with OR.
    QTest::newRow("blank tests") << criteriaOf(
            {condition(FilterColumn::FileName, Op::IsBlank),
             condition(FilterColumn::Attributes, Op::IsNotBlank)},
            FilterBoolOperator::Or)
                                 << QStringLiteral("FileName IS BLANK OR Attributes IS NOT BLANK");
    QTest::newRow("not like") << criteriaOf(
            {condition(FilterColumn::FileName, Op::NotLike, QStringLiteral("%x"))})
                              << QStringLiteral("FileName NOT LIKE '%x'");
    QTest::newRow("between") << criteriaOf(
            {condition(FilterColumn::Attributes, Op::Between, values({10, 20}))})
                             << QStringLiteral("Attributes BETWEEN 10 AND 20");
    QTest::newRow("in list") << criteriaOf(
            {condition(FilterColumn::FileName, Op::NotInList,
                       values({QStringLiteral("a"), QStringLiteral("b")}))})
                             << QStringLiteral("FileName NOT IN ('a', 'b')");
    // A display text replaces the whole value list: BETWEEN prints Range, not 10 AND 20.
    QTest::newRow("display text wins over the value") << criteriaOf({condition(
            FilterColumn::Attributes, Op::Between, values({10, 20}), QStringLiteral("Range"))})
                                                      << QStringLiteral("Attributes BETWEEN Range");
    // A nested group of several items prints in parentheses.
    QTest::newRow("nested group")
            << criteriaOf({onDriveC, group(FilterBoolOperator::Or, {is16, is17})})
            << QStringLiteral("FileName LIKE 'C:%' AND (Attributes = 16 OR Attributes = 17)");
    // A group of one prints without parentheses, and an empty group prints nothing, not even a
    // joining OR.
    QTest::newRow("nested group of one, empty group") << criteriaOf(
            {group(FilterBoolOperator::Or, {is16}), group(FilterBoolOperator::And, {}), is17},
            FilterBoolOperator::Or) << QStringLiteral("Attributes = 16 OR Attributes = 17");
}

void TestFilterCriteria::barText()
{
    QFETCH(FilterCriteria, criteria);
    QFETCH(QString, expected);

    QCOMPARE(criteria.text(), expected);
}

void TestFilterCriteria::treeViewFilterReplacesEverything()
{
    // Whatever the user built through the grid's own tools goes.
    FilterCriteria criteria = criteriaOf(
            {condition(FilterColumn::FileName, FilterOperator::Equal, QStringLiteral("x")),
             group(FilterBoolOperator::And,
                   {condition(FilterColumn::Attributes, FilterOperator::Less, 3)})},
            FilterBoolOperator::Or);
    // Switched off first, so the check below shows that setTreeViewFilter switches the filter back
    // on.
    criteria.setActive(false);

    // The tree view filter drops every earlier item, group and root operator. It leaves an AND
    // root with the LIKE on the pattern and, for folders only, Attributes = 16, each with its
    // display name.
    criteria.setTreeViewFilter(QStringLiteral("C:\\Users%"), true);
    QVERIFY(criteria.active());
    QCOMPARE(criteria.root().boolOperator, FilterBoolOperator::And);
    QCOMPARE(criteria.root().items.size(), size_t(2));
    // condition() returns null for an item that is a group, so both items must be plain
    // conditions.
    const FilterCondition *like = criteria.root().items[0].condition();
    const FilterCondition *folder = criteria.root().items[1].condition();
    QVERIFY(like && folder);
    QCOMPARE(*like,
             condition(FilterColumn::FileName, FilterOperator::Like, QStringLiteral("C:\\Users%"),
                       QStringLiteral("TreeViewFilter")));
    QCOMPARE(*folder,
             condition(FilterColumn::Attributes, FilterOperator::Equal, 16,
                       QStringLiteral("TreeViewFilterAttrib")));

    // Toggling the option off rebuilds the filter with the same pattern and no folder test.
    FilterCriteria fresh;
    // Comparing with a fresh filter checks that no trace of the folders-only state is left, not
    // only the item count.
    fresh.setTreeViewFilter(QStringLiteral("C:\\Users%"), false);
    criteria.setTreeViewFilter(QStringLiteral("C:\\Users%"), false);
    QCOMPARE(criteria, fresh);
    QCOMPARE(criteria.root().items.size(), size_t(1));
}

void TestFilterCriteria::treeViewFilterWithoutValue()
{
    // A value that was never set counts as the match-all pattern.
    FilterCriteria criteria;
    // An unset QVariant is stored as "%". Every name, the empty one included, then passes the
    // LIKE, and only the folder test decides.
    criteria.setTreeViewFilter(QVariant(), true);
    QCOMPARE(criteria.root().items[0].condition()->value, QVariant(QStringLiteral("%")));

    const FilterEvaluator evaluator(criteria);
    QVERIFY(accepts(evaluator, entry(QStringLiteral("C:\\Users"), 16)));
    QVERIFY(accepts(evaluator, entry(QString(), 16)));
    // 32 fails the folder test Attributes = 16.
    QVERIFY(!accepts(evaluator, entry(QStringLiteral("C:\\Users\\a.txt"), 32)));
}

void TestFilterCriteria::removeAndReplaceConditions()
{
    using Op = FilterOperator;
    const FilterCondition nameA = condition(FilterColumn::FileName, Op::Equal, QStringLiteral("a"));
    const FilterCondition nameB = condition(FilterColumn::FileName, Op::Equal, QStringLiteral("b"));
    const FilterCondition is16 = condition(FilterColumn::Attributes, Op::Equal, 16);

    // The tree mixes top-level conditions, a group holding a name test and an attribute test, and
    // a group holding only a name test.
    FilterCriteria criteria = criteriaOf({nameA, group(FilterBoolOperator::Or, {nameB, is16}),
                                          group(FilterBoolOperator::Or, {nameB}), is16});
    // removeConditions removes every FileName condition at any depth. The group this leaves empty
    // goes with it, while the group still holding is16 stays.
    criteria.removeConditions(FilterColumn::FileName);
    QCOMPARE(criteria, criteriaOf({group(FilterBoolOperator::Or, {is16}), is16}));

    const FilterCondition likeC =
            condition(FilterColumn::FileName, Op::Like, QStringLiteral("C:%"));
    // With no FileName condition left, replaceCondition appends likeC at the end of the root.
    criteria.replaceCondition(likeC);
    QCOMPARE(criteria, criteriaOf({group(FilterBoolOperator::Or, {is16}), is16, likeC}));

    const FilterCondition is32 = condition(FilterColumn::Attributes, Op::Equal, 32);
    // Replacing an Attributes condition removes every Attributes condition, including the one in
    // the group. The group emptied by this goes too, and is32 is appended after likeC.
    criteria.replaceCondition(is32);
    QCOMPARE(criteria, criteriaOf({likeC, is32}));

    // clear() empties the filter, switches it off and leaves no bar text.
    criteria.clear();
    QVERIFY(criteria.isEmpty());
    QVERIFY(!criteria.active());
    QCOMPARE(criteria.text(), QString());
}

void TestFilterCriteria::folderFilterExample_data()
{
    QTest::addColumn<QList<Row>>("entries");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("directoriesOnly");
    QTest::addColumn<QStringList>("inView");

    // Each path has a purpose: the folder itself, deeper files, a sibling whose name starts with
    // the same text, a path in another case and another drive.
    const QList<Row> windows {
            entry(QStringLiteral("C:\\Users\\a.txt"), 32),
            entry(QStringLiteral("C:\\Users\\b\\c.txt"), 32),
            entry(QStringLiteral("C:\\Users"), 16),
            entry(QStringLiteral("C:\\Users\\b"), 17),
            entry(QStringLiteral("C:\\UsersOld\\d.txt"), 32),
            entry(QStringLiteral("c:\\users\\e.txt"), 32),
            entry(QStringLiteral("D:\\x.txt"), 32),
    };
    // A LIKE with a trailing % is a plain text prefix, so C:\UsersOld\d.txt is kept too. The
    // lower-case path and the D: file are not.
    QTest::newRow("windows") << windows << QStringLiteral("C:\\Users%") << false
                             << QStringList {QStringLiteral("C:\\Users\\a.txt"),
                                             QStringLiteral("C:\\Users\\b\\c.txt"),
                                             QStringLiteral("C:\\Users"),
                                             QStringLiteral("C:\\Users\\b"),
                                             QStringLiteral("C:\\UsersOld\\d.txt")};
    // Only the row with attribute 16 survives; C:\Users\b has 17 and fails the equality.
    QTest::newRow("windows, folders only") << windows << QStringLiteral("C:\\Users%") << true
                                           << QStringList {QStringLiteral("C:\\Users")};
    QTest::newRow("windows, drive") << windows << QStringLiteral("C:%") << true
                                    << QStringList {QStringLiteral("C:\\Users")};
    QTest::newRow("windows, root") << windows << QStringLiteral("%") << false
                                   << QStringList {QStringLiteral("C:\\Users\\a.txt"),
                                                   QStringLiteral("C:\\Users\\b\\c.txt"),
                                                   QStringLiteral("C:\\Users"),
                                                   QStringLiteral("C:\\Users\\b"),
                                                   QStringLiteral("C:\\UsersOld\\d.txt"),
                                                   QStringLiteral("c:\\users\\e.txt"),
                                                   QStringLiteral("D:\\x.txt")};

    // The same cases with slashes, so the prefix carries no drive letter.
    const QList<Row> posix {
            entry(QStringLiteral("/home/Users/a.txt"), 32),
            entry(QStringLiteral("/home/Users/b/c.txt"), 32),
            entry(QStringLiteral("/home/Users"), 16),
            entry(QStringLiteral("/home/Users/b"), 17),
            entry(QStringLiteral("/home/UsersOld/d.txt"), 32),
            entry(QStringLiteral("/home/users/e.txt"), 32),
            entry(QStringLiteral("/srv/x.txt"), 32),
    };
    QTest::newRow("posix") << posix << QStringLiteral("/home/Users%") << false
                           << QStringList {QStringLiteral("/home/Users/a.txt"),
                                           QStringLiteral("/home/Users/b/c.txt"),
                                           QStringLiteral("/home/Users"),
                                           QStringLiteral("/home/Users/b"),
                                           QStringLiteral("/home/UsersOld/d.txt")};
    QTest::newRow("posix, folders only") << posix << QStringLiteral("/home/Users%") << true
                                         << QStringList {QStringLiteral("/home/Users")};
    // /% keeps every absolute path, and folders only then leaves the single entry with 16.
    QTest::newRow("posix, root folder")
            << posix << QStringLiteral("/%") << true << QStringList {QStringLiteral("/home/Users")};

    // Folders with further attribute bits, and unreadable attributes, are not plain folders.
    const QList<Row> folders {
            entry(QStringLiteral("C:\\f16"), 16),     entry(QStringLiteral("C:\\f17"), 17),
            entry(QStringLiteral("C:\\f18"), 18),     entry(QStringLiteral("C:\\f20"), 20),
            entry(QStringLiteral("C:\\f48"), 48),     entry(QStringLiteral("C:\\f8208"), 8208),
            entry(QStringLiteral("C:\\f1040"), 1040), entry(QStringLiteral("C:\\gone"), -1),
    };
    // The folder test is Attributes = 16 exactly, so every other value in the list, -1 included,
    // fails.
    QTest::newRow("folders only keeps 16 alone")
            << folders << QStringLiteral("%") << true << QStringList {QStringLiteral("C:\\f16")};
    // No name starts with D:, so nothing is kept and the list compares equal to an empty one.
    QTest::newRow("nothing left") << folders << QStringLiteral("D:%") << false << QStringList();
}

void TestFilterCriteria::folderFilterExample()
{
    QFETCH(QList<Row>, entries);
    QFETCH(QString, pattern);
    QFETCH(bool, directoriesOnly);
    QFETCH(QStringList, inView);

    FilterCriteria criteria;
    // The pattern and the flag go straight into setTreeViewFilter, the same call the other tree
    // view tests use.
    criteria.setTreeViewFilter(pattern, directoriesOnly);
    const FilterEvaluator evaluator(criteria);

    QStringList kept;
    // std::as_const stops the range-for from detaching the shared QList. kept follows the order of
    // entries, so inView must list names in table order.
    for (const Row &row : std::as_const(entries)) {
        if (accepts(evaluator, row))
            kept.append(row.fileName);
    }
    QCOMPARE(kept, inView);
}

void TestFilterCriteria::fileNameIsReadWidened()
{
    // "_" stands for one UTF-16 code unit: the stored 8-bit text must be widened first.
    FilterCriteria criteria;
    // "_" stands for one UTF-16 code unit. The test name has a single non-ASCII character, given
    // as two UTF-8 bytes, in that place, and is expected to match once widened.
    criteria.setTreeViewFilter(QStringLiteral("C:\\M_ller%"), false);
    const FilterEvaluator byName(criteria);
    QVERIFY(byName.needsFileName());
    QVERIFY(accepts(byName, entry(QString::fromUtf8("C:\\M\xC3\xBCller\\a.txt"), 32)));
    // With nothing in the place of "_", the name is too short for the pattern and fails.
    QVERIFY(!accepts(byName, entry(QStringLiteral("C:\\Mller\\a.txt"), 32)));

    // IsNotBlank on FileName needs only the presence flag, so this filter never reads the name
    // text, and needsFileName() says so.
    const FilterEvaluator byAttributes(
            criteriaOf({condition(FilterColumn::Attributes, FilterOperator::Equal, 16),
                        condition(FilterColumn::FileName, FilterOperator::IsNotBlank)}));
    QVERIFY(!byAttributes.needsFileName());
    QVERIFY(accepts(byAttributes, entry(QStringLiteral("x"), 16)));
    // attributesOnly has no name, so IsNotBlank fails even though 16 holds.
    QVERIFY(!accepts(byAttributes, attributesOnly(16)));
}

void TestFilterCriteria::prefixTestStandsForTheWholeFilterOnly_data()
{
    QTest::addColumn<FilterCriteria>("criteria");
    QTest::addColumn<bool>("prefixTest");
    using Op = FilterOperator;
    // Builds a filter the same way the folder tree does, so each row differs only in pattern and
    // flag.
    const auto tree = [](const QString &pattern, bool directoriesOnly) {
        FilterCriteria criteria;
        criteria.setTreeViewFilter(pattern, directoriesOnly);
        return criteria;
    };
    const FilterCondition like =
            condition(FilterColumn::FileName, Op::Like, QStringLiteral("/home/ann%"));
    // A lone FileName LIKE gets a prefix test whether it comes from the tree view filter or from
    // criteriaOf, and whether or not an ASCII pattern holds "_".
    QTest::newRow("a folder of the tree") << tree(QStringLiteral("/home/ann%"), false) << true;
    QTest::newRow("the root of the tree") << tree(QStringLiteral("%"), false) << true;
    // Folders only adds an attribute test, so a test on the name alone cannot stand for the
    // filter.
    QTest::newRow("folders only") << tree(QStringLiteral("/home/ann%"), true) << false;
    QTest::newRow("a wildcard in the folder") << tree(QStringLiteral("/home/a_n%"), false) << true;
    QTest::newRow("wildcards first and last") << tree(QStringLiteral("_home/an_%"), false) << true;
    // With "_" and a non-ASCII character in the same pattern, no prefix test is offered, while the
    // ASCII patterns with "_" above get one.
    QTest::newRow("a wildcard and a name that is not ASCII")
            << tree(QStringLiteral("/home/") + QChar(0x00E9) + QStringLiteral("_n%"), false)
            << false;
    // NOT LIKE is not offered the prefix test.
    QTest::newRow("not like") << criteriaOf(
            {condition(FilterColumn::FileName, Op::NotLike, QStringLiteral("/home/ann%"))})
                              << false;
    QTest::newRow("with another condition")
            << criteriaOf({like, condition(FilterColumn::Attributes, Op::Equal, 16)}) << false;
    // One condition under an OR root still stands for the whole filter.
    QTest::newRow("alone in an OR group") << criteriaOf({like}, FilterBoolOperator::Or) << true;
}

// Where the prefix test is offered, it gives each row the evaluator's answer (the cases of
// accepts() above); it is offered only where it stands for the whole filter.
void TestFilterCriteria::prefixTestStandsForTheWholeFilterOnly()
{
    QFETCH(FilterCriteria, criteria);
    QFETCH(bool, prefixTest);
    const FilterEvaluator evaluator(criteria);
    // Only whether a prefix test is offered is checked here. Its answers are checked inside
    // accepts(), which records a failure whenever the prefix test and ListRow differ.
    QCOMPARE(evaluator.prefixFilter() != nullptr, prefixTest);
    // e is a single non-ASCII code unit, used to build names that put it where the patterns' "_"
    // falls or next to it.
    const QString e = QString(QChar(0x00E9));
    // The result of accepts() is dropped; only its own checks count. The rows cover the folder and
    // files under it, a shorter name, a sibling, non-ASCII names, a name without the slash, and
    // blank or empty names.
    for (const Row &row :
         {entry(QStringLiteral("/home/ann/a.txt"), 32), entry(QStringLiteral("/home/ann"), 16),
          entry(QStringLiteral("/home/an"), 16), entry(QStringLiteral("/home/bob/a.txt"), 32),
          entry(QStringLiteral("/home/a") + e + QStringLiteral("n/b.txt"), 32),
          entry(QStringLiteral("/home/a") + e + QStringLiteral("x/b.txt"), 32),
          entry(QStringLiteral("/home/") + e + QStringLiteral("nn"), 32),
          entry(QStringLiteral("/homeXann"), 32), attributesOnly(16), blankRow(),
          nameOnly(QString())})
        accepts(evaluator, row);
}

void TestFilterCriteria::storedBytesMatchLikeTheWidenedText_data()
{
    // Prefix patterns are matched on the stored bytes; the answer must be the one the widened
    // text gives, also for bytes that are not UTF-8 and for non-ASCII folders.
    QTest::addColumn<QByteArray>("stored");
    // Each pattern goes into a tree view filter, so the evaluator can take the byte path for it.
    QTest::addColumn<QString>("pattern");
    // umlaut holds one non-ASCII character. The rows set its UTF-8 bytes, another spelling and a
    // lone byte that is not UTF-8 against it.
    const QString umlaut = QStringLiteral("/M") + QChar(0x00FC) + QStringLiteral("ller");
    QTest::newRow("plain prefix") << QByteArray("/home/ann/a.txt") << QStringLiteral("/home/ann%");
    QTest::newRow("other folder") << QByteArray("/home/bob/a.txt") << QStringLiteral("/home/ann%");
    QTest::newRow("case differs") << QByteArray("/Home/ann") << QStringLiteral("/home%");
    QTest::newRow("match all") << QByteArray("/x") << QStringLiteral("%");
    QTest::newRow("empty name, match all") << QByteArray() << QStringLiteral("%");
    QTest::newRow("non-ascii folder")
            << QByteArray("/M\xc3\xbcller/x") << umlaut + QStringLiteral("%");
    QTest::newRow("non-ascii, other spelling")
            << QByteArray("/Mu\xcc\x88ller/x") << umlaut + QStringLiteral("%");
    // Bytes that are not UTF-8 are widened by PathText::fromBytes. Whatever that gives, the byte
    // answer must equal likeMatch on the widened text.
    QTest::newRow("invalid byte in the prefix")
            << QByteArray("/M\xfcller/x") << umlaut + QStringLiteral("%");
    QTest::newRow("the stand-in of the invalid byte in the pattern")
            << QByteArray("/M\xfcller/x")
            << QStringLiteral("/M") + QChar(0xDCFC) + QStringLiteral("%");
    QTest::newRow("replacement character in the pattern")
            << QByteArray("/M\xfcller/x")
            << QStringLiteral("/M") + QChar(QChar::ReplacementCharacter) + QStringLiteral("%");
    QTest::newRow("invalid byte after the prefix")
            << QByteArray("/ok/\xff") << QStringLiteral("/ok/%");
    QTest::newRow("underscore, ascii name") << QByteArray("/a_b/x") << QStringLiteral("/a_b%");
    QTest::newRow("underscore matches any byte") << QByteArray("/aXb/x") << QStringLiteral("/a_b%");
    QTest::newRow("underscore, name too short") << QByteArray("/a_") << QStringLiteral("/a_b%");
    // Here "_" falls on a multi-byte character, so counting bytes would give a different answer
    // than counting UTF-16 code units. A four-byte character widens to two code units, which the
    // /a_b% and /a__b% rows set against each other.
    QTest::newRow("underscore over a two-byte character") << QByteArray("/a\xc3\xbc"
                                                                        "b/x")
                                                          << QStringLiteral("/a_b%");
    QTest::newRow("underscore over a four-byte character") << QByteArray("/a\xf0\x9d\x84\x9e"
                                                                         "b/x")
                                                           << QStringLiteral("/a_b%");
    QTest::newRow("underscore, two units for a four-byte character")
            << QByteArray("/a\xf0\x9d\x84\x9e"
                          "b/x")
            << QStringLiteral("/a__b%");
    QTest::newRow("underscore, non-ascii after the head")
            << QByteArray("/a_b/\xc3\xbc") << QStringLiteral("/a_b%");
    QTest::newRow("underscore, invalid byte") << QByteArray("/a\xff"
                                                            "b/x")
                                              << QStringLiteral("/a_b%");
    // A double % at the end, and a % followed by more text, check patterns that are not a plain
    // head followed by a single %.
    QTest::newRow("trailing double percent") << QByteArray("/ab") << QStringLiteral("/ab%%");
    QTest::newRow("percent inside") << QByteArray("/100 items/a") << QStringLiteral("/100%%");
}

void TestFilterCriteria::storedBytesMatchLikeTheWidenedText()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, pattern);
    // The row is built by hand from raw bytes, not through Row::stored(), so the name need not
    // come from a QString at all.
    ListRow row;
    row.fileName = names().store(stored);
    row.hasFileName = true;
    FilterCriteria criteria;
    criteria.setTreeViewFilter(pattern, false);
    const FilterEvaluator evaluator(criteria);
    // The widened text serves as the reference: likeMatch on it is the answer the stored bytes
    // must give.
    const QString widened = PathText::fromBytes(stored);
    QCOMPARE(evaluator.accepts(row), likeMatch(widened, pattern));
    // The same evaluator, given the widened text as a FilterRow, must agree, so the byte path and
    // the text path are held to one answer.
    QCOMPARE(evaluator.accepts(row), evaluator.accepts(FilterRow {true, widened, false, 0}));
}

// QTEST_MAIN supplies main(), which runs the private slots in the order they are declared. The moc
// include supplies the meta-object for a QObject class declared in a .cpp.
QTEST_MAIN(TestFilterCriteria)
#include "tst_filtercriteria.moc"
