#include "filter/FilterEvaluator.h"

#include "filter/FilterCriteria.h"
#include "filter/FilterItem.h"
#include "filter/LikePattern.h"
#include "list/ListRow.h"
#include "list/TdxMemData.h"

#include <algorithm>
#include <optional>

// Rows without a value: IsBlank holds, every other positive operator fails, and each negated
// operator (NotEqual, NotLike, NotBetween, NotInList) is the exact complement of its positive
// one, so a row without a value passes it. The one exception is LIKE on FileName, which takes a
// missing name as the empty text (as the grid shows it). A value that is not a number never
// compares equal, less or greater to an Attributes value. Empty groups place no condition.

namespace {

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

struct CompiledCondition
{
    FilterColumn column = FilterColumn::FileName;
    FilterOperator op = FilterOperator::Equal;
    // A name that was never given reads back as the empty text, and LIKE compares it so: the
    // match-all "%" keeps such a row in view, a folder pattern does not.
    bool missingReadsAsEmpty = false;
    FilterTest test = FilterTest::Compare;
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

// A pattern that is a literal followed by one "%" (what a folder click makes) matches exactly
// the texts that begin with the literal. Stored names are UTF-8, so a text begins with a literal
// exactly when its bytes begin with the literal's bytes, as long as the literal holds no
// replacement character or lone surrogate (a byte that is not UTF-8 widens to a lone surrogate
// that stands for it, PathText).
std::optional<QByteArray> storedPrefixOf(const QString &pattern)
{
    if (!pattern.endsWith(QLatin1Char('%')))
        return std::nullopt;
    const QStringView literal = QStringView(pattern).chopped(1);
    for (const QChar c : literal)
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QChar::ReplacementCharacter)
            return std::nullopt;
    if (!literal.isValidUtf16())
        return std::nullopt;
    return literal.toUtf8();
}

CompiledCondition compileCondition(const FilterCondition &condition)
{
    const FilterOperation operation = filterOperationOf(condition.op);
    CompiledCondition compiled;
    compiled.column = condition.column;
    compiled.op = condition.op;
    compiled.test = operation.test;
    compiled.negated = operation.negated;
    compiled.missingReadsAsEmpty =
            condition.column == FilterColumn::FileName && operation.test == FilterTest::Like;
    const bool onText = condition.column == FilterColumn::FileName;
    switch (operation.test) {
    case FilterTest::Blank:
        break;
    case FilterTest::Compare:
        if (onText)
            compiled.text = condition.value.toString();
        else
            compiled.number = filterNumberOf(condition.value);
        break;
    case FilterTest::Like:
        compiled.like = LikePattern(condition.value.toString());
        if (onText) {
            compiled.storedPrefix = storedPrefixOf(condition.value.toString());
            compiled.asciiHead = asciiHeadOf(condition.value.toString());
        }
        break;
    case FilterTest::Between:
    case FilterTest::InList: {
        QVariantList values = filterValueList(condition.value);
        // Between with anything but two bounds holds for no row.
        if (operation.test == FilterTest::Between && values.size() != 2)
            values.clear();
        for (const QVariant &value : values) {
            if (onText)
                compiled.texts.push_back(value.toString());
            else
                compiled.numbers.push_back(filterNumberOf(value));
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
        case FilterTest::Compare:
            return orderHolds(op, signOf(value.compare(text, Qt::CaseSensitive)));
        case FilterTest::Like:
            if (storedPrefix && row.storedFileName)
                return row.storedFileName->startsWith(*storedPrefix);
            if (asciiHead && row.storedFileName) {
                const QByteArrayView name = *row.storedFileName;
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
        case FilterTest::Between:
            return !texts.empty() && value.compare(texts[0], Qt::CaseSensitive) >= 0
                    && value.compare(texts[1], Qt::CaseSensitive) <= 0;
        case FilterTest::InList:
            return std::any_of(texts.begin(), texts.end(),
                               [value](const QString &item) { return value == item; });
        case FilterTest::Blank:
            break;
        }
        return false;
    }

    const double value = row.attributes;
    switch (test) {
    case FilterTest::Compare:
        return number && orderHolds(op, compareNumbers(value, *number));
    case FilterTest::Like:
        return like.matches(QString::number(row.attributes));
    case FilterTest::Between:
        return !numbers.empty() && numbers[0] && numbers[1] && value >= *numbers[0]
                && value <= *numbers[1];
    case FilterTest::InList:
        return std::any_of(
                numbers.begin(), numbers.end(),
                [value](const std::optional<double> &item) { return item && *item == value; });
    case FilterTest::Blank:
        break;
    }
    return false;
}

bool CompiledCondition::accepts(const FilterRow &row) const
{
    const bool hasValue = column == FilterColumn::FileName ? row.hasFileName : row.hasAttributes;
    if (test == FilterTest::Blank)
        return hasValue == negated;
    const bool holds = (hasValue || missingReadsAsEmpty) && holdsForValue(row);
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
                    && filterOperationOf(condition->op).test != FilterTest::Blank;
        }
        return groupReadsFileName(*item.group());
    });
}

// Whether some condition needs the widened name even when the stored bytes are at hand.
bool groupNeedsWidenedName(const CompiledGroup &group)
{
    return std::any_of(group.conditions.begin(), group.conditions.end(),
                       [](const CompiledCondition &condition) {
                           return condition.column == FilterColumn::FileName
                                   && condition.test != FilterTest::Blank
                                   && !(condition.test == FilterTest::Like
                                        && (condition.storedPrefix || condition.asciiHead));
                       })
            || std::any_of(group.groups.begin(), group.groups.end(), groupNeedsWidenedName);
}

} // namespace

struct FilterEvaluator::Compiled
{
    CompiledGroup root;
    bool needsFileName = false;
    bool needsWidenedName = false;
    std::optional<PrefixFilter> prefixFilter;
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
    // One condition decides alone, in an AND group as in an OR one.
    const CompiledGroup &root = m_compiled->root;
    if (root.conditions.size() == 1 && root.groups.empty()) {
        const CompiledCondition &only = root.conditions.front();
        const std::optional<QByteArray> &head =
                only.storedPrefix ? only.storedPrefix : only.asciiHead;
        if (only.column == FilterColumn::FileName && only.test == FilterTest::Like && head
            && !only.negated) {
            PrefixFilter filter;
            filter.prefix = *head;
            if (only.asciiHead) {
                for (qsizetype i = 0; i < head->size(); ++i)
                    if (head->at(i) == '_')
                        filter.wildcards.push_back(i);
            }
            // A row without a name is matched as the empty name, where it is matched at all.
            filter.missingNamePasses = only.missingReadsAsEmpty && head->isEmpty();
            filter.general = m_compiled.get();
            m_compiled->prefixFilter = std::move(filter);
        }
    }
}

bool FilterEvaluator::PrefixFilter::acceptsWidened(const ListRow &row) const
{
    return general->root.accepts({row.hasFileName, TdxMemData::fileNameText(&row),
                                  row.hasAttributes, row.attributes, row.fileName.view()});
}

const FilterEvaluator::PrefixFilter *FilterEvaluator::prefixFilter() const
{
    return m_compiled && m_compiled->prefixFilter ? &*m_compiled->prefixFilter : nullptr;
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
    return m_compiled->root.accepts(
            {row.hasFileName, fileName, row.hasAttributes, row.attributes, row.fileName.view()});
}
