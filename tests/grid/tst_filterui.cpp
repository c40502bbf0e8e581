/*
 * Tests the filter widgets of the grid: the filter builder dialog, the filter bar above the grid,
 * the column header with its filter buttons, and the drop-down list of a column's values. The
 * builder is driven the way a user would drive it. The anonymous-namespace helpers find its
 * groups, rows, combo boxes and editors by object name, change them, then accept or reject the
 * dialog and compare `criteria()` with a filter built by the FilterMaking helpers. The bar, header
 * and drop-down are checked through their public calls, the texts they show, and the signals
 * caught by QSignalSpy. Each slot ending in `_data` fills the table of rows that QtTest runs the
 * slot of the same name over.
 */
#include "FilterMaking.h"
#include "filter/FilterCriteria.h"
#include "grid/ColumnFilterHeader.h"
#include "grid/ColumnFilterPopup.h"
#include "grid/FilterBar.h"
#include "grid/FilterBuilderDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

namespace {

using namespace FilterMaking;

// --- Driving the filter builder through its object names ----------------------------------

QWidget *rootGroup(const FilterBuilderDialog &dialog)
{
    // The search is recursive, so the root group is found wherever the dialog's layout puts it.
    // The result is null if no widget has that name; only builderShowsConditions checks for that.
    return dialog.findChild<QWidget *>(QStringLiteral("FilterBuilderRootGroup"));
}

// The items of a group (condition rows and nested groups), in order.
QList<QWidget *> itemsOf(QWidget *group)
{
    // The items container is looked up among the group's direct children only, so a nested group's
    // own container is never taken for this group's.
    QWidget *items = group->findChild<QWidget *>(QStringLiteral("FilterBuilderItems"),
                                                 Qt::FindDirectChildrenOnly);
    // A group without a container gives an empty list, which the tests read as zero items. The
    // order is the container's children list, which the tests take to be the order shown.
    return items ? items->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)
                 : QList<QWidget *>();
}

// Looks up a named part of a row, group, dialog or bar by type and object name. A missing part
// returns null after a warning that names both the part and its owner.
template<typename T>
T *part(QWidget *owner, const char *objectName)
{
    // Direct children only, so that a group never answers for its nested groups.
    T *found = owner->findChild<T *>(QLatin1String(objectName), Qt::FindDirectChildrenOnly);
    if (!found)
        qWarning("no %s in %s", objectName, qPrintable(owner->objectName()));
    return found;
}

// A thin handle on one condition row. Each accessor looks its editor up again, so the handle
// follows whatever children the row has at the moment of the call.
struct ConditionRow
{
    // Not owned. It is null when rowAt is asked for an index past the last item, because
    // `QList::value` returns a default-constructed pointer there.
    QWidget *row;

    // The combo boxes, editors and remove button of the row, found by the object names the builder
    // gives them.
    QComboBox *column() const { return part<QComboBox>(row, "FilterBuilderColumn"); }
    QComboBox *op() const { return part<QComboBox>(row, "FilterBuilderOperator"); }
    QLineEdit *value() const { return part<QLineEdit>(row, "FilterBuilderValue"); }
    QLineEdit *value2() const { return part<QLineEdit>(row, "FilterBuilderValue2"); }
    QPlainTextEdit *list() const { return part<QPlainTextEdit>(row, "FilterBuilderValueList"); }
    QToolButton *remove() const { return part<QToolButton>(row, "FilterBuilderRemoveCondition"); }

    // The combo's item data holds the enum as an int, so findData locates the entry for it.
    // Setting the index emits the combo's change signals, and the dialog reacts as it would to a
    // user's pick.
    void setColumn(FilterColumn c) const { column()->setCurrentIndex(column()->findData(int(c))); }
    void setOp(Op o) const { op()->setCurrentIndex(op()->findData(int(o))); }
};

// Gives a null row when index is out of range, rather than failing inside the list.
ConditionRow rowAt(QWidget *group, int index)
{
    const QList<QWidget *> items = itemsOf(group);
    return {items.value(index)};
}

// Only the group's own operator combo is changed, since part searches direct children; a nested
// group keeps its own operator.
void setBoolOperator(QWidget *group, FilterBoolOperator boolOperator)
{
    QComboBox *combo = part<QComboBox>(group, "FilterBuilderBoolOperator");
    combo->setCurrentIndex(combo->findData(int(boolOperator)));
}

// Looking the button up as QAbstractButton lets one helper serve both the push and tool buttons of
// the builder. `click()` emits `clicked` just as a mouse click would.
void click(QWidget *owner, const char *objectName)
{
    part<QAbstractButton>(owner, objectName)->click();
}

// The button box is found recursively. The enabled state of its OK button is what the tests
// compare with the dialog's validity.
QPushButton *okButton(const FilterBuilderDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>(QStringLiteral("FilterBuilderButtons"))
            ->button(QDialogButtonBox::Ok);
}

// Which of the value editors a row shows.
enum Editors { NoEditor = 0, ValueEditor = 1, SecondBound = 2, ListEditor = 4 };

// Combines the editors shown as bits; for example, a between row shows the value and the second
// bound, 1 | 2 = 3. `isHidden` is used because the dialogs are never shown, and `isVisible` would
// be false for every child of an unshown window.
int shownEditors(const ConditionRow &row)
{
    return (row.value()->isHidden() ? 0 : ValueEditor)
            | (row.value2()->isHidden() ? 0 : SecondBound)
            | (row.list()->isHidden() ? 0 : ListEditor);
}

// What the tests do to the tree's FileName row in the builder.
enum class RowEdit {
    // The row is left as loaded, with its pattern and display text.
    Nothing,
    // Real key presses after selecting all, so the typed text replaces the shown display text.
    TypeValue,
    // `setText` sends no key events; the expected result shows the display text is dropped all the
    // same.
    SetValueText,
    // Like to NotLike: both take a single value.
    OperatorSameKind,
    // IsBlank takes no value at all.
    OperatorBlank,
    // Goes to IsBlank and returns to Like before accepting.
    OperatorBlankAndBack,
    // Between needs two bounds.
    OperatorBetween,
    // InList takes a list of values.
    OperatorList,
    // Switches the row to Attributes, whose values must be integers.
    ColumnChanged,
    // Switches the row to Attributes and then types a valid number.
    ColumnChangedThenTyped,
};

} // namespace

// Lets QTest::addColumn and QFETCH carry RowEdit values. The macro has to stand in the global
// namespace, outside the anonymous one.
Q_DECLARE_METATYPE(RowEdit)

class TestFilterUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Filter builder
    void builderShowsConditions();
    // Checks the operator words and column names the builder offers.
    void builderOperatorWords();
    // QtTest runs builderDisplayText once for each row this function adds, with that row's values
    // fetched by column name.
    void builderDisplayText_data();
    void builderDisplayText();
    void builderBuildsGroup();
    void builderRemovesConditions();
    void builderNestedGroups();
    void builderValues_data();
    void builderValues();
    void builderEditorsFollowOperator_data();
    void builderEditorsFollowOperator();
    void builderCarriesTextAcrossOperatorKinds();
    // Checks that rejecting the dialog gives back the filter it was handed.
    void builderCancelLeavesInput();

    // Filter bar
    void barVisibilityAndText_data();
    // Checks when the bar is shown and what text it shows.
    void barVisibilityAndText();
    void barCheckBoxMirrorsActive();
    void barButtons();
    void barHistory();
    // Checks that the history stops at FilterBar::MaxHistory entries.
    void barHistoryKeepsTen();
    void barHistoryMenuShowsAmpersands();

    // Column header
    void headerClicks_data();
    // Checks clicks on a filter button and on a caption, with the sections in their first order
    // and moved.
    void headerClicks();
    void headerNarrowSectionHasNoButton();
    void headerHighlightsFilteredColumns();

    // Column drop-down
    void popupItems_data();
    // Checks the fixed items, the value items and the limit of the drop-down list.
    void popupItems();
    void popupChoices_data();
    void popupChoices();
    // Checks Escape, Enter, a double click and the "..." item.
    void popupKeys();
};

// --- Filter builder --------------------------------------------------------------------------

