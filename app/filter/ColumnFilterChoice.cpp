/*
 * Turns a drop-down choice into an edit of the filter criteria, and gathers the values a column's
 * drop-down lists. columnValues reads one value per table row. distinctColumnValues drops the
 * blanks, then sorts and deduplicates what is left through distinctTexts or distinctNumbers.
 * applyColumnFilterChoice edits the criteria once the user has picked.
 */
#include "filter/ColumnFilterChoice.h"

#include "list/TdxMemData.h"

#include <algorithm>
#include <limits>

void applyColumnFilterChoice(FilterCriteria &criteria, FilterColumn column,
                             const ColumnFilterChoice &choice)
{
    // The condition is built before the switch, so each branch that goes on to edit the criteria
    // sets only the operator and, for Value, the value. Its displayText stays empty, so the filter
    // bar shows the value itself.
    FilterCondition condition;
    condition.column = column;
    switch (choice.kind) {
    case ColumnFilterChoice::All:
        criteria.removeConditions(column);
        return;
    case ColumnFilterChoice::Custom:
        return;
    case ColumnFilterChoice::Blanks:
        condition.op = FilterOperator::IsBlank;
        break;
    case ColumnFilterChoice::NonBlanks:
        condition.op = FilterOperator::IsNotBlank;
        break;
    case ColumnFilterChoice::Value:
        condition.op = FilterOperator::Equal;
        condition.value = choice.value;
        break;
    }

    // Dropping the column's old conditions first may leave the root empty. An empty root is then
    // replaced by a fresh group, so a leftover OR operator does not carry over.
    criteria.removeConditions(column);
    FilterGroup &root = criteria.root();
    if (root.isEmpty()) {
        root = FilterGroup();
    } else if (root.boolOperator == FilterBoolOperator::Or) {
        // Appended to an OR group the condition would let more rows in, not fewer.
        if (root.items.size() == 1) {
            // A single item selects the same rows under AND as under OR, so switching the operator
            // is enough.
            root.boolOperator = FilterBoolOperator::And;
        } else {
            // E.g. root "A OR B" moves into a nested group, and the root becomes "(A OR B) AND
            // new".
            FilterGroup previous = std::move(root);
            root = FilterGroup();
            root.items.emplace_back(std::move(previous));
        }
    }
    criteria.addCondition(condition);
    // Picking a value in a column means filtering by it, also when the filter was switched off.
    criteria.setActive(true);
}

QStringList distinctTexts(QStringList texts)
{
    // Sorts ignoring case and breaks ties by code unit, so exact duplicates end up adjacent for
    // std::unique. E.g. b, A, a, B, a sorts to A, a, a, B, b, which leaves A, a, B, b.
    std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

QList<qint32> distinctNumbers(QList<qint32> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

QVariantList distinctColumnValues(FilterColumn column, const QVariantList &values)
{
    QVariantList result;
    if (column == FilterColumn::FileName) {
        QStringList texts;
        texts.reserve(values.size());
        for (const QVariant &value : values) {
            if (!value.isValid() || value.isNull())
                continue;
            QString text = value.toString();
            if (text.isNull())
                continue;
            texts.append(std::move(text));
        }
        texts = distinctTexts(std::move(texts));
        result.reserve(texts.size());
        for (const QString &text : std::as_const(texts))
            result.append(text);
        return result;
    }

    QList<qint32> numbers;
    numbers.reserve(values.size());
    for (const QVariant &value : values) {
        if (!value.isValid() || value.isNull())
            continue;
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        // Values that do not convert are dropped, and so are integers outside the 32-bit range,
        // e.g. 4294967296; they are not wrapped.
        if (!ok || number < std::numeric_limits<qint32>::min()
            || number > std::numeric_limits<qint32>::max())
            continue;
        numbers.append(qint32(number));
    }
    numbers = distinctNumbers(std::move(numbers));
    result.reserve(numbers.size());
    for (const qint32 number : std::as_const(numbers))
        result.append(number);
    return result;
}

QVariantList columnValues(const TdxMemData &table, FilterColumn column)
{
    QVariantList values;
    values.reserve(table.recordCount());
    table.rows().forEach([&](const ListRow *row) {
        // A row without a name or attributes yields a null value in its row-order place, which
        // distinctColumnValues then drops.
        if (column == FilterColumn::FileName)
            values.append(row->hasFileName ? QVariant(TdxMemData::fileNameText(row)) : QVariant());
        else
            values.append(row->hasAttributes ? QVariant(row->attributes) : QVariant());
    });
    return values;
}
