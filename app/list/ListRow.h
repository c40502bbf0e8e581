// One row of the list table.
#pragma once

#include "list/StoredName.h"

#include <QtGlobal>

struct ListRow
{
    // The view's selection marks take the bits the flags leave.
    static constexpr quint32 MarkBits = 29;

    StoredName fileName; // the stored 8-bit bytes (AnsiText), never holding a NUL
    qint32 recId = 0;
    qint32 attributes = 0;
    // Bookkeeping of RowSequence: where the row sits.
    quint32 slot = 0;
    // The view's selection: the row is selected while this equals the view's current mark.
    quint32 selectionMark : MarkBits = 0;
    bool hasFileName : 1 = false;
    bool hasAttributes : 1 = false;
    // Bookkeeping of RowSequence: whether the view shows the row.
    bool inView : 1 = false;
};

// A list of 100,000 entries holds 100,000 of them.
static_assert(sizeof(ListRow) == 24);