void TestFilterUi::builderShowsConditions()
{
    // The tests expect this tree filter, asked with true, to hold two conditions: a FileName like
    // and an Attributes equals, each with a display text.
    const FilterCriteria input = treeFilter(QStringLiteral("C:\\Users%"), true);
    FilterBuilderDialog dialog(input, nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Filter Builder"));
    QWidget *root = rootGroup(dialog);
    QVERIFY(root);
    QCOMPARE(itemsOf(root).size(), 2);

    const ConditionRow first = rowAt(root, 0);
    QCOMPARE(first.column()->currentText(), QStringLiteral("FileName"));
    QCOMPARE(first.op()->currentText(), QStringLiteral("like"));
    // The display text stands in for the pattern, which the builder does not show either.
    QCOMPARE(first.value()->text(), QStringLiteral("TreeViewFilter"));
    const ConditionRow second = rowAt(root, 1);
    QCOMPARE(second.column()->currentText(), QStringLiteral("Attributes"));
    QCOMPARE(second.op()->currentText(), QStringLiteral("equals"));
    QCOMPARE(second.value()->text(), QStringLiteral("TreeViewFilterAttrib"));
    // The pattern is hidden from every line edit in the dialog, not only from the first row's
    // value editor.
    for (QLineEdit *edit : dialog.findChildren<QLineEdit *>())
        QVERIFY(!edit->text().contains(QStringLiteral("Users")));

    // OK without a change gives the same filter back.
    QVERIFY(okButton(dialog)->isEnabled());
    // Calling `accept()` directly goes through the dialog's own check; later tests show it refuses
    // an invalid filter.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    COMPARE_CRITERIA(dialog.criteria(), input);

    // A filter switched off in the bar is switched on by OK.
    FilterCriteria off = input;
    // The copy differs from input only in its active flag, so the expected result is input itself:
    // switched on.
    off.setActive(false);
    FilterBuilderDialog again(off, nullptr);
    again.accept();
    COMPARE_CRITERIA(again.criteria(), input);
}

void TestFilterUi::builderOperatorWords()
{
    // A single FileName condition is enough, since only the contents of the combo boxes are looked
    // at.
    FilterBuilderDialog dialog(criteriaOf({name(Op::Equal, QStringLiteral("x"))}), nullptr);
    QComboBox *ops = rowAt(rootGroup(dialog), 0).op();
    QStringList words;
    for (int i = 0; i < ops->count(); ++i)
        words.append(ops->itemText(i));
    // The words must be in this order, because combo box indexes are compared one by one: fourteen
    // operators.
    const QStringList expected = {
            QStringLiteral("equals"),
            QStringLiteral("does not equal"),
            QStringLiteral("is less than"),
            QStringLiteral("is less than or equal to"),
            QStringLiteral("is greater than"),
            QStringLiteral("is greater than or equal to"),
            QStringLiteral("like"),
            QStringLiteral("not like"),
            QStringLiteral("is blank"),
            QStringLiteral("is not blank"),
            QStringLiteral("is between"),
            QStringLiteral("is not between"),
            QStringLiteral("is in list"),
            QStringLiteral("is not in list"),
    };
    QCOMPARE(words, expected);
    QComboBox *columns = rowAt(rootGroup(dialog), 0).column();
    // Only FileName and Attributes are offered; the grid's RecId column is not.
    QCOMPARE(columns->count(), 2);
    QCOMPARE(columns->itemText(0), QStringLiteral("FileName"));
    QCOMPARE(columns->itemText(1), QStringLiteral("Attributes"));
}

void TestFilterUi::builderDisplayText_data()
{
    // The edit applied to the first row, whether OK is enabled afterwards, and the condition the
    // first row should become.
    QTest::addColumn<RowEdit>("edit");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<FilterCondition>("expected");

    const QString pattern = QStringLiteral("C:\\Users%");
    const QString tree = QStringLiteral("TreeViewFilter");
    const QString typed = QStringLiteral("D:\\Data%");

    QTest::newRow("untouched keeps value and display text")
            << RowEdit::Nothing << true << name(Op::Like, pattern, tree);
    // The expected condition has no display text: the typed pattern takes the place of both.
    QTest::newRow("typing replaces both") << RowEdit::TypeValue << true << name(Op::Like, typed);
    QTest::newRow("text set in the editor replaces both")
            << RowEdit::SetValueText << true << name(Op::Like, typed);
    QTest::newRow("operator of the same kind keeps them")
            << RowEdit::OperatorSameKind << true << name(Op::NotLike, pattern, tree);
    QTest::newRow("blank test carries no value")
            << RowEdit::OperatorBlank << true << name(Op::IsBlank);
    QTest::newRow("blank test and back keeps them")
            << RowEdit::OperatorBlankAndBack << true << name(Op::Like, pattern, tree);
    // The hidden pattern is not put into the bounds.
    QTest::newRow("between starts empty") << RowEdit::OperatorBetween << true
                                          << name(Op::Between, values({QString(), QString()}));
    // The list editor starts empty, and an empty list is not a value, so the dialog refuses.
    QTest::newRow("list starts empty and needs a value")
            << RowEdit::OperatorList << false << FilterCondition();
    // The display text is not a number, so the Attributes editor is emptied and stays invalid
    // until a number is typed.
    QTest::newRow("other column starts empty and needs a number")
            << RowEdit::ColumnChanged << false << FilterCondition();
    // The Like operator survives the change of column; only the value is new.
    QTest::newRow("other column with a number")
            << RowEdit::ColumnChangedThenTyped << true << attr(Op::Like, 17);
}

void TestFilterUi::builderDisplayText()
{
    QFETCH(RowEdit, edit);
    QFETCH(bool, accepted);
    QFETCH(FilterCondition, expected);

    const FilterCriteria input = treeFilter(QStringLiteral("C:\\Users%"), true);
    FilterBuilderDialog dialog(input, nullptr);
    const ConditionRow row = rowAt(rootGroup(dialog), 0);
    const QString typed = QStringLiteral("D:\\Data%");
    // Checks inside the cases look at the editors straight after the change, before the dialog is
    // accepted.
    switch (edit) {
    case RowEdit::Nothing:
        break;
    case RowEdit::TypeValue:
        // Without selecting first, the keys would be appended to the display text that the editor
        // shows.
        row.value()->selectAll();
        QTest::keyClicks(row.value(), typed);
        break;
    case RowEdit::SetValueText:
        row.value()->setText(typed);
        break;
    case RowEdit::OperatorSameKind:
        row.setOp(Op::NotLike);
        break;
    case RowEdit::OperatorBlank:
        row.setOp(Op::IsBlank);
        break;
    case RowEdit::OperatorBlankAndBack:
        row.setOp(Op::IsBlank);
        row.setOp(Op::Like);
        // After the round trip through a test that takes no value, the editor shows the display
        // text again.
        QCOMPARE(row.value()->text(), QStringLiteral("TreeViewFilter"));
        break;
    case RowEdit::OperatorBetween:
        row.setOp(Op::Between);
        QVERIFY(row.value()->text().isEmpty());
        QVERIFY(row.value2()->text().isEmpty());
        break;
    case RowEdit::OperatorList:
        row.setOp(Op::InList);
        QVERIFY(row.list()->toPlainText().isEmpty());
        break;
    case RowEdit::ColumnChanged:
        row.setColumn(FilterColumn::Attributes);
        QVERIFY(row.value()->text().isEmpty());
        break;
    case RowEdit::ColumnChangedThenTyped:
        row.setColumn(FilterColumn::Attributes);
        QTest::keyClicks(row.value(), QStringLiteral("17"));
        break;
    }

    // OK is enabled exactly when the edit leaves the row valid.
    QCOMPARE(okButton(dialog)->isEnabled(), accepted);
    dialog.accept();
    // `accept()` on an invalid filter leaves the result Rejected; the dialog refuses to close.
    QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (!accepted) {
        // A refused dialog still answers with the filter it was given.
        COMPARE_CRITERIA(dialog.criteria(), input);
        return;
    }
    // The other row is left alone whatever happened to the first.
    const FilterCriteria result = dialog.criteria();
    // The second row of the expected filter is taken from input unchanged.
    COMPARE_CRITERIA(result, criteriaOf({expected, input.root().items.at(1)}));
}

void TestFilterUi::builderBuildsGroup()
{
    // An empty filter opens with a root group that has no rows.
    FilterBuilderDialog dialog(FilterCriteria(), nullptr);
    QWidget *root = rootGroup(dialog);
    QCOMPARE(itemsOf(root).size(), 0);

    // The second row is left on its first column, and the expected filter shows it is FileName, so
    // new rows start there.
    click(root, "FilterBuilderAddCondition");
    click(root, "FilterBuilderAddCondition");
    QCOMPARE(itemsOf(root).size(), 2);

    const ConditionRow first = rowAt(root, 0);
    first.setColumn(FilterColumn::Attributes);
    first.setOp(Op::Greater);
    // The first row is switched to Attributes and Greater before typing, so "16" goes into an
    // empty editor.
    QTest::keyClicks(first.value(), QStringLiteral("16"));
    const ConditionRow second = rowAt(root, 1);
    second.setOp(Op::Like);
    QTest::keyClicks(second.value(), QStringLiteral("C:%"));
    // One Or set on the root joins both rows.
    setBoolOperator(root, FilterBoolOperator::Or);

    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    COMPARE_CRITERIA(dialog.criteria(),
                     criteriaOf({attr(Op::Greater, 16), name(Op::Like, QStringLiteral("C:%"))},
                                FilterBoolOperator::Or));
    // Attributes values come back as numbers, so the filter compares them as numbers.
    QCOMPARE(dialog.criteria().root().items.at(0).condition()->value.typeId(), int(QMetaType::Int));
}

void TestFilterUi::builderRemovesConditions()
{
    const FilterCriteria input = treeFilter(QStringLiteral("C:\\Users%"), true);
    {
        FilterBuilderDialog dialog(input, nullptr);
        QWidget *root = rootGroup(dialog);
        // Removing the first row leaves the Attributes row, now at index 0.
        rowAt(root, 0).remove()->click();
        QCOMPARE(itemsOf(root).size(), 1);
        QCOMPARE(rowAt(root, 0).column()->currentText(), QStringLiteral("Attributes"));
        dialog.accept();
        COMPARE_CRITERIA(dialog.criteria(), criteriaOf({input.root().items.at(1)}));
    }
    {
        // Without a condition left the filter is cleared: nothing to show, switched off.
        FilterBuilderDialog dialog(input, nullptr);
        QWidget *root = rootGroup(dialog);
        // Index 1 is removed before index 0. In the other order the second row would have moved to
        // index 0, and rowAt(root, 1) would then give a null row.
        rowAt(root, 1).remove()->click();
        rowAt(root, 0).remove()->click();
        QCOMPARE(itemsOf(root).size(), 0);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // A filter with no condition left must equal a default-constructed FilterCriteria.
        COMPARE_CRITERIA(dialog.criteria(), FilterCriteria());
    }
}

void TestFilterUi::builderNestedGroups()
{
    const FilterCondition likeA = name(Op::Like, QStringLiteral("a%"));
    // The root ands a FileName condition with an Or group of two Attributes conditions.
    const FilterCriteria input = criteriaOf(
            {likeA, group(FilterBoolOperator::Or, {attr(Op::Equal, 16), attr(Op::Equal, 17)})});

    {
        FilterBuilderDialog dialog(input, nullptr);
        QWidget *root = rootGroup(dialog);
        const QList<QWidget *> items = itemsOf(root);
        QCOMPARE(items.size(), 2);
        // Rows and nested groups share the items container; a group is told apart by its object
        // name.
        QCOMPARE(items.at(1)->objectName(), QStringLiteral("FilterBuilderGroup"));
        QCOMPARE(itemsOf(items.at(1)).size(), 2);
        dialog.accept();
        COMPARE_CRITERIA(dialog.criteria(), input);
    }
    {
        // A condition added to the nested group joins it, not the root.
        FilterBuilderDialog dialog(input, nullptr);
        // The nested group is the second item of the root. itemsOf on it lists only its own rows,
        // because the container is searched among direct children.
        QWidget *nested = itemsOf(rootGroup(dialog)).at(1);
        click(nested, "FilterBuilderAddCondition");
        // The added row is appended after the group's two existing rows.
        const ConditionRow added = rowAt(nested, 2);
        added.setColumn(FilterColumn::Attributes);
        // Only the column is set, yet the expected condition is an Equal: new rows start with
        // Equal.
        added.value()->setText(QStringLiteral("18"));
        // The group's Or becomes And; the root's own operator is untouched.
        setBoolOperator(nested, FilterBoolOperator::And);
        dialog.accept();
        COMPARE_CRITERIA(dialog.criteria(),
                         criteriaOf({likeA,
                                     group(FilterBoolOperator::And,
                                           {attr(Op::Equal, 16), attr(Op::Equal, 17),
                                            attr(Op::Equal, 18)})}));
    }
    {
        FilterBuilderDialog dialog(input, nullptr);
        QWidget *root = rootGroup(dialog);
        // The remove button is a direct child of the nested group, so part finds it there rather
        // than in the root.
        click(itemsOf(root).at(1), "FilterBuilderRemoveGroup");
        QCOMPARE(itemsOf(root).size(), 1);
        // A new group starts with one condition; emptied again, it is left out.
        click(root, "FilterBuilderAddGroup");
        // The new group is appended after the remaining FileName row.
        QWidget *added = itemsOf(root).at(1);
        QCOMPARE(itemsOf(added).size(), 1);
        // The new group's first row is left on FileName and Equal, which the expected
        // `name(Op::Equal, "x")` confirms.
        rowAt(added, 0).value()->setText(QStringLiteral("x"));
        click(root, "FilterBuilderAddGroup");
        // The second new group, now at index 2, loses its only row. The expected filter shows it
        // dropped, while the first new group keeps the default And.
        QWidget *emptied = itemsOf(root).at(2);
        rowAt(emptied, 0).remove()->click();
        dialog.accept();
        COMPARE_CRITERIA(dialog.criteria(),
                         criteriaOf({likeA,
                                     group(FilterBoolOperator::And,
                                           {name(Op::Equal, QStringLiteral("x"))})}));
    }
}

void TestFilterUi::builderValues_data()
{
    QTest::addColumn<FilterColumn>("column");
    QTest::addColumn<FilterOperator>("op");
    // Single-value rows use entries 0 and 1; list rows put their whole text in entry 0.
    QTest::addColumn<QStringList>("texts"); // value, second bound / list editor text
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QVariant>("value");

    // Short names keep the data rows on a few lines.
    const auto A = FilterColumn::Attributes;
    const auto F = FilterColumn::FileName;
    QTest::newRow("attr number") << A << Op::Equal << QStringList {QStringLiteral("16")} << true
                                 << QVariant(16);
    // Blanks around a number are dropped for Attributes. FileName values keep theirs, as a later
    // row shows.
    QTest::newRow("attr negative with blanks")
            << A << Op::Equal << QStringList {QStringLiteral(" -1 ")} << true << QVariant(-1);
    // 2147483647 is the largest qint32; the row after it, one more, is refused.
    QTest::newRow("attr largest") << A << Op::Less << QStringList {QStringLiteral("2147483647")}
                                  << true << QVariant(2147483647);
    QTest::newRow("attr too large")
            << A << Op::Less << QStringList {QStringLiteral("2147483648")} << false << QVariant();
    QTest::newRow("attr empty") << A << Op::Equal << QStringList {QString()} << false << QVariant();
    QTest::newRow("attr text") << A << Op::Equal << QStringList {QStringLiteral("abc")} << false
                               << QVariant();
    QTest::newRow("attr fraction")
            << A << Op::Equal << QStringList {QStringLiteral("16.5")} << false << QVariant();
    // A blank test ignores whatever the editor still holds, and gives an empty QVariant as its
    // value.
    QTest::newRow("attr blank test needs no value")
            << A << Op::IsBlank << QStringList {QStringLiteral("abc")} << true << QVariant();
    QTest::newRow("attr between") << A << Op::Between
                                  << QStringList {QStringLiteral("1"), QStringLiteral("20")} << true
                                  << values({1, 20});
    QTest::newRow("attr between, second bound missing")
            << A << Op::NotBetween << QStringList {QStringLiteral("1"), QString()} << false
            << QVariant();
    // The list is split at line breaks, and empty lines are skipped: "16\n\n32\n" gives 16 and 32.
    QTest::newRow("attr list skips empty lines")
            << A << Op::InList << QStringList {QStringLiteral("16\n\n32\n")} << true
            << values({16, 32});
    QTest::newRow("attr list with text")
            << A << Op::NotInList << QStringList {QStringLiteral("16\nx")} << false << QVariant();
    QTest::newRow("attr empty list")
            << A << Op::InList << QStringList {QString()} << false << QVariant();
    // An empty FileName text is a valid empty string, unlike the empty Attributes row above.
    QTest::newRow("name empty text is a value")
            << F << Op::Equal << QStringList {QString()} << true << QVariant(QString());
    QTest::newRow("name keeps blanks and wildcards")
            << F << Op::Like << QStringList {QStringLiteral(" C:\\my_docs\\100%% ")} << true
            << QVariant(QStringLiteral(" C:\\my_docs\\100%% "));
    QTest::newRow("name between") << F << Op::Between
                                  << QStringList {QStringLiteral("a"), QStringLiteral("m")} << true
                                  << values({QStringLiteral("a"), QStringLiteral("m")});
    // Only line breaks separate list items, so the blank and the semicolon stay inside their
    // items.
    QTest::newRow("name list") << F << Op::InList << QStringList {QStringLiteral("a b\nc;d")}
                               << true << values({QStringLiteral("a b"), QStringLiteral("c;d")});
    // A lone line break leaves no item, which makes the list empty and invalid.
    QTest::newRow("name empty list")
            << F << Op::InList << QStringList {QStringLiteral("\n")} << false << QVariant();
}

void TestFilterUi::builderValues()
{
    QFETCH(FilterColumn, column);
    QFETCH(FilterOperator, op);
    QFETCH(QStringList, texts);
    QFETCH(bool, valid);
    QFETCH(QVariant, value);

    // Every row starts from a FileName Like and is then switched to the column and operator under
    // test.
    const FilterCriteria input = criteriaOf({name(Op::Like, QStringLiteral("x%"))});
    FilterBuilderDialog dialog(input, nullptr);
    const ConditionRow row = rowAt(rootGroup(dialog), 0);
    row.setColumn(column);
    row.setOp(op);
    // List operators fill the list editor. The others fill both value editors: `texts.value(1)` is
    // an empty string when a row gives only one text, which clears the second bound.
    if (op == Op::InList || op == Op::NotInList) {
        row.list()->setPlainText(texts.value(0));
    } else {
        row.value()->setText(texts.value(0));
        row.value2()->setText(texts.value(1));
    }

    // The dialog's own check and the OK button must agree.
    QCOMPARE(dialog.isValid(), valid);
    QCOMPARE(okButton(dialog)->isEnabled(), valid);
    dialog.accept();
    if (!valid) {
        // Refused: the dialog stays open and still answers with the filter handed in.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        COMPARE_CRITERIA(dialog.criteria(), input);
        return;
    }
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // On success, the whole filter is the one condition built from the row's column, operator and
    // expected value.
    COMPARE_CRITERIA(dialog.criteria(), criteriaOf({condition(column, op, value)}));
}

void TestFilterUi::builderEditorsFollowOperator_data()
{
    QTest::addColumn<FilterOperator>("op");
    QTest::addColumn<bool>("displayText");
    // The editors expected, as Editors bits.
    QTest::addColumn<int>("shown");

    QTest::newRow("equals") << Op::Equal << false << int(ValueEditor);
    QTest::newRow("like") << Op::Like << false << int(ValueEditor);
    QTest::newRow("is blank") << Op::IsBlank << false << int(NoEditor);
    QTest::newRow("is not blank") << Op::IsNotBlank << false << int(NoEditor);
    QTest::newRow("between") << Op::Between << false << int(ValueEditor | SecondBound);
    QTest::newRow("not in list") << Op::NotInList << false << int(ListEditor);
    QTest::newRow("like with display text") << Op::Like << true << int(ValueEditor);
    QTest::newRow("is blank with display text") << Op::IsBlank << true << int(NoEditor);
}

void TestFilterUi::builderEditorsFollowOperator()
{
    QFETCH(FilterOperator, op);
    QFETCH(bool, displayText);
    QFETCH(int, shown);

    // Loaded with the operator, and switched to it from another one.
    const FilterCondition loaded = name(op, {}, displayText ? QStringLiteral("Shown") : QString());
    FilterBuilderDialog dialog(criteriaOf({loaded}), nullptr);
    QCOMPARE(shownEditors(rowAt(rootGroup(dialog), 0)), shown);

    const FilterCondition other =
            name(Op::Like, QStringLiteral("x"), displayText ? QStringLiteral("Shown") : QString());
    // A second dialog starts from a Like row with a value, so the same editors are reached by
    // switching operators too.
    FilterBuilderDialog switched(criteriaOf({other}), nullptr);
    const ConditionRow row = rowAt(rootGroup(switched), 0);
    row.setOp(op);
    QCOMPARE(shownEditors(row), shown);
}

void TestFilterUi::builderCarriesTextAcrossOperatorKinds()
{
    FilterBuilderDialog dialog(criteriaOf({name(Op::Equal, QStringLiteral("abc"))}), nullptr);
    const ConditionRow row = rowAt(rootGroup(dialog), 0);
    // The single value becomes the first bound, and the second bound starts empty.
    row.setOp(Op::Between);
    QCOMPARE(row.value()->text(), QStringLiteral("abc"));
    QCOMPARE(row.value2()->text(), QString());
    row.value2()->setText(QStringLiteral("abz"));
    // Going to a list turns the two bounds into two lines of the list.
    row.setOp(Op::InList);
    QCOMPARE(row.list()->toPlainText(), QStringLiteral("abc\nabz"));
    // Going back to a single value keeps the first line only.
    row.setOp(Op::Less);
    QCOMPARE(row.value()->text(), QStringLiteral("abc"));
    dialog.accept();
    // The accepted filter holds only "abc"; the second line is gone.
    COMPARE_CRITERIA(dialog.criteria(), criteriaOf({name(Op::Less, QStringLiteral("abc"))}));
}

void TestFilterUi::builderCancelLeavesInput()
{
    // Asked with false, the tree filter has only the FileName row; it is also switched off here.
    FilterCriteria input = treeFilter(QStringLiteral("C:\\Users%"), false);
    input.setActive(false);
    FilterBuilderDialog dialog(input, nullptr);
    QWidget *root = rootGroup(dialog);
    rowAt(root, 0).value()->setText(QStringLiteral("other"));
    click(root, "FilterBuilderAddCondition");
    setBoolOperator(root, FilterBoolOperator::Or);
    // `reject()` discards the row edit, the added row and the changed operator alike.
    dialog.reject();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The switched-off flag comes back as it was given, unlike OK, which switches the filter on.
    COMPARE_CRITERIA(dialog.criteria(), input);
}

// --- Filter bar ------------------------------------------------------------------------------

void TestFilterUi::barVisibilityAndText_data()
{
    QTest::addColumn<FilterCriteria>("criteria");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("text");

    // A filter switched off still shows its bar and text.
    FilterCriteria off = treeFilter(QStringLiteral("C:\\Users%"), true);
    off.setActive(false);
    FilterCriteria onWithoutCondition;
    onWithoutCondition.setActive(true);
    FilterCriteria emptyGroupOnly = onWithoutCondition;
    // The root holds only a nested group with no conditions.
    emptyGroupOnly.root().items.emplace_back(FilterGroup());

    // The bar shows display texts in place of patterns, here for the single FileName condition.
    QTest::newRow("start-up filter") << treeFilter(QStringLiteral("%"), false) << true
                                     << QStringLiteral("FileName LIKE TreeViewFilter");
    QTest::newRow("folders only")
            << treeFilter(QStringLiteral("C:\\Users%"), true) << true
            << QStringLiteral("FileName LIKE TreeViewFilter AND Attributes = TreeViewFilterAttrib");
    QTest::newRow("switched off keeps the bar")
            << off << true
            << QStringLiteral("FileName LIKE TreeViewFilter AND Attributes = TreeViewFilterAttrib");
    // Without a display text the string value is shown in quotes, and IS BLANK shows no value.
    QTest::newRow("values show without display text")
            << criteriaOf({name(Op::Equal, QStringLiteral("C:\\a.txt")), attr(Op::IsBlank)},
                          FilterBoolOperator::Or)
            << true << QStringLiteral("FileName = 'C:\\a.txt' OR Attributes IS BLANK");
    // Nothing to show means no bar, whether the filter is cleared, switched on without conditions,
    // or only holds an empty group.
    QTest::newRow("cleared") << FilterCriteria() << false << QString();
    QTest::newRow("switched on, no condition") << onWithoutCondition << false << QString();
    QTest::newRow("only an empty group") << emptyGroupOnly << false << QString();
}

void TestFilterUi::barVisibilityAndText()
{
    QFETCH(FilterCriteria, criteria);
    QFETCH(bool, visible);
    QFETCH(QString, text);

    // The bar sits in a shown window, so `isVisible` reflects the bar's own state; it is never
    // true while an ancestor is hidden.
    QWidget window;
    auto *bar = new FilterBar(&window);
    QCOMPARE(bar->objectName(), QStringLiteral("cxGrid1FilterBar"));
    window.show();
    // Shown from a visible state and from a hidden one.
    for (const bool shownBefore : {true, false}) {
        // The first call puts the bar into a shown or a hidden state, so the state under test is
        // reached from both.
        bar->setCriteria(shownBefore ? treeFilter(QStringLiteral("%"), false) : FilterCriteria());
        bar->setCriteria(criteria);
        QCOMPARE(bar->isVisible(), visible);
        QCOMPARE(part<QLabel>(bar, "FilterBarText")->text(), text);
    }
    // The bar never shows the hidden pattern of the last row.
    QVERIFY(!part<QLabel>(bar, "FilterBarText")->text().contains(QStringLiteral("Users")));
}

void TestFilterUi::barCheckBoxMirrorsActive()
{
    // The bar is never shown; its check box follows the filter all the same.
    FilterBar bar;
    QCheckBox *check = part<QCheckBox>(&bar, "FilterBarActive");
    QSignalSpy toggled(&bar, &FilterBar::activeToggled);

    FilterCriteria criteria = treeFilter(QStringLiteral("%"), false);
    bar.setCriteria(criteria);
    QVERIFY(check->isChecked());
    criteria.setActive(false);
    bar.setCriteria(criteria);
    QVERIFY(!check->isChecked());
    // Showing the state is no request to change it.
    QCOMPARE(toggled.count(), 0);

    // A user's click from unchecked to checked asks for true, and the next click asks for false.
    check->click();
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.at(0).at(0).toBool(), true);
    check->click();
    QCOMPARE(toggled.count(), 2);
    QCOMPARE(toggled.at(1).at(0).toBool(), false);
}

