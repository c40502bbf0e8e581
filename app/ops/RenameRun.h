// One run of Rename: line i of the rename list moves row i's file to the path the line names.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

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
    // anything. Every failure only counts: an empty directory part (nothing created, nothing
    // moved), a move that fails (the folders made for it stay), and a line beyond the last
    // row, which touches nothing on disk.
    void step();

    qsizetype lineCount() const { return m_lines.size(); }
    qsizetype linesDone() const { return m_next; }
    int renamed() const { return m_renamed; }
    int errors() const { return m_errors; }
    // "Renamed: n - Errors: m".
    QString countsText() const;

    // Called with the new path after its folders were made and before the move: the moment
    // another program could put something there (tests use it to do just that).
    void setBeforeMove(std::function<void(const QByteArray &newPath)> beforeMove)
    {
        m_beforeMove = std::move(beforeMove);
    }

private:
    bool moveLine(const QByteArray &oldPath, const QByteArray &newPath);

    QList<QByteArray> m_oldPaths;
    QList<QByteArray> m_lines;
    qsizetype m_next = 0;
    int m_renamed = 0;
    int m_errors = 0;
    std::function<void(const QByteArray &)> m_beforeMove;
};
