#include "list/TdxMemData.h"

#include "list/AnsiText.h"
#include "list/ListFileFormat.h"
#include "platform/AppError.h"
#include "platform/SafeFile.h"
#include "platform/SystemText.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>

TdxMemData::TdxMemData(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dxMemData1"));
}

TdxMemData::~TdxMemData()
{
    discardRows();
}

void TdxMemData::open()
{
    if (active())
        return;
    Q_EMIT aboutToReset();
    m_state = State::Browse;
    m_maxRecId = 0;
    setCurrent(-1, true, true);
    Q_EMIT reset();
    Q_EMIT stateChanged();
}

void TdxMemData::close()
{
    if (!active())
        return;
    Q_EMIT aboutToReset();
    discardRows();
    m_state = State::Inactive;
    setCurrent(-1, true, true);
    Q_EMIT reset();
    Q_EMIT stateChanged();
}

void TdxMemData::discardRows()
{
    m_pendingInsert = nullptr;
    m_rows.clear([](ListRow *) {});
    m_pool.clear();
}

void TdxMemData::throwClosed() const
{
    throw AppError(objectName()
                   + QStringLiteral(": Cannot perform this operation on a closed dataset"));
}

void TdxMemData::checkActive() const
{
    if (!active())
        throwClosed();
}

void TdxMemData::checkBrowseMode()
{
    checkActive();
    if (m_state == State::Insert || m_state == State::Edit)
        post();
}

void TdxMemData::setCurrent(int index, bool bof, bool eof)
{
    const bool changed = index != m_current;
    m_current = index;
    m_bof = bof;
    m_eof = eof;
    if (changed)
        Q_EMIT currentChanged();
}

void TdxMemData::first()
{
    checkBrowseMode();
    setCurrent(isEmpty() ? -1 : 0, true, isEmpty());
}

void TdxMemData::last()
{
    checkBrowseMode();
    setCurrent(recordCount() - 1, isEmpty(), true);
}

void TdxMemData::next()
{
    checkBrowseMode();
    if (m_current + 1 < recordCount())
        setCurrent(m_current + 1, false, false);
    else
        setCurrent(m_current, isEmpty(), true);
}

void TdxMemData::prior()
{
    checkBrowseMode();
    if (m_current > 0)
        setCurrent(m_current - 1, false, false);
    else
        setCurrent(m_current, true, isEmpty());
}

void TdxMemData::setCurrentIndex(int index)
{
    checkActive();
    if (index == m_current)
        return;
    checkBrowseMode();
    Q_ASSERT(index >= 0 && index < recordCount());
    setCurrent(index, false, false);
}

ListRow *TdxMemData::newRow()
{
    return m_pool.take();
}

void TdxMemData::freeRow(ListRow *row)
{
    m_pool.give(row);
}

qint32 TdxMemData::nextRecId(std::optional<qint32> proposed)
{
    // A passed number is kept when it is above every number handed out since activation.
    m_maxRecId = (proposed && *proposed > m_maxRecId) ? *proposed : m_maxRecId + 1;
    return m_maxRecId;
}

void TdxMemData::insertRecord(std::optional<qint32> recId, std::optional<QString> fileName,
                              std::optional<qint32> attributes)
{
    checkBrowseMode();
    auto *row = newRow();
    row->recId = nextRecId(recId);
    if (fileName) {
        row->fileName = AnsiText::toStored(*fileName);
        row->hasFileName = true;
    }
    if (attributes) {
        row->attributes = *attributes;
        row->hasAttributes = true;
    }
    const int index = m_current < 0 ? 0 : m_current;
    m_rows.insert(index, row);
    m_current = index;
    m_bof = m_eof = false;
    Q_EMIT rowInserted(row);
    Q_EMIT currentChanged();
}

void TdxMemData::insert()
{
    checkBrowseMode();
    auto *row = newRow();
    row->recId = nextRecId(std::nullopt);
    const int index = m_current < 0 ? 0 : m_current;
    m_rows.insert(index, row);
    m_pendingInsert = row;
    m_state = State::Insert;
    m_current = index;
    m_bof = m_eof = false;
    Q_EMIT rowInserted(row);
    Q_EMIT currentChanged();
    Q_EMIT stateChanged();
}

void TdxMemData::edit()
{
    checkActive();
    if (m_state != State::Browse || isEmpty())
        return;
    m_state = State::Edit;
    Q_EMIT stateChanged();
}

void TdxMemData::post()
{
    checkActive();
    if (m_state != State::Insert && m_state != State::Edit)
        return;
    m_pendingInsert = nullptr;
    m_state = State::Browse;
    Q_EMIT stateChanged();
}