void TestFilterUi::barButtons()
{
    FilterBar bar;
    bar.setCriteria(treeFilter(QStringLiteral("%"), false));
    QSignalSpy cleared(&bar, &FilterBar::clearRequested);
    QSignalSpy customize(&bar, &FilterBar::customizeRequested);

    // The close button asks only for the filter to be cleared.
    part<QToolButton>(&bar, "FilterBarClose")->click();
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(customize.count(), 0);

    QToolButton *customizeButton = part<QToolButton>(&bar, "FilterBarCustomize");
    QCOMPARE(customizeButton->text(), QStringLiteral("Customize..."));
    customizeButton->click();
    QCOMPARE(customize.count(), 1);
    QCOMPARE(cleared.count(), 1);
}

void TestFilterUi::barHistory()
{
    FilterBar bar;
    QToolButton *history = part<QToolButton>(&bar, "FilterBarHistory");
    // With an empty history there is nothing to choose, so the button is disabled.
    QVERIFY(!history->isEnabled());

    const FilterCriteria a = criteriaOf({name(Op::Like, QStringLiteral("a%"))});
    const FilterCriteria b = criteriaOf({attr(Op::Equal, 16)});
    FilterCriteria aOff = a;
    aOff.setActive(false);

    bar.remember(FilterCriteria()); // nothing to recall
    QVERIFY(bar.history().isEmpty());
    bar.remember(a);
    bar.remember(b);
    bar.remember(aOff); // the same conditions: moves up, kept switched on
    QCOMPARE(bar.history().size(), 2);
    // Newest first: a moved above b.
    COMPARE_CRITERIA(bar.history().at(0), a);
    COMPARE_CRITERIA(bar.history().at(1), b);
    // One remembered filter is enough to enable the button.
    QVERIFY(history->isEnabled());

    // The same text with another hidden value is another filter.
    bar.remember(treeFilter(QStringLiteral("C:%"), false));
    bar.remember(treeFilter(QStringLiteral("D:%"), false));
    // Both tree filters show the same text but differ in pattern, so both are kept: 2 + 2 = 4.
    QCOMPARE(bar.history().size(), 4);

    // The menu lists the history in the same order, newest first: D:, C:, a, b.
    const QList<QAction *> actions = history->menu()->actions();
    QCOMPARE(actions.size(), 4);
    // Without a display text the menu shows the pattern itself.
    QCOMPARE(actions.at(2)->text(), QStringLiteral("FileName LIKE 'a%'"));
    QCOMPARE(actions.at(3)->text(), QStringLiteral("Attributes = 16"));

    QSignalSpy chosen(&bar, &FilterBar::historyChosen);
    // Triggering an action emits the stored filter, not one rebuilt from its text.
    actions.at(3)->trigger();
    QCOMPARE(chosen.count(), 1);
    COMPARE_CRITERIA(chosen.at(0).at(0).value<FilterCriteria>(), b);
    // The first action is the filter remembered last.
    actions.at(0)->trigger();
    COMPARE_CRITERIA(chosen.at(1).at(0).value<FilterCriteria>(),
                     treeFilter(QStringLiteral("D:%"), false));
}

