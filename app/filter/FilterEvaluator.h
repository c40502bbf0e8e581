// The grid view's filter compiled for testing rows: LIKE patterns and numbers are prepared once
// per filter change, then any number of rows are tested.
#pragma once

#include "list/ListRow.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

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
    std::optional<QByteArrayView> storedFileName = std::nullopt;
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

public:
    // Where the whole filter is one FileName LIKE "head%" whose head is matched on the stored
    // bytes (a folder of the tree), the test it comes to, for a pass over many rows without the
    // general path; null otherwise. A "_" in an ASCII head stands for any one ASCII byte; where
    // the name has another byte there, the general path decides.
    struct PrefixFilter
    {
        QByteArray prefix; // the head's stored bytes
        std::vector<qsizetype> wildcards; // where prefix holds "_", in order
        bool missingNamePasses = false;
        const Compiled *general = nullptr;

        bool accepts(const ListRow &row) const
        {
            if (!row.hasFileName)
                return missingNamePasses;
            if (row.fileName.size() < prefix.size())
                return false;
            const char *name = row.fileName.constData();
            const char *head = prefix.constData();
            qsizetype at = 0;
            for (const qsizetype wildcard : wildcards) {
                if (std::memcmp(name + at, head + at, size_t(wildcard - at)) != 0)
                    return false;
                if (quint8(name[wildcard]) >= 0x80)
                    return acceptsWidened(row);
                at = wildcard + 1;
            }
            return std::memcmp(name + at, head + at, size_t(prefix.size() - at)) == 0;
        }
        bool acceptsWidened(const ListRow &row) const;
    };
    const PrefixFilter *prefixFilter() const;

private:
    std::unique_ptr<Compiled> m_compiled;
};
