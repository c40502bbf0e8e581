// One row of the list table.
#pragma once

#include <QByteArray>
#include <QtGlobal>

struct ListRow
{
    QByteArray fileName; // the stored 8-bit bytes (AnsiText), never holding a NUL
    qint32 recId = 0;
    qint32 attributes = 0;
    bool hasFileName = false;
    bool hasAttributes = false;

    // Bookkeeping of RowSequence: where the row sits and whether the view shows it.
    quint32 slot = 0;
    bool inView = false;
    // The view's selection: the row is selected while this equals the view's current mark.
    quint32 selectionMark = 0;
};