void TestFilterUi::barHistoryKeepsTen()
{
    FilterBar bar;
    // Twelve filters, the values 0 to 11, each remembered in turn.
    for (int i = 0; i < 12; ++i)
        bar.remember(criteriaOf({attr(Op::Equal, i)}));
    QCOMPARE(bar.history().size(), FilterBar::MaxHistory);
    QCOMPARE(FilterBar::MaxHistory, 10);
    // Newest first, so index i holds 11 - i; the two oldest, 0 and 1, are dropped.
    for (int i = 0; i < 10; ++i)
        COMPARE_CRITERIA(bar.history().at(i), criteriaOf({attr(Op::Equal, 11 - i)}));
    QCOMPARE(part<QToolButton>(&bar, "FilterBarHistory")->menu()->actions().size(), 10);

    // Recalling an older one brings it to the top without losing another.
    bar.remember(criteriaOf({attr(Op::Equal, 5)}));
    QCOMPARE(bar.history().size(), 10);
    // Before, the history held 11 down to 2. Recalling 5 moves it to the front, the others shift
    // down past the gap it leaves, and 2 stays last at index 9.
    COMPARE_CRITERIA(bar.history().at(0), criteriaOf({attr(Op::Equal, 5)}));
    COMPARE_CRITERIA(bar.history().at(9), criteriaOf({attr(Op::Equal, 2)}));
}

