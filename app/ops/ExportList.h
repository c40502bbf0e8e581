// Export: every row of the list table, in table order, as lines of a text file; and where the
// save dialog opens.
#pragma once

#include "platform/AppError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class TdxMemData;

namespace ExportList {

// The settings of the export (section Export of the settings file).
inline QString section()
{
    return QStringLiteral("Export");
}
inline QString fileNameKey()
{
    return QStringLiteral("FileName");
}
inline QString initialDirKey()
{
    return QStringLiteral("InitialDir");
}
inline QString defaultFileName()
{
    return QStringLiteral("ExportList.txt");
}

// The folder proposed when no export was made yet: the desktop folder when it exists, else the
// program's folder with a trailing separator.
QString DefaultExportDir(const QString &programDir);

// The folder the dialog opens in: the directory part of the stored file name (up to its last
// separator) when it has one, else the stored folder; one trailing separator removed, but not
// from the root "/".
QString dialogFolder(const QString &storedInitialDir, const QString &storedFileName);

// Writes every row's stored FileName followed by CR LF to the file, first row first, whatever
// the grid shows; an empty table gives an empty file. The walk leaves the last row current. The
// file is written whole or not at all (SafeFile), so a failed export leaves an existing file as
// it was. Throws the closed-dataset error on an inactive table, lineBreakInName() for the first
// row whose name holds a line break (before anything is written or the cursor moves), "Cannot
// create file "path". reason" and "Stream write error".
void writeFile(const QString &path, TdxMemData &table);

// The refusal of a list whose row (counted from 1, in table order) holds a name with an LF or a
// CR: written out, the name would become two lines, and a rename by the list would give every
// later row the line of the row before it. "Cannot export: row n holds a line break in its name
// "path"", the path as the grid shows it with each LF written as \n and each CR as \r (a
// backslash stays itself).
AppError lineBreakInName(qsizetype row, QByteArrayView fileName);

} // namespace ExportList
