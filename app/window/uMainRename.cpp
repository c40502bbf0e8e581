// TForm1's rename by a list file: RenameClick.
#include "window/uMain.h"

#include "list/TdxMemData.h"
#include "ops/RenameList.h"
#include "ops/RenameRun.h"
#include "window/Dialogs.h"
#include "window/TStatusBar.h"

#include <QScopeGuard>

void TForm1::RenameClick()
{
    // The event loop runs between the lines; a second run would move the same files again,
    // interleaved with this one. The refusal comes from inside that loop: a box that waited
    // there would hold the run up until it was closed.
    if (m_renaming) {
        m_environment.dialogs->reportErrorWithoutWaiting(
                QStringLiteral("A rename is already running; wait until it has ended"));
        return;
    }
    const QString chosen = m_environment.dialogs->getOpenFileName(
            this, QStringLiteral("Rename Files List According to File..."), m_renameListName,
            QString());
    if (chosen.isEmpty())
        return;
    m_renameListName = chosen;
    QList<QByteArray> lines = RenameList::read(chosen);
    dxMemData1->first();

    m_renaming = true;
    const auto done = qScopeGuard([this] { m_renaming = false; });
    RenameRun run(RenameRun::oldPathsOf(*dxMemData1), std::move(lines));
    while (!run.atEnd()) {
        run.step();
        // The grid follows the run; the pairing does not depend on it. The counts are written
        // after the move of the cursor, whose change of selection writes the totals line.
        if (dxMemData1->active())
            dxMemData1->next();
        StatusBar1->setPanelText(0, run.countsText(), run.failureTexts());
        pumpEvents();
    }
}
