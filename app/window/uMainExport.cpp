// TForm1's export: ExportListBtnClick.
#include "window/uMain.h"

#include "list/TdxMemData.h"
#include "ops/ExportList.h"
#include "ops/TIniFile.h"
#include "window/Dialogs.h"

#include <QDir>
#include <QFileInfo>

void TForm1::ExportListBtnClick()
{
    QString fileName;
    QString folder;
    {
        const TIniFile ini(settingsFilePath());
        folder = ini.ReadString(ExportList::section(), ExportList::initialDirKey(),
                                ExportList::DefaultExportDir(m_environment.programDir));
        fileName = ini.ReadString(ExportList::section(), ExportList::fileNameKey(),
                                  ExportList::defaultFileName());
    }
    // The folder of the last exported file, where there is one.
    folder = ExportList::dialogFolder(folder, fileName);
    const QString proposed = QDir(folder).filePath(QFileInfo(fileName).fileName());
    // "*.TXT" alone would hide "list.txt" where names are case-sensitive.
    const QString chosen = m_environment.dialogs->getSaveFileName(
            this, QStringLiteral("Export List Of Files to..."), proposed,
            QStringLiteral("Text File (*.TXT *.txt);;Comma Seperated File (*.CSV *.csv)"),
            QStringLiteral("txt"));
    if (chosen.isEmpty())
        return;
    const QString path = QDir::toNativeSeparators(chosen);

    // Remembered before the question, so that a declined overwrite is proposed again.
    {
        TIniFile ini(settingsFilePath());
        ini.WriteString(ExportList::section(), ExportList::fileNameKey(), path);
        ini.WriteString(ExportList::section(), ExportList::initialDirKey(), folder);
        ini.UpdateFile();
    }
    if (QFileInfo(path).isFile()
        && !m_environment.dialogs->confirmError(this, QStringLiteral("Error"),
                                                QStringLiteral("Overwrite file? \r\n") + path))
        return;
    ExportList::writeFile(path, *dxMemData1);
}
