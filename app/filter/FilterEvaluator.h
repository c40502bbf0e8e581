// The grid view's filter compiled for testing rows: LIKE patterns and numbers are prepared once
// per filter change, then any number of rows are tested.
#pragma once

#include "list/ListRow.h"

#include <QByteArray>
#include <QStringView>
#include <QtGlobal>

#include <cstring>
#include <memory>

class FilterCriteria;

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

    // Where the whole filter is one FileName LIKE "literal%" whose literal is matched as a byte
    // prefix (a folder of the tree), the test it comes to, for a pass over many rows without
    // the general path; null otherwise.
    struct PrefixFilter
    {
        QByteArray prefix; // the literal's stored bytes
        bool missingNamePasses = false;

        bool accepts(const ListRow &row) const
        {
            if (!row.hasFileName)
                return missingNamePasses;
            return row.fileName.size() >= prefix.size()
                    && std::memcmp(row.fileName.constData(), prefix.constData(),
                                   size_t(prefix.size()))
                    == 0;
        }
    };
    const PrefixFilter *prefixFilter() const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> m_compiled;
};
