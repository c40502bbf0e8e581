#include "ops/RenameRun.h"

#include "list/ListRow.h"
#include "list/TdxMemData.h"
#include "ops/RenameFolders.h"
#include "platform/AppError.h"
#include "platform/FileMove.h"

#include <utility>

RenameRun::RenameRun(QList<QByteArray> oldPaths, QList<QByteArray> lines)
    : m_oldPaths(std::move(oldPaths))
    , m_lines(std::move(lines))
{ }

QList<QByteArray> RenameRun::oldPathsOf(const TdxMemData &table)
{
    QList<QByteArray> paths;
    paths.reserve(table.recordCount());
    table.rows().forEach([&paths](const ListRow *row) { paths.append(row->fileName); });
    return paths;
}

void RenameRun::step()
{
    if (atEnd())
        return;
    const qsizetype line = m_next++;
    if (line < m_oldPaths.size() && moveLine(m_oldPaths.at(line), m_lines.at(line)))
        ++m_renamed;
    else
        ++m_errors;
}

bool RenameRun::moveLine(const QByteArray &oldPath, const QByteArray &newPath)
{
    try {
        // Whether the folders could be made is left to the move to find out.
        RenameFolders::forceFoldersFor(newPath);
    } catch (const AppError &) {
        return false;
    }
    if (m_beforeMove)
        m_beforeMove(newPath);
    return FileMove::moveWithoutReplacing(oldPath, newPath) == 0;
}

QString RenameRun::countsText() const
{
    return QStringLiteral("Renamed: %1 - Errors: %2").arg(m_renamed).arg(m_errors);
}
