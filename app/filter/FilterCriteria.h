// The grid view's filter as data: groups of conditions on FileName and Attributes, joined by
// AND or OR, with the switch that turns the whole filter off while keeping its conditions.
//
// FilterCriteria only holds the conditions; FilterEvaluator compiles them once per filter
// change (LIKE patterns, numbers) and then tests any number of rows.
#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include <memory>
#include <variant>
#include <vector>

struct ListRow;

enum class FilterColumn { FileName, Attributes };

enum class FilterOperator {
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Like,
    NotLike,
    IsBlank, // the row has no value
    IsNotBlank,
    Between, // value: a list of two bounds, both included
    NotBetween,
    InList, // value: a list of values (a single value counts as a list of one)
    NotInList,
};

enum class FilterBoolOperator { And, Or };

struct FilterCondition
{
    FilterColumn column = FilterColumn::FileName;
    FilterOperator op = FilterOperator::Equal;
    QVariant value;
    // Shown in the filter bar in place of the value when not empty.
    QString displayText;

    friend bool operator==(const FilterCondition &, const FilterCondition &) = default;
};

class FilterItem;

struct FilterGroup
{
    FilterBoolOperator boolOperator = FilterBoolOperator::And;
    std::vector<FilterItem> items;

    // True when the group holds no condition, also through nested groups.
    bool isEmpty() const;

    friend bool operator==(const FilterGroup &, const FilterGroup &);
};

// A condition or a nested group.
class FilterItem : public std::variant<FilterCondition, FilterGroup>
{
public:
    using std::variant<FilterCondition, FilterGroup>::variant;

    const FilterCondition *condition() const { return std::get_if<FilterCondition>(this); }
    const FilterGroup *group() const { return std::get_if<FilterGroup>(this); }
    FilterCondition *condition() { return std::get_if<FilterCondition>(this); }
    FilterGroup *group() { return std::get_if<FilterGroup>(this); }
};

// One row as the filter sees it: FileName already widened to UTF-16.
struct FilterRow
{
    bool hasFileName = false;
    QStringView fileName;
    bool hasAttributes = false;
    qint32 attributes = 0;
    // The stored 8-bit bytes of the name, when the caller has them: prefix patterns are then
    // matched on the bytes and the name need not be widened.
    const QByteArray *storedFileName = nullptr;
};

class FilterCriteria
{
public:
    // Display texts of the tree's folder filter.
    static QString treeViewFilterText() { return QStringLiteral("TreeViewFilter"); }
    static QString treeViewFilterAttribText() { return QStringLiteral("TreeViewFilterAttrib"); }
    // Attribute value of a folder without any other attribute bit.
    static constexpr qint32 PlainFolderAttributes = 16;

    // Off: every row passes, the conditions stay.
    bool active() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    const FilterGroup &root() const { return m_root; }
    FilterGroup &root() { return m_root; }

    bool isEmpty() const { return m_root.isEmpty(); }

    // Removes every condition and switches the filter off; the root joins with AND again.
    void clear();
    // Appends a condition to the root group.
    void addCondition(const FilterCondition &condition);
    // Removes every condition on the column, in nested groups too (groups left empty go).
    void removeConditions(FilterColumn column);
    // Removes every condition on the condition's column, then appends it to the root group.
    void replaceCondition(const FilterCondition &condition);

    // The folder filter of the tree: everything else removed, switched on, FileName LIKE value
    // ("TreeViewFilter") and, for folders only, Attributes = 16 ("TreeViewFilterAttrib"),
    // joined by AND. A null value is taken as the match-all pattern "%".
    void setTreeViewFilter(const QVariant &value, bool directoriesOnly);

    // The filter bar's text, e.g. "FileName LIKE TreeViewFilter AND Attributes =
    // TreeViewFilterAttrib"; empty when there is no condition.
    QString text() const;

    friend bool operator==(const FilterCriteria &, const FilterCriteria &) = default;

private:
    FilterGroup m_root;
    bool m_active = false;
};

QString filterOperatorText(FilterOperator op);
QString filterColumnName(FilterColumn column);

// The filter compiled for testing rows. It copies what it needs: the criteria may change or go
// afterwards, the evaluator keeps testing the filter it was made from.
class FilterEvaluator
{
public:
    FilterEvaluator(); // lets every row pass
    explicit FilterEvaluator(const FilterCriteria &criteria);
    ~FilterEvaluator();
    FilterEvaluator(FilterEvaluator &&) noexcept;
    FilterEvaluator &operator=(FilterEvaluator &&) noexcept;

    // True when every row passes without looking at it (filter off or without conditions).
    bool passesAll() const;
    // Whether testing a row reads its FileName (a ListRow's text is widened only then).
    bool needsFileName() const;

    bool accepts(const FilterRow &row) const;
    bool accepts(const ListRow &row) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> m_compiled;
};
