#include "ops/RenameRun.h"

#include "list/ListRow.h"
#include "list/TdxMemData.h"
#include "ops/RenameFolders.h"
#include "platform/AppError.h"
#include "platform/FileMove.h"
#include "platform/PathText.h"
#include "platform/SystemText.h"

#include <utility>

namespace {
// The reason of a line beyond the last row; the system's text says why a move failed.
const char *const NoRowText = "No row for this line";
} // namespace

RenameRun::RenameRun(QList<QByteArray> oldPaths, QList<QByteArray> lines)
    : m_oldPaths(std::move(oldPaths))
    , m_lines(std::move(lines))
{ }

QList<QByteArray> RenameRun::oldPathsOf(const TdxMemData &table)
{
    QList<QByteArray> paths;
    paths.reserve(table.recordCount());
    // Copies of their own: the run goes on while the user may clear the list.
    table.rows().forEach([&paths](const ListRow *row) {
        paths.append(QByteArray(row->fileName.constData(), row->fileName.size()));
    });
    return paths;
}

void RenameRun::step()
{
    if (atEnd())
        return;
    const qsizetype line = m_next++;
    if (line >= m_oldPaths.size()) {
        recordFailure(line, QString::fromLatin1(NoRowText));
        return;
    }
    QString reason = moveLine(m_oldPaths.at(line), m_lines.at(line));
    if (reason.isEmpty())
        ++m_renamed;
    else
        recordFailure(line, std::move(reason));
}

QString RenameRun::moveLine(const QByteArray &oldPath, const QByteArray &newPath)
{
    try {
        // Whether the folders could be made is left to the move to find out.
        RenameFolders::forceFoldersFor(newPath);
    } catch (const AppError &error) {
        // An empty directory part: the folder forcing's own words.
        return error.message();
    }
    if (m_beforeMove)
        m_beforeMove(newPath);
    const int error =
            FileMove::moveWithoutReplacing(oldPath, newPath, FileMove::Method::Best, {}, &m_swept);
    return error == 0 ? QString() : SystemText::forError(error);
}

void RenameRun::recordFailure(qsizetype line, QString reason)
{
    ++m_errors;
    if (m_failures.size() >= ListedFailures)
        return;
    Failure failure {line + 1, m_lines.at(line), std::move(reason)};
    m_failureTexts.append(QStringLiteral("Line %1, \"%2\": %3")
                                  .arg(QString::number(failure.line),
                                       PathText::forDisplay(PathText::fromBytes(failure.newPath)),
                                       failure.reason));
    m_failures.append(std::move(failure));
}

QStringList RenameRun::failureTexts() const
{
    const qsizetype rest = m_errors - m_failures.size();
    if (rest == 0)
        return m_failureTexts;
    QStringList texts = m_failureTexts;
    texts.append(QStringLiteral("... and %1 more").arg(rest));
    return texts;
}

QString RenameRun::countsText() const
{
    return QStringLiteral("Renamed: %1 - Errors: %2").arg(m_renamed).arg(m_errors);
}