void TestFilterUi::barHistoryMenuShowsAmpersands()
{
    FilterBar bar;
    bar.remember(criteriaOf({name(Op::Equal, QStringLiteral("Tom & Jerry"))}));
    QAction *action = part<QToolButton>(&bar, "FilterBarHistory")->menu()->actions().value(0);
    QVERIFY(action);
    // QAction takes a single & as a mnemonic marker, so the menu text doubles it to show one
    // ampersand.
    QCOMPARE(action->text(), QStringLiteral("FileName = 'Tom && Jerry'"));
}

// --- Column header ---------------------------------------------------------------------------

namespace {

// The grid's three columns with RecId hidden, as the grid sets them up.
struct HeaderFixture
{
    // No rows are needed; the header only reads the three column captions.
    QStandardItemModel model {0, 3};
    ColumnFilterHeader header;

    HeaderFixture()
    {
        model.setHorizontalHeaderLabels({QStringLiteral("RecId"), QStringLiteral("FileName"),
                                         QStringLiteral("Attributes")});
        header.setModel(&model);
        // Clickable sections emit sectionClicked, and movable ones allow the moveSection of the
        // moved rows.
        header.setSectionsClickable(true);
        header.setSectionsMovable(true);
        // RecId is logical section 0 and stays hidden, as in the grid.
        header.setSectionHidden(0, true);
        header.resizeSection(1, 200);
        header.resizeSection(2, 120);
        // 200 + 120 fits in 400 pixels, so both visible sections are shown whole.
        header.resize(400, header.sizeHint().height());
    }
};

} // namespace

