#include "filter/FilterCriteria.h"

#include "filter/LikeMatch.h"
#include "list/ListRow.h"
#include "list/TdxMemData.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

// Rows without a value: IsBlank holds, every other positive operator fails, and each negated
// operator (NotEqual, NotLike, NotBetween, NotInList) is the exact complement of its positive
// one, so a row without a value passes it. A value that is not a number never compares equal,
// less or greater to an Attributes value. Empty groups place no condition.

namespace {

enum class Test { Blank, Compare, Like, Between, InList };

struct Operation
{
    Test test;
    bool negated;
};

Operation operationOf(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Equal:
    case FilterOperator::Less:
    case FilterOperator::LessEqual:
    case FilterOperator::Greater:
    case FilterOperator::GreaterEqual:
        return {Test::Compare, false};
    case FilterOperator::NotEqual:
        return {Test::Compare, true};
    case FilterOperator::Like:
        return {Test::Like, false};
    case FilterOperator::NotLike:
        return {Test::Like, true};
    case FilterOperator::IsBlank:
        return {Test::Blank, false};
    case FilterOperator::IsNotBlank:
        return {Test::Blank, true};
    case FilterOperator::Between:
        return {Test::Between, false};
    case FilterOperator::NotBetween:
        return {Test::Between, true};
    case FilterOperator::InList:
        return {Test::InList, false};
    case FilterOperator::NotInList:
        return {Test::InList, true};
    }
    return {Test::Compare, false};
}

QVariantList listOf(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList)
        return value.toList();
    return {value};
}

std::optional<double> numberOf(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || std::isnan(number))
        return std::nullopt;
    return number;
}

// Holds for the comparing operators when given the sign of (row value - condition value).
bool orderHolds(FilterOperator op, int sign)
{
    switch (op) {
    case FilterOperator::Equal:
    case FilterOperator::NotEqual:
        return sign == 0;
    case FilterOperator::Less:
        return sign < 0;
    case FilterOperator::LessEqual:
        return sign <= 0;
    case FilterOperator::Greater:
        return sign > 0;
    case FilterOperator::GreaterEqual:
        return sign >= 0;
    default:
        return false;
    }
}

int signOf(int compared)
{
    return compared < 0 ? -1 : (compared > 0 ? 1 : 0);
}

int compareNumbers(double a, double b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

QString quoted(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString valueText(FilterColumn column, const QVariant &value)
{
    if (column == FilterColumn::Attributes && numberOf(value))
        return value.toString();
    return quoted(value.toString());
}

QString conditionText(const FilterCondition &condition)
{
    QString text = filterColumnName(condition.column) + QLatin1Char(' ')
            + filterOperatorText(condition.op);
    const Test test = operationOf(condition.op).test;
    if (test == Test::Blank)
        return text;
    text += QLatin1Char(' ');
    if (!condition.displayText.isEmpty())
        return text + condition.displayText;
    if (test == Test::Between) {
        const QVariantList bounds = listOf(condition.value);
        return text + valueText(condition.column, bounds.value(0)) + QLatin1String(" AND ")
                + valueText(condition.column, bounds.value(1));
    }
    if (test == Test::InList) {
        QStringList parts;
        for (const QVariant &item : listOf(condition.value))
            parts.append(valueText(condition.column, item));
        return text + QLatin1Char('(') + parts.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    return text + valueText(condition.column, condition.value);
}

QString groupText(const FilterGroup &group, bool nested)
{
    QStringList parts;
    for (const FilterItem &item : group.items) {
        if (const FilterCondition *condition = item.condition())
            parts.append(conditionText(*condition));
        else if (!item.group()->isEmpty())
            parts.append(groupText(*item.group(), true));
    }
    const QString joined =
            parts.join(group.boolOperator == FilterBoolOperator::And ? QLatin1String(" AND ")
                                                                     : QLatin1String(" OR "));
    if (nested && parts.size() > 1)
        return QLatin1Char('(') + joined + QLatin1Char(')');
    return joined;
}

void removeFromGroup(FilterGroup &group, FilterColumn column)
{
    auto &items = group.items;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [column](FilterItem &item) {
                                   if (const FilterCondition *condition = item.condition())
                                       return condition->column == column;
                                   removeFromGroup(*item.group(), column);
                                   return item.group()->isEmpty();
                               }),
                items.end());
}

} // namespace

