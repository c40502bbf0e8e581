// The filter drop-down of one column header: "(All)", "(Custom...)", "(Blanks)",
// "(Non blanks)", then the column's distinct values in ascending order.
#pragma once

#include "filter/FilterCriteria.h"

#include <QFrame>
#include <QVariant>
#include <QVariantList>

class QListWidget;
class QListWidgetItem;

// What the user picked in a column's drop-down.
struct ColumnFilterChoice
{
    enum Kind { All, Custom, Blanks, NonBlanks, Value };

    Kind kind = All;
    QVariant value; // for Value only

    static ColumnFilterChoice valueChoice(const QVariant &value) { return {Value, value}; }

    friend bool operator==(const ColumnFilterChoice &, const ColumnFilterChoice &) = default;
};
Q_DECLARE_METATYPE(ColumnFilterChoice)

// Applies a choice to the filter for one column. All removes the column's conditions; Blanks,
// NonBlanks and Value replace them with one condition (IS BLANK, IS NOT BLANK, = value without a
// display text) and switch the filter on. The new condition always narrows what is in view: when
// the root group joins with OR, it is moved into a nested group and the root becomes
// "(old root) AND new condition". Custom changes nothing (the caller opens the builder).
void applyColumnFilterChoice(FilterCriteria &criteria, FilterColumn column,
                             const ColumnFilterChoice &choice);

// The distinct values of a column, ascending, without blanks (null or invalid values).
// FileName: texts, unique as written (case-sensitive, as the filter compares them) and ordered
// as the grid sorts the column (ignoring case; names that differ only in case in code-unit
// order). Attributes: 32-bit integers in numeric order; values that are not integers are left
// out. O(n log n).
QVariantList distinctColumnValues(FilterColumn column, const QVariantList &values);
QStringList distinctTexts(QStringList texts);
QList<qint32> distinctNumbers(QList<qint32> numbers);

class ColumnFilterPopup : public QFrame
{
    Q_OBJECT

public:
    using Choice = ColumnFilterChoice;

    // Values beyond this many are not listed; a last, disabled item "..." says so.
    static constexpr int MaxListedValues = 1000;

    // values: the column's distinct values, already in the order to show
    // (distinctColumnValues gives them so).
    ColumnFilterPopup(FilterColumn column, const QVariantList &values, QWidget *parent = nullptr);

    FilterColumn column() const { return m_column; }
    QListWidget *list() const { return m_list; }

    // Shows the drop-down with its top-left corner at globalPos, at least minimumWidth wide,
    // kept on the screen.
    void popup(const QPoint &globalPos, int minimumWidth = 0);

    static QString allText() { return QStringLiteral("(All)"); }
    static QString customText() { return QStringLiteral("(Custom...)"); }
    static QString blanksText() { return QStringLiteral("(Blanks)"); }
    static QString nonBlanksText() { return QStringLiteral("(Non blanks)"); }
    static QString moreText() { return QStringLiteral("..."); }

Q_SIGNALS:
    // Emitted once per showing; the drop-down closes itself.
    void chosen(ColumnFilterChoice choice);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(QListWidgetItem *item);

    FilterColumn m_column;
    QListWidget *m_list;
    bool m_choiceMade = false;
};