void TdxMemData::cancel()
{
    checkActive();
    if (m_state == State::Insert && m_pendingInsert) {
        ListRow *pending = m_pendingInsert;
        m_pendingInsert = nullptr;
        m_state = State::Browse;
        const int index = m_rows.indexOf(pending);
        Q_EMIT aboutToReset();
        m_rows.removeIf([pending](ListRow *row) { return row == pending; },
                        [this](ListRow *row) { freeRow(row); });
        // The row that was current before the insert is current again.
        m_current = isEmpty() ? -1 : qMin(index, recordCount() - 1);
        m_bof = m_eof = isEmpty();
        Q_EMIT reset();
        Q_EMIT currentChanged();
        Q_EMIT stateChanged();
        return;
    }
    if (m_state == State::Edit) {
        m_state = State::Browse;
        Q_EMIT stateChanged();
    }
}

void TdxMemData::deleteRows(const QList<ListRow *> &rows)
{
    checkActive();
    if (rows.isEmpty())
        return;
    if (m_state == State::Edit)
        m_state = State::Browse;
    int lastIndex = -1;
    for (ListRow *row : rows) {
        row->selectionMark = 0;
        lastIndex = qMax(lastIndex, m_rows.indexOf(row));
        if (row == m_pendingInsert) {
            m_pendingInsert = nullptr;
            m_state = State::Browse;
        }
    }
    // Rows to drop are found by a flag, so that removal stays linear however many go.
    QSet<const ListRow *> doomed(rows.cbegin(), rows.cend());
    const int removedBefore = int(std::count_if(rows.cbegin(), rows.cend(), [&](ListRow *row) {
        return m_rows.indexOf(row) <= lastIndex;
    }));
    Q_EMIT aboutToReset();
    m_rows.removeIf([&](ListRow *row) { return doomed.contains(row); },
                    [this](ListRow *row) { freeRow(row); });
    // The row that followed the last removed one is current (the last row at the end).
    const int following = lastIndex + 1 - removedBefore;
    m_current = isEmpty() ? -1 : qMin(following, recordCount() - 1);
    m_bof = m_eof = isEmpty();
    Q_EMIT reset();
    Q_EMIT currentChanged();
    Q_EMIT stateChanged();
}

QString TdxMemData::fileNameText(const ListRow *row)
{
    return row && row->hasFileName ? AnsiText::fromStored(row->fileName) : QString();
}

QString TdxMemData::fileNameOfCurrent() const
{
    checkActive();
    return fileNameText(currentRow());
}

void TdxMemData::beginLoad()
{
    Q_EMIT aboutToReset();
    // Kept aside until the load ends; on a table of no rows (the one at start-up) that costs
    // nothing.
    m_beforeLoad.reset(new Content {std::move(m_pool), std::move(m_rows), m_state, m_current, m_bof,
                                    m_eof, m_maxRecId, m_pendingInsert});
    m_pool = RowPool();
    m_rows = RowSequence();
    m_pendingInsert = nullptr;
    m_state = State::Browse;
    m_maxRecId = 0;
    m_current = -1;
    m_bof = m_eof = true;
}

ListRow *TdxMemData::appendLoaded()
{
    auto *row = newRow();
    row->recId = nextRecId(recordCount() + 1);
    m_rows.insert(recordCount(), row);
    return row;
}

void TdxMemData::endLoad()
{
    m_beforeLoad.reset();
    m_current = isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = isEmpty();
    Q_EMIT reset();
    Q_EMIT currentChanged();
    Q_EMIT stateChanged();
}

void TdxMemData::abandonLoad()
{
    Q_ASSERT(m_beforeLoad);
    discardRows();
    Content &before = *m_beforeLoad;
    m_pool = std::move(before.pool);
    m_rows = std::move(before.rows);
    m_state = before.state;
    m_current = before.current;
    m_bof = before.bof;
    m_eof = before.eof;
    m_maxRecId = before.maxRecId;
    m_pendingInsert = before.pendingInsert;
    m_beforeLoad.reset();
    Q_EMIT reset();
    Q_EMIT currentChanged();
    Q_EMIT stateChanged();
}

// --- The list file ----------------------------------------------------------------------

void TdxMemData::SaveToBinaryFile(const QString &path) const
{
    if (!active())
        return;
    // Written beside the list file and renamed over it only when complete, so a failure never
    // leaves a half-written list; in a folder that takes no new file, the file itself is
    // written. A replaced file keeps its mode, owner and group; a read-only list file (its
    // owner may not write it) refuses the save for every user.
    SafeFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError::cannotCreateFile(path, SystemText::forError(file.systemError()));
    ListFileFormat::writeTable(file, *this);
    // A sync that fails is a write that failed: the disk does not hold the list.
    if (!file.finishWrite())
        throw AppError(QStringLiteral("Stream write error"));
    if (!file.commit())
        throw AppError::cannotCreateFile(path, SystemText::forError(file.systemError()));
}

void TdxMemData::LoadFromBinaryFile(const QString &path)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        int openErrno = errno;
        if (QFileInfo(path).isDir())
            openErrno = EISDIR; // Qt refuses folders itself, without an error number
        throw AppError::cannotOpenFile(path, SystemText::forFile(file, openErrno));
    }
    // Read piece by piece, so that the file is never in memory beside its rows; a failing read
    // keeps the table as it was.
    ListFileFormat::read(file, *this);
}