bool FilterGroup::isEmpty() const
{
    return std::all_of(items.begin(), items.end(), [](const FilterItem &item) {
        return item.group() && item.group()->isEmpty();
    });
}

bool operator==(const FilterGroup &a, const FilterGroup &b)
{
    return a.boolOperator == b.boolOperator && a.items == b.items;
}

QString filterColumnName(FilterColumn column)
{
    switch (column) {
    case FilterColumn::FileName:
        return QStringLiteral("FileName");
    case FilterColumn::Attributes:
        return QStringLiteral("Attributes");
    }
    return QString();
}

QString filterOperatorText(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Equal:
        return QStringLiteral("=");
    case FilterOperator::NotEqual:
        return QStringLiteral("<>");
    case FilterOperator::Less:
        return QStringLiteral("<");
    case FilterOperator::LessEqual:
        return QStringLiteral("<=");
    case FilterOperator::Greater:
        return QStringLiteral(">");
    case FilterOperator::GreaterEqual:
        return QStringLiteral(">=");
    case FilterOperator::Like:
        return QStringLiteral("LIKE");
    case FilterOperator::NotLike:
        return QStringLiteral("NOT LIKE");
    case FilterOperator::IsBlank:
        return QStringLiteral("IS BLANK");
    case FilterOperator::IsNotBlank:
        return QStringLiteral("IS NOT BLANK");
    case FilterOperator::Between:
        return QStringLiteral("BETWEEN");
    case FilterOperator::NotBetween:
        return QStringLiteral("NOT BETWEEN");
    case FilterOperator::InList:
        return QStringLiteral("IN");
    case FilterOperator::NotInList:
        return QStringLiteral("NOT IN");
    }
    return QString();
}

void FilterCriteria::clear()
{
    m_root = FilterGroup();
    m_active = false;
}

void FilterCriteria::addCondition(const FilterCondition &condition)
{
    m_root.items.emplace_back(condition);
}

void FilterCriteria::removeConditions(FilterColumn column)
{
    removeFromGroup(m_root, column);
}

void FilterCriteria::replaceCondition(const FilterCondition &condition)
{
    removeConditions(condition.column);
    addCondition(condition);
}

void FilterCriteria::setTreeViewFilter(const QVariant &value, bool directoriesOnly)
{
    clear();
    m_active = true;
    // Every folder pattern ends in "%"; only a value that was never set comes here empty.
    const QVariant pattern = value.toString().isEmpty() ? QVariant(QStringLiteral("%")) : value;
    replaceCondition({FilterColumn::FileName, FilterOperator::Like, pattern, treeViewFilterText()});
    if (directoriesOnly) {
        replaceCondition({FilterColumn::Attributes, FilterOperator::Equal,
                          QVariant(PlainFolderAttributes), treeViewFilterAttribText()});
    }
}

QString FilterCriteria::text() const
{
    return groupText(m_root, false);
}

// --- Evaluation -----------------------------------------------------------------------------

namespace {

struct CompiledCondition
{
    FilterColumn column = FilterColumn::FileName;
    FilterOperator op = FilterOperator::Equal;
    Test test = Test::Compare;
    bool negated = false;

    // FileName
    QString text;
    std::vector<QString> texts; // Between: two bounds; InList: the list
    // Attributes
    std::optional<double> number;
    std::vector<std::optional<double>> numbers;
    // Both columns; Attributes are matched as their decimal text
    LikePattern like;
    // FileName LIKE "literal%": the literal in the stored encoding, matched as a byte prefix.
    std::optional<QByteArray> storedPrefix;
    // FileName LIKE "head%" where head is ASCII and holds "_": matched byte by byte on names
    // whose first bytes are ASCII (there a byte is a code unit); other names are widened.
    std::optional<QByteArray> asciiHead;

    bool holdsForValue(const FilterRow &row) const;
    bool accepts(const FilterRow &row) const;
};

struct CompiledGroup
{
    bool any = false; // OR
    std::vector<CompiledCondition> conditions;
    std::vector<CompiledGroup> groups;