void TestFilterUi::headerClicks_data()
{
    QTest::addColumn<bool>("attributesFirst");
    QTest::addColumn<int>("section");
    QTest::addColumn<bool>("onButton");

    QTest::newRow("FileName button") << false << 1 << true;
    QTest::newRow("Attributes button") << false << 2 << true;
    QTest::newRow("FileName caption") << false << 1 << false;
    QTest::newRow("Attributes caption") << false << 2 << false;
    // The moved rows show Attributes before FileName, so that positions and logical section
    // numbers differ.
    QTest::newRow("moved: Attributes button") << true << 2 << true;
    QTest::newRow("moved: FileName button") << true << 1 << true;
    QTest::newRow("moved: FileName caption") << true << 1 << false;
}

void TestFilterUi::headerClicks()
{
    QFETCH(bool, attributesFirst);
    QFETCH(int, section);
    QFETCH(bool, onButton);

    HeaderFixture fixture;
    ColumnFilterHeader &header = fixture.header;
    // moveSection takes visual indexes: Attributes is moved to where FileName is shown.
    if (attributesFirst)
        header.moveSection(header.visualIndex(2), header.visualIndex(1));
    header.show();
    // The header must be shown and exposed for its geometry and mouse handling to be real.
    QVERIFY(QTest::qWaitForWindowExposed(&header));

    // The rect is in viewport coordinates, the same ones as `sectionViewportPosition`.
    const QRect button = header.filterButtonRect(section);
    QVERIFY(!button.isEmpty());
    // A hidden section has no button, only a null rect.
    QCOMPARE(header.filterButtonRect(0), QRect()); // hidden RecId
    const int left = header.sectionViewportPosition(section);
    // The button lies strictly inside its section, clear of both edges.
    QVERIFY(button.left() > left && button.right() < left + header.sectionSize(section));

    QSignalSpy filterClicks(&header, &ColumnFilterHeader::filterButtonClicked);
    QSignalSpy sectionClicks(&header, &QHeaderView::sectionClicked);
    QSignalSpy sectionPresses(&header, &QHeaderView::sectionPressed);
    // The caption point is 10 pixels into the section, at the button's height, so only the
    // horizontal position differs from a button click.
    const QPoint at = onButton ? button.center() : QPoint(left + 10, button.center().y());
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, at);

    if (onButton) {
        QCOMPARE(filterClicks.count(), 1);
        QCOMPARE(filterClicks.at(0).at(0).toInt(), section);
        // The signal carries the section's bottom-left corner in global coordinates, the place for
        // a drop-down under the header.
        QCOMPARE(filterClicks.at(0).at(1).toPoint(),
                 header.viewport()->mapToGlobal(QPoint(left, header.viewport()->height())));
        // A button click is neither a press nor a click of the section, so no sorting or selection
        // follows it.
        QCOMPARE(sectionClicks.count(), 0);
        QCOMPARE(sectionPresses.count(), 0);
    } else {
        QCOMPARE(filterClicks.count(), 0);
        QCOMPARE(sectionClicks.count(), 1);
        QCOMPARE(sectionClicks.at(0).at(0).toInt(), section);
    }

    // A click on the button leaves no press behind for the next caption click.
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                      QPoint(left + 10, button.center().y()));
    // After a button click, the caption click is the first section click; after a caption click,
    // it is the second.
    QCOMPARE(sectionClicks.count(), onButton ? 1 : 2);
}

void TestFilterUi::headerNarrowSectionHasNoButton()
{
    HeaderFixture fixture;
    ColumnFilterHeader &header = fixture.header;
    // At 24 pixels the section is too narrow for a button.
    header.resizeSection(2, 24);
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));
    QCOMPARE(header.filterButtonRect(2), QRect());

    QSignalSpy filterClicks(&header, &ColumnFilterHeader::filterButtonClicked);
    QSignalSpy sectionClicks(&header, &QHeaderView::sectionClicked);
    // Twelve pixels into the narrow section is where a button would be, yet the click counts as a
    // caption click.
    const QPoint at(header.sectionViewportPosition(2) + 12, header.viewport()->height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(filterClicks.count(), 0);
    QCOMPARE(sectionClicks.count(), 1);
}

void TestFilterUi::headerHighlightsFilteredColumns()
{
    HeaderFixture fixture;
    ColumnFilterHeader &header = fixture.header;
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));
    const QRect fileNameButton = header.filterButtonRect(1);
    const QRect attributesButton = header.filterButtonRect(2);
    // The plain looks are grabbed before any column is marked, so later grabs of the same rects
    // can be compared pixel for pixel.
    const QImage fileNamePlain = header.viewport()->grab(fileNameButton).toImage();
    const QImage attributesPlain = header.viewport()->grab(attributesButton).toImage();

    header.setFilteredColumns({1});
    QCOMPARE(header.filteredColumns(), QSet<int> {1});
    QVERIFY(header.viewport()->grab(fileNameButton).toImage() != fileNamePlain);
    // Marking FileName changes only its own button.
    QCOMPARE(header.viewport()->grab(attributesButton).toImage(), attributesPlain);

    header.setFilteredColumns({});
    // Clearing the marks brings back the plain look.
    QCOMPARE(header.viewport()->grab(fileNameButton).toImage(), fileNamePlain);
}

// --- Column drop-down ------------------------------------------------------------------------

