#include "ops/ExportList.h"

#include "list/AnsiText.h"
#include "list/ListRow.h"
#include "list/TdxMemData.h"
#include "platform/AppError.h"
#include "platform/PathText.h"
#include "platform/SafeFile.h"
#include "platform/SystemText.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ExportList::DefaultExportDir(const QString &programDir)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return QDir::toNativeSeparators(desktop);
    QString folder = QDir::toNativeSeparators(programDir);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

QString ExportList::dialogFolder(const QString &storedInitialDir, const QString &storedFileName)
{
    QString folder = storedInitialDir;
    const qsizetype end = storedFileName.lastIndexOf(QDir::separator());
    if (end >= 0)
        folder = storedFileName.left(end + 1);
    if (folder.endsWith(QDir::separator()) && folder.size() > 1)
        folder.chop(1);
    return folder;
}

AppError ExportList::lineBreakInName(qsizetype row, QByteArrayView fileName)
{
    QString shown = PathText::forDisplay(AnsiText::fromStored(fileName));
    shown.replace(QLatin1Char('\n'), QLatin1String("\\n"))
            .replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return AppError(QStringLiteral("Cannot export: row %1 holds a line break in its name \"%2\"")
                            .arg(QString::number(row), shown));
}

void ExportList::writeFile(const QString &path, TdxMemData &table)
{
    if (!table.active())
        table.throwClosed();
    // A pass of its own before the file is touched: a refused list leaves nothing behind, not
    // even a temporary file.
    qsizetype rowNumber = 0;
    const ListRow *broken = nullptr;
    table.rows().forEach([&](const ListRow *row) {
        if (broken)
            return;
        ++rowNumber;
        if (row->fileName.contains('\n') || row->fileName.contains('\r'))
            broken = row;
    });
    if (broken)
        throw lineBreakInName(rowNumber, broken->fileName);
    const QString shown = QDir::toNativeSeparators(path);
    SafeFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError::cannotCreateFile(shown, SystemText::forError(file.systemError()));

    // One pass over the rows, the lines gathered in pieces of a fixed size: the text of a
    // large list is never held whole.
    constexpr qsizetype PieceSize = 256 * 1024;
    QByteArray piece;
    piece.reserve(PieceSize + 1024 + 2);
    bool written = true;
    table.rows().forEach([&](const ListRow *row) {
        piece += row->fileName.view();
        piece += "\r\n";
        if (piece.size() >= PieceSize) {
            written = written && file.write(piece) == piece.size();
            piece.resize(0);
        }
    });
    written = written && file.write(piece) == piece.size();
    // The walk's end, the last row current, is set once rather than row by row, which would
    // move the grid's focus for every row.
    table.last();
    if (!written || !file.finishWrite())
        throw AppError(QStringLiteral("Stream write error"));
    if (!file.commit())
        throw AppError::cannotCreateFile(shown, SystemText::forError(file.systemError()));
}
