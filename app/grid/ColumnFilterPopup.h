// The filter drop-down of one column header: "(All)", "(Custom...)", "(Blanks)",
// "(Non blanks)", then the column's distinct values in ascending order.
#pragma once

#include "filter/ColumnFilterChoice.h"

#include <QFrame>
#include <QVariant>
#include <QVariantList>

class QListWidget;
class QListWidgetItem;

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
