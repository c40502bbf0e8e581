// One run of Rename: line i of the rename list moves row i's file to the path the line names.
#pragma once

#include "platform/FileMove.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TdxMemData;

class RenameRun
{
public:
    // The old paths are the rows' stored FileName bytes, in table order, taken when the run
    // starts: whatever happens to the table while the run goes on (a drop, Clear, a second
    // list) cannot change which file goes where.
    RenameRun(QList<QByteArray> oldPaths, QList<QByteArray> lines);
    static QList<QByteArray> oldPathsOf(const TdxMemData &table);

    bool atEnd() const { return m_next >= m_lines.size(); }
    // The next line: its folders created, then row i's file moved to it without replacing
    // anything. Every failure only counts, and is recorded with its reason: an empty directory
    // part (nothing created, nothing moved), a move that fails (the folders made for it stay),
    // and a line beyond the last row, which touches nothing on disk.
    void step();

    qsizetype lineCount() const { return m_lines.size(); }
    qsizetype linesDone() const { return m_next; }
    int renamed() const { return m_renamed; }
    int errors() const { return m_errors; }
    // "Renamed: n - Errors: m".
    QString countsText() const;

    // A line that failed: its number (from 1), its new path, and why.
    struct Failure
    {
        qsizetype line = 0;
        QByteArray newPath;
        QString reason;
    };
    // The failures the run keeps, the first ones in line order; every later one is only counted
    // (errors() less failures().size()), so a list of any length costs the same.
    static constexpr qsizetype ListedFailures = 100;
    const QList<Failure> &failures() const { return m_failures; }
    // What the user reads of the failures: one text per kept failure,
    // `Line 3, "/new/path": File exists`, the path as the grid shows paths, then
    // "... and 12 more" for the rest. Empty when nothing failed.
    QStringList failureTexts() const;

    // Called with the new path after its folders were made and before the move: the moment
    // another program could put something there (tests use it to do just that).
    void setBeforeMove(std::function<void(const QByteArray &newPath)> beforeMove)
    {
        m_beforeMove = std::move(beforeMove);
    }

private:
    // The reason the line failed; an empty text when it moved.
    QString moveLine(const QByteArray &oldPath, const QByteArray &newPath);
    void recordFailure(qsizetype line, QString reason);

    QList<QByteArray> m_oldPaths;
    QList<QByteArray> m_lines;
    qsizetype m_next = 0;
    int m_renamed = 0;
    int m_errors = 0;
    QList<Failure> m_failures;
    QStringList m_failureTexts; // the texts of m_failures, made once each
    std::function<void(const QByteArray &)> m_beforeMove;
    // Leftovers of killed moves are swept from a folder once per run, not once per file.
    FileMove::SweptFolders m_swept;
};
