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
#include <utility>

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
    m_content.state = State::Browse;
    m_content.maxRecId = 0;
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
    m_content.state = State::Inactive;
    setCurrent(-1, true, true);
    Q_EMIT reset();
    Q_EMIT stateChanged();
}

void TdxMemData::discardRows()
{
    m_content.pendingInsert = nullptr;
    m_content.rows.clear([](ListRow *) {});
    m_content.pool.clear();
    m_content.names.clear();
    m_content.namesFreed = 0;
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
    if (m_content.state == State::Insert || m_content.state == State::Edit)
        post();
}

void TdxMemData::setCurrent(int index, bool bof, bool eof)
{
    const bool changed = index != m_content.current;
    m_content.current = index;
    m_content.bof = bof;
    m_content.eof = eof;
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
    if (m_content.current + 1 < recordCount())
        setCurrent(m_content.current + 1, false, false);
    else
        setCurrent(m_content.current, isEmpty(), true);
}

void TdxMemData::prior()
{
    checkBrowseMode();
    if (m_content.current > 0)
        setCurrent(m_content.current - 1, false, false);
    else
        setCurrent(m_content.current, true, isEmpty());
}

void TdxMemData::setCurrentIndex(int index)
{
    checkActive();
    if (index == m_content.current)
        return;
    checkBrowseMode();
    Q_ASSERT(index >= 0 && index < recordCount());
    setCurrent(index, false, false);
}

ListRow *TdxMemData::newRow()
{
    return m_content.pool.take();
}

void TdxMemData::freeRow(ListRow *row)
{
    if (row->hasFileName)
        m_content.namesFreed += NameArena::footprint(row->fileName.size());
    m_content.pool.give(row);
}

void TdxMemData::setStoredName(ListRow *row, QByteArrayView stored)
{
    row->fileName = m_content.names.store(stored);
    row->hasFileName = true;
}

void TdxMemData::compactNames()
{
    // Names of removed rows are only given back with the rest: once they are more than half
    // of what is stored, the names left are stored again, side by side in table order.
    const qsizetype stored = m_content.names.storedBytes();
    if (m_content.namesFreed < 1024 * 1024 || m_content.namesFreed * 2 < stored)
        return;
    NameArena names;
    m_content.rows.forEach([&names](ListRow *row) {
        if (row->hasFileName)
            row->fileName = names.store(row->fileName);
    });
    m_content.names = std::move(names);
    m_content.namesFreed = 0;
}

qint32 TdxMemData::nextRecId(std::optional<qint32> proposed)
{
    // A passed number is kept when it is above every number handed out since activation.
    m_content.maxRecId =
            (proposed && *proposed > m_content.maxRecId) ? *proposed : m_content.maxRecId + 1;
    return m_content.maxRecId;
}

void TdxMemData::insertRecord(std::optional<qint32> recId, std::optional<QString> fileName,
                              std::optional<qint32> attributes)
{
    const QByteArray stored = fileName ? AnsiText::toStored(*fileName) : QByteArray();
    insertRow(recId, fileName ? std::optional<QByteArrayView>(stored) : std::nullopt, attributes,
              fileName ? *fileName : QString());
}

void TdxMemData::insertStored(qint32 recId, QByteArrayView stored, qint32 attributes,
                              const QString &path)
{
    insertRow(recId, stored, attributes, path);
}

void TdxMemData::insertRow(std::optional<qint32> recId, std::optional<QByteArrayView> stored,
                           std::optional<qint32> attributes, const QString &path)
{
    checkActive();
    // A path is stored whole or not at all: refused before anything changes.
    if (stored && stored->size() > AnsiText::MaxStoredBytes)
        throw AppError(QStringLiteral("Cannot add \"") + path + QStringLiteral("\". ")
                       + SystemText::forError(ENAMETOOLONG));
    checkBrowseMode();
    auto *row = newRow();
    row->recId = nextRecId(recId);
    if (stored)
        setStoredName(row, *stored);
    if (attributes) {
        row->attributes = *attributes;
        row->hasAttributes = true;
    }
    storeRow(row);
}

void TdxMemData::storeRow(ListRow *row)
{
    const int index = m_content.current < 0 ? 0 : m_content.current;
    m_content.rows.insert(index, row);
    m_content.current = index;
    m_content.bof = m_content.eof = false;
    if (m_runDepth > 0) {
        // Every row of a run goes in at the same place, above the one before.
        Q_ASSERT(m_runCount == 0 || m_runIndex == index);
        m_runIndex = index;
        ++m_runCount;
        return;
    }
    Q_EMIT rowsInserted(index, 1);
    Q_EMIT currentChanged();
}

void TdxMemData::beginInsertRun()
{
    if (m_runDepth++ == 0)
        m_runCount = 0;
}

void TdxMemData::endInsertRun()
{
    Q_ASSERT(m_runDepth > 0);
    if (--m_runDepth > 0 || m_runCount == 0)
        return;
    const int count = std::exchange(m_runCount, 0);
    Q_EMIT rowsInserted(m_runIndex, count);
    // The current row moved to the last row inserted: the views hear of it once.
    Q_EMIT currentChanged();
}

