// The grid view's filter compiled for testing rows: LIKE patterns and numbers are prepared once
// per filter change, then any number of rows are tested.
#pragma once

#include <QByteArray>
#include <QStringView>
#include <QtGlobal>

#include <memory>

class FilterCriteria;
struct ListRow;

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