void TestFilterUi::popupItems_data()
{
    QTest::addColumn<int>("valueCount");
    QTest::addColumn<int>("listedValues");
    QTest::addColumn<bool>("more");

    QTest::newRow("no values") << 0 << 0 << false;
    QTest::newRow("three") << 3 << 3 << false;
    // At most 1000 values are listed; a list cut short ends with a "..." item.
    QTest::newRow("exactly the limit") << 1000 << 1000 << false;
    QTest::newRow("one over") << 1001 << 1000 << true;
    QTest::newRow("many") << 2500 << 1000 << true;
}

void TestFilterUi::popupItems()
{
    QFETCH(int, valueCount);
    QFETCH(int, listedValues);
    QFETCH(bool, more);

    QVariantList values;
    for (int i = 0; i < valueCount; ++i)
        values.append(QStringLiteral("v%1").arg(i, 4, 10, QLatin1Char('0')));
    ColumnFilterPopup popup(FilterColumn::FileName, values);
    QListWidget *list = popup.list();
    QCOMPARE(list->objectName(), QStringLiteral("ColumnFilterPopupList"));

    // Four fixed items, the listed values, and the "..." item when some are left out; for example,
    // 2500 values give 4 + 1000 + 1 = 1005 items.
    QCOMPARE(list->count(), 4 + listedValues + (more ? 1 : 0));
    QCOMPARE(list->item(0)->text(), QStringLiteral("(All)"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("(Custom...)"));
    QCOMPARE(list->item(2)->text(), QStringLiteral("(Blanks)"));
    QCOMPARE(list->item(3)->text(), QStringLiteral("(Non blanks)"));
    // Values in the order given: the first of them, never a later one.
    for (int i = 0; i < listedValues; ++i)
        QCOMPARE(list->item(4 + i)->text(), values.at(i).toString());
    if (more) {
        QListWidgetItem *last = list->item(list->count() - 1);
        QCOMPARE(last->text(), QStringLiteral("..."));
        // The "..." item is disabled, so it cannot be taken as a choice.
        QVERIFY(!(last->flags() & Qt::ItemIsEnabled));
    }
}

void TestFilterUi::popupChoices_data()
{
    QTest::addColumn<FilterColumn>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");

    const auto F = FilterColumn::FileName;
    const auto A = FilterColumn::Attributes;
    // Rows 0 to 3 are the fixed items, and the values start at row 4.
    QTest::newRow("all") << F << 0 << int(ColumnFilterChoice::All) << QVariant();
    QTest::newRow("custom") << F << 1 << int(ColumnFilterChoice::Custom) << QVariant();
    QTest::newRow("blanks") << F << 2 << int(ColumnFilterChoice::Blanks) << QVariant();
    QTest::newRow("non blanks") << A << 3 << int(ColumnFilterChoice::NonBlanks) << QVariant();
    QTest::newRow("first name") << F << 4 << int(ColumnFilterChoice::Value)
                                << QVariant(QStringLiteral("C:\\a.txt"));
    QTest::newRow("second name") << F << 5 << int(ColumnFilterChoice::Value)
                                 << QVariant(QStringLiteral("C:\\b.txt"));
    // Attributes come back as the numbers they were given as.
    QTest::newRow("number") << A << 5 << int(ColumnFilterChoice::Value) << QVariant(32);
}

void TestFilterUi::popupChoices()
{
    QFETCH(FilterColumn, column);
    QFETCH(int, row);
    QFETCH(int, kind);
    QFETCH(QVariant, value);

    // Two values for each column, so row 5 is the second value: "C:\b.txt" or 32.
    const QVariantList values = column == FilterColumn::FileName
            ? QVariantList {QStringLiteral("C:\\a.txt"), QStringLiteral("C:\\b.txt")}
            : QVariantList {16, 32};
    ColumnFilterPopup popup(column, values);
    QCOMPARE(popup.column(), column);
    QSignalSpy chosen(&popup, &ColumnFilterPopup::chosen);
    // The popup is asked to be at least 150 pixels wide.
    popup.popup(QPoint(10, 10), 150);
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QVERIFY(popup.width() >= 150);

    QListWidget *list = popup.list();
    const QRect itemRect = list->visualItemRect(list->item(row));
    // The item must lie inside the viewport, or the click would land elsewhere.
    QVERIFY(list->viewport()->rect().contains(itemRect.center()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, itemRect.center());

    // A single click makes one choice and closes the popup.
    QCOMPARE(chosen.count(), 1);
    const auto choice = chosen.at(0).at(0).value<ColumnFilterChoice>();
    QCOMPARE(int(choice.kind), kind);
    QCOMPARE(choice.value, value);
    // QVariant equality alone could accept a string "32" for the number 32; the type check rules
    // that out.
    QCOMPARE(choice.value.typeId(), value.typeId());
    QVERIFY(!popup.isVisible());
}

void TestFilterUi::popupKeys()
{
    QVariantList values;
    // 1001 values, one over the limit, so the list ends with "...".
    for (int i = 0; i < 1001; ++i)
        values.append(i);
    ColumnFilterPopup popup(FilterColumn::Attributes, values);
    QSignalSpy chosen(&popup, &ColumnFilterPopup::chosen);
    QListWidget *list = popup.list();

    // Escape closes without a choice.
    popup.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!popup.isVisible());
    QCOMPARE(chosen.count(), 0);

    // The "..." item is no choice.
    popup.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QListWidgetItem *more = list->item(list->count() - 1);
    // The "..." item is at the bottom of a long list and must be scrolled into view before it is
    // clicked.
    list->scrollToItem(more);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(more).center());
    QCOMPARE(chosen.count(), 0);
    // Clicking "..." neither chooses nor closes.
    QVERIFY(popup.isVisible());

    // A double click reports a click and an activation: still one choice.
    popup.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    // The earlier scroll left the list at its end; row 4, the first value, must be in view again.
    list->scrollToTop();
    const QPoint first = list->visualItemRect(list->item(4)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, first);
    QCOMPARE(chosen.count(), 1);
    // Row 4 holds the first value, 0.
    QCOMPARE(chosen.at(0).at(0).value<ColumnFilterChoice>(), ColumnFilterChoice::valueChoice(0));
    // The spy is emptied, so that the Enter check counts from zero.
    chosen.clear();

    // Enter takes the current item, once.
    popup.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    // Row 6 is the third value, so the choice is 2.
    list->setCurrentRow(6);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).value<ColumnFilterChoice>(), ColumnFilterChoice::valueChoice(2));
    QVERIFY(!popup.isVisible());
}

// Builds the application object and runs every private slot in the order declared. The moc output
// is included because the Q_OBJECT class lives in this file.
QTEST_MAIN(TestFilterUi)
#include "tst_filterui.moc"