void TdxMemData::insert()
{
    checkBrowseMode();
    auto *row = newRow();
    row->recId = nextRecId(std::nullopt);
    const int index = m_content.current < 0 ? 0 : m_content.current;
    m_content.rows.insert(index, row);
    m_content.pendingInsert = row;
    m_content.state = State::Insert;
    m_content.current = index;
    m_content.bof = m_content.eof = false;
    Q_EMIT rowsInserted(index, 1);
    Q_EMIT currentChanged();
    Q_EMIT stateChanged();
}

void TdxMemData::edit()
{
    checkActive();
    if (m_content.state != State::Browse || isEmpty())
        return;
    m_content.state = State::Edit;
    Q_EMIT stateChanged();
}

void TdxMemData::post()
{
    checkActive();
    if (m_content.state != State::Insert && m_content.state != State::Edit)
        return;
    m_content.pendingInsert = nullptr;
    m_content.state = State::Browse;
    Q_EMIT stateChanged();
}

void TdxMemData::cancel()
{
    checkActive();
    if (m_content.state == State::Insert && m_content.pendingInsert) {
        ListRow *pending = m_content.pendingInsert;
        m_content.pendingInsert = nullptr;
        m_content.state = State::Browse;
        const int index = m_content.rows.indexOf(pending);
        Q_EMIT aboutToReset();
        m_content.rows.removeIf([pending](ListRow *row) { return row == pending; },
                                [this](ListRow *row) { freeRow(row); });
        // The row that was current before the insert is current again.
        m_content.current = isEmpty() ? -1 : qMin(index, recordCount() - 1);
        m_content.bof = m_content.eof = isEmpty();
        Q_EMIT reset();
        Q_EMIT currentChanged();
        Q_EMIT stateChanged();
        return;
    }
    if (m_content.state == State::Edit) {
        m_content.state = State::Browse;
        Q_EMIT stateChanged();
    }
}

void TdxMemData::deleteRows(const QList<ListRow *> &rows)
{
    checkActive();
    if (rows.isEmpty())
        return;
    if (m_content.state == State::Edit)
        m_content.state = State::Browse;
    int lastIndex = -1;
    for (ListRow *row : rows) {
        row->selectionMark = 0;
        lastIndex = qMax(lastIndex, m_content.rows.indexOf(row));
        if (row == m_content.pendingInsert) {
            m_content.pendingInsert = nullptr;
            m_content.state = State::Browse;
        }
    }
    // Rows to drop are found by a flag, so that removal stays linear however many go.
    QSet<const ListRow *> doomed(rows.cbegin(), rows.cend());
    const int removedBefore = int(std::count_if(rows.cbegin(), rows.cend(), [&](ListRow *row) {
        return m_content.rows.indexOf(row) <= lastIndex;
    }));
    Q_EMIT aboutToReset();
    m_content.rows.removeIf([&](ListRow *row) { return doomed.contains(row); },
                            [this](ListRow *row) { freeRow(row); });
    compactNames();
    // The row that followed the last removed one is current (the last row at the end).
    const int following = lastIndex + 1 - removedBefore;
    m_content.current = isEmpty() ? -1 : qMin(following, recordCount() - 1);
    m_content.bof = m_content.eof = isEmpty();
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
    m_beforeLoad = std::make_unique<Content>(std::move(m_content));
    m_content = Content();
    m_content.state = State::Browse;
}

ListRow *TdxMemData::appendLoaded()
{
    auto *row = newRow();
    row->recId = nextRecId(recordCount() + 1);
    m_content.rows.insert(recordCount(), row);
    return row;
}

void TdxMemData::endLoad()
{
    m_beforeLoad.reset();
    m_content.current = isEmpty() ? -1 : 0;
    m_content.bof = true;
    m_content.eof = isEmpty();
    Q_EMIT reset();
    Q_EMIT currentChanged();
    Q_EMIT stateChanged();
}

void TdxMemData::abandonLoad()
{
    Q_ASSERT(m_beforeLoad);
    m_content = std::move(*m_beforeLoad);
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
    // written, marked as unfinished until the new list is whole on the disk, so that a crash
    // in between cannot pass for a shorter list at the next start. A replaced file keeps its
    // mode, owner and group; a read-only list file (its owner may not write it) refuses the
    // save for every user.
    SafeFile file(path);
    file.setDirectWriteFallback(true);
    file.setDirectWriteMarker(QByteArray(ListFileFormat::UnfinishedMark));
    if (!file.open(QIODevice::WriteOnly))
        throw AppError::cannotCreateFile(path, SystemText::forError(file.systemError()));
    ListFileFormat::writeTable(file, *this);
    // A sync that fails is a write that failed: the disk does not hold the list.
    if (!file.finishWrite())
        throw AppError(QStringLiteral("Stream write error"));
    if (!file.commit())
        throw AppError::cannotCreateFile(path, SystemText::forError(file.systemError()));
}

ListFileFormat::ReadEnd TdxMemData::LoadFromBinaryFile(const QString &path)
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
    return ListFileFormat::read(file, *this);
}
