// The list table: every collected entry is a row with RecId, FileName and Attributes.
//
// Rows keep table order; a new row goes in directly above the current row and becomes
// current. The table is never filtered or sorted itself; the grid's view is.
#pragma once

#include "list/ListFileFormat.h"
#include "list/ListRow.h"
#include "list/NameArena.h"
#include "list/RowPool.h"
#include "list/RowSequence.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class TdxMemData : public QObject
{
    Q_OBJECT

public:
    enum class Field { RecId, FileName, Attributes };
    enum class State { Inactive, Browse, Insert, Edit };

    explicit TdxMemData(QObject *parent = nullptr);
    ~TdxMemData() override;

    // Inactive: no rows, nothing can be walked. Activating starts empty with RecId at 0.
    bool active() const { return m_content.state != State::Inactive; }
    void open();
    void close();
    State state() const { return m_content.state; }

    int recordCount() const { return m_content.rows.size(); }
    bool isEmpty() const { return m_content.rows.isEmpty(); }

    // The cursor. currentIndex() is -1 on an empty or inactive table.
    int currentIndex() const { return m_content.current; }
    ListRow *currentRow() const
    {
        return m_content.current >= 0 ? m_content.rows.at(m_content.current) : nullptr;
    }
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_content.eof; }
    bool bof() const { return m_content.bof; }
    // Makes the row at the index current; a pending insert or edit is posted first.
    void setCurrentIndex(int index);
    void setCurrentRow(const ListRow *row) { setCurrentIndex(m_content.rows.indexOf(row)); }

    // Inserts a row before the current row and stores it at once; it becomes current.
    // recId follows the running-number rule; an empty optional is a null value. A fileName
    // longer than AnsiText::MaxStoredBytes is refused: AppError("Cannot add "path". File name
    // too long"), the table unchanged.
    void insertRecord(std::optional<qint32> recId, std::optional<QString> fileName,
                      std::optional<qint32> attributes);
    // The same with a FileName already converted (AnsiText::toStored); path is what the
    // refusal names.
    void insertStored(qint32 recId, QByteArrayView stored, qint32 attributes, const QString &path);

    // Many inserts that the views learn of together: between beginInsertRun() and
    // endInsertRun(), insertRecord() and insertStored() store their rows at once and stay
    // quiet; endInsertRun() tells of them all in one rowsInserted() and one currentChanged().
    // Nothing else may change the table during a run. Runs nest; the outermost one tells.
    void beginInsertRun();
    void endInsertRun();

    // The grid's Insert: an empty row above the current one, stored by post() or by moving
    // to another row, thrown away by cancel().
    void insert();
    void edit();
    void post();
    void cancel();

    // Removes the given rows; the row after the last removed one becomes current.
    void deleteRows(const QList<ListRow *> &rows);

    ListRow *rowAt(int index) const { return m_content.rows.at(index); }
    int indexOf(const ListRow *row) const { return m_content.rows.indexOf(row); }
    const RowSequence &rows() const { return m_content.rows; }
    // The view marks the rows it shows through this (RowSequence counts them).
    RowSequence &rowsForView() { return m_content.rows; }

    static QString fileNameText(const ListRow *row);
    QString fileNameOfCurrent() const; // throws on an inactive table

    // The list file (Tamberlink.dat). Errors are thrown as
    // AppError with the platform's texts. Saving does nothing on an inactive table. Loading
    // says whether the file was read whole; where not, the table holds the rows before the
    // damage.
    void SaveToBinaryFile(const QString &path) const;
    ListFileFormat::ReadEnd LoadFromBinaryFile(const QString &path);

    // Loading in steps: beginLoad() empties and activates the table, appendLoaded() adds a row
    // at the end (RecId = rows so far + 1, the cursor untouched), endLoad() makes the first
    // row current and lets the view show the table once. abandonLoad() instead puts back the
    // table as it was before beginLoad(), rows, cursor and state, for a load that failed.
    void beginLoad();
    ListRow *appendLoaded();
    // Gives a row its stored FileName (AnsiText); loads and tests set names so.
    void setStoredName(ListRow *row, QByteArrayView stored);
    void endLoad();
    void abandonLoad();

    // Thrown by operations on an inactive table.
    [[noreturn]] void throwClosed() const;

Q_SIGNALS:
    // Everything changed: activation, load, clear, removals. Views start over.
    void aboutToReset();
    void reset();
    // count rows were added at index onwards (the last added is current by now).
    void rowsInserted(int index, int count);
    void currentChanged();
    void stateChanged();

private:
    void checkActive() const;
    void checkBrowseMode();
    void setCurrent(int index, bool bof, bool eof);
    ListRow *newRow();
    void freeRow(ListRow *row);
    void compactNames();
    qint32 nextRecId(std::optional<qint32> proposed);
    void discardRows();
    // insertRecord and insertStored: the FileName's stored bytes, path naming it in a refusal.
    void insertRow(std::optional<qint32> recId, std::optional<QByteArrayView> stored,
                   std::optional<qint32> attributes, const QString &path);
    void storeRow(ListRow *row);

    // The rows and the cursor: everything a load replaces.
    struct Content
    {
        RowPool pool; // owns every row
        NameArena names; // holds every row's FileName
        qsizetype namesFreed = 0; // bytes of names whose rows are gone
        RowSequence rows;
        State state = State::Inactive;
        int current = -1;
        bool bof = true;
        bool eof = true;
        qint32 maxRecId = 0;
        ListRow *pendingInsert = nullptr;
    };

    Content m_content;
    // The table as it was before a load, until the load has ended.
    std::unique_ptr<Content> m_beforeLoad;
    // The insert run: its depth, where its rows lie and how many there are.
    int m_runDepth = 0;
    int m_runIndex = 0;
    int m_runCount = 0;
};