    bool accepts(const FilterRow &row) const;
};

// A pattern that is a literal followed by one "%" (what a folder click makes) matches exactly
// the texts that begin with the literal. Stored names are UTF-8 on POSIX, where a text begins
// with a literal exactly when its bytes begin with the literal's bytes, as long as the literal
// holds no replacement character or lone surrogate (bytes that are not UTF-8 widen to U+FFFD).
// The head of a pattern "head%" whose head holds "_" but no "%" and only ASCII characters.
std::optional<QByteArray> asciiHeadOf(const QString &pattern)
{
    if (!pattern.endsWith(QLatin1Char('%')))
        return std::nullopt;
    const QStringView head = QStringView(pattern).chopped(1);
    if (!head.contains(QLatin1Char('_')) || head.contains(QLatin1Char('%')))
        return std::nullopt;
    for (const QChar c : head)
        if (c.unicode() >= 0x80)
            return std::nullopt;
    return head.toLatin1();
}

std::optional<QByteArray> storedPrefixOf(const QString &pattern)
{
#ifdef Q_OS_WIN
    Q_UNUSED(pattern);
    return std::nullopt;
#else
    if (!pattern.endsWith(QLatin1Char('%')))
        return std::nullopt;
    const QStringView literal = QStringView(pattern).chopped(1);
    for (qsizetype i = 0; i < literal.size(); ++i) {
        const QChar c = literal[i];
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QChar::ReplacementCharacter)
            return std::nullopt;
        if (c.isHighSurrogate() && i + 1 < literal.size() && literal[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return std::nullopt;
    }
    return literal.toUtf8();
#endif
}

CompiledCondition compileCondition(const FilterCondition &condition)
{
    const Operation operation = operationOf(condition.op);
    CompiledCondition compiled;
    compiled.column = condition.column;
    compiled.op = condition.op;
    compiled.test = operation.test;
    compiled.negated = operation.negated;
    const bool onText = condition.column == FilterColumn::FileName;
    switch (operation.test) {
    case Test::Blank:
        break;
    case Test::Compare:
        if (onText)
            compiled.text = condition.value.toString();
        else
            compiled.number = numberOf(condition.value);
        break;
    case Test::Like:
        compiled.like = LikePattern(condition.value.toString());
        if (onText) {
            compiled.storedPrefix = storedPrefixOf(condition.value.toString());
#ifndef Q_OS_WIN
            compiled.asciiHead = asciiHeadOf(condition.value.toString());
#endif
        }
        break;
    case Test::Between:
    case Test::InList: {
        QVariantList values = listOf(condition.value);
        // Between with anything but two bounds holds for no row.
        if (operation.test == Test::Between && values.size() != 2)
            values.clear();
        for (const QVariant &value : values) {
            if (onText)
                compiled.texts.push_back(value.toString());
            else
                compiled.numbers.push_back(numberOf(value));
        }
        break;
    }
    }
    return compiled;
}

CompiledGroup compileGroup(const FilterGroup &group)
{
    CompiledGroup compiled;
    compiled.any = group.boolOperator == FilterBoolOperator::Or;
    for (const FilterItem &item : group.items) {
        if (const FilterCondition *condition = item.condition())
            compiled.conditions.push_back(compileCondition(*condition));
        else if (!item.group()->isEmpty())
            compiled.groups.push_back(compileGroup(*item.group()));
    }
    return compiled;
}

bool CompiledCondition::holdsForValue(const FilterRow &row) const
{
    if (column == FilterColumn::FileName) {
        const QStringView value = row.fileName;
        switch (test) {
        case Test::Compare:
            return orderHolds(op, signOf(value.compare(text, Qt::CaseSensitive)));
        case Test::Like:
            if (storedPrefix && row.storedFileName)
                return row.storedFileName->startsWith(*storedPrefix);
            if (asciiHead && row.storedFileName) {
                const QByteArray &name = *row.storedFileName;
                const QByteArray &head = *asciiHead;
                // A name has at most as many code units as bytes: fewer bytes cannot match.
                if (name.size() < head.size())
                    return false;
                bool ascii = true;
                for (qsizetype i = 0; i < head.size() && ascii; ++i) {
                    const char c = name[i];
                    if (quint8(c) >= 0x80)
                        ascii = false;
                    else if (head[i] != '_' && head[i] != c)
                        return false;
                }
                if (ascii)
                    return true;
                return like.matches(QString::fromUtf8(name));
            }
            return like.matches(value);
        case Test::Between:
            return !texts.empty() && value.compare(texts[0], Qt::CaseSensitive) >= 0
                    && value.compare(texts[1], Qt::CaseSensitive) <= 0;
        case Test::InList:
            return std::any_of(texts.begin(), texts.end(),
                               [value](const QString &item) { return value == item; });
        case Test::Blank:
            break;
        }
        return false;
    }

    const double value = row.attributes;
    switch (test) {
    case Test::Compare:
        return number && orderHolds(op, compareNumbers(value, *number));
    case Test::Like:
        return like.matches(QString::number(row.attributes));
    case Test::Between:
        return !numbers.empty() && numbers[0] && numbers[1] && value >= *numbers[0]
                && value <= *numbers[1];
    case Test::InList:
        return std::any_of(
                numbers.begin(), numbers.end(),
                [value](const std::optional<double> &item) { return item && *item == value; });
    case Test::Blank:
        break;
    }
    return false;
}

bool CompiledCondition::accepts(const FilterRow &row) const
{
    const bool hasValue = column == FilterColumn::FileName ? row.hasFileName : row.hasAttributes;
    if (test == Test::Blank)
        return hasValue == negated;
    const bool holds = hasValue && holdsForValue(row);
    return holds != negated;
}

bool CompiledGroup::accepts(const FilterRow &row) const
{
    for (const CompiledCondition &condition : conditions) {
        if (condition.accepts(row) == any)
            return any;
    }
    for (const CompiledGroup &group : groups) {
        if (group.accepts(row) == any)
            return any;
    }
    return !any;
}

bool groupReadsFileName(const FilterGroup &group)
{
    return std::any_of(group.items.begin(), group.items.end(), [](const FilterItem &item) {
        if (const FilterCondition *condition = item.condition()) {
            return condition->column == FilterColumn::FileName
                    && operationOf(condition->op).test != Test::Blank;
        }
        return groupReadsFileName(*item.group());
    });
}

// Whether some condition needs the widened name even when the stored bytes are at hand.
bool groupNeedsWidenedName(const CompiledGroup &group)
{
    return std::any_of(group.conditions.begin(), group.conditions.end(),
                       [](const CompiledCondition &condition) {
                           return condition.column == FilterColumn::FileName && condition.test != Test::Blank
                                   && !(condition.test == Test::Like && (condition.storedPrefix || condition.asciiHead));
                       })
            || std::any_of(group.groups.begin(), group.groups.end(), groupNeedsWidenedName);
}

} // namespace

struct FilterEvaluator::Compiled
{
    CompiledGroup root;
    bool needsFileName = false;
    bool needsWidenedName = false;
};

FilterEvaluator::FilterEvaluator() = default;

FilterEvaluator::FilterEvaluator(const FilterCriteria &criteria)
{
    if (!criteria.active() || criteria.isEmpty())
        return;
    m_compiled = std::make_unique<Compiled>();
    m_compiled->root = compileGroup(criteria.root());
    m_compiled->needsFileName = groupReadsFileName(criteria.root());
    m_compiled->needsWidenedName = groupNeedsWidenedName(m_compiled->root);
}

FilterEvaluator::~FilterEvaluator() = default;
FilterEvaluator::FilterEvaluator(FilterEvaluator &&) noexcept = default;
FilterEvaluator &FilterEvaluator::operator=(FilterEvaluator &&) noexcept = default;

bool FilterEvaluator::passesAll() const
{
    return !m_compiled;
}

bool FilterEvaluator::needsFileName() const
{
    return m_compiled && m_compiled->needsFileName;
}

bool FilterEvaluator::accepts(const FilterRow &row) const
{
    return !m_compiled || m_compiled->root.accepts(row);
}

bool FilterEvaluator::accepts(const ListRow &row) const
{
    if (!m_compiled)
        return true;
    // Widening costs an allocation per row; skip it when no condition reads the widened text.
    QString fileName;
    if (m_compiled->needsWidenedName && row.hasFileName)
        fileName = TdxMemData::fileNameText(&row);
    return m_compiled->root.accepts({row.hasFileName, fileName, row.hasAttributes, row.attributes, &row.fileName});
}
