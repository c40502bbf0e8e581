// TForm1's context menu on the grid and the clipboard: cxGrid1DBTableView1ContextPopup,
// CopyClick, SelectAllClick, ShowInFileManagerClick.
#include "window/uMain.h"

#include "grid/ColumnFilterHeader.h"
#include "grid/GridDataController.h"
#include "grid/GridModel.h"
#include "grid/GridView.h"
#include "grid/GuardedConnect.h"
#include "ops/ClipboardFiles.h"
#include "ops/DragOut.h"
#include "ops/FileManagerItem.h"
#include "platform/PathText.h"
#include "window/Dialogs.h"
#include "window/FileManager.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

void TForm1::createPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto addItem = [this](const char *name, const QString &caption) {
        auto *action = new QAction(caption, cxGrid1DBTableView1);
        action->setObjectName(QString::fromLatin1(name));
        // The keys work wherever the grid has the focus (its column header too), and the menu
        // shows the first of them.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        cxGrid1DBTableView1->addAction(action);
        PopupMenu1->addAction(action);
        return action;
    };
    Copy1 = addItem("Copy1", QStringLiteral("Copy"));
    Copy1->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    SelectAll1 = addItem("SelectAll1", QStringLiteral("Select All"));
    SelectAll1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    PopupMenu1->addSeparator();
    ShowinFileManager1 = addItem("ShowinFileManager1", QStringLiteral("Show in File Manager"));
    // The column's entries: their texts name the column when the menu opens.
    PopupMenu1->addSeparator();
    SortAscending1 = addItem("SortAscending1", QString());
    SortDescending1 = addItem("SortDescending1", QString());
    ClearSorting1 = addItem("ClearSorting1", QStringLiteral("Clear Sorting"));
    FilterColumn1 = addItem("FilterColumn1", QString());
    // Shown only: the grid takes F4 itself, as it takes Alt+Down.
    FilterColumn1->setShortcut(QKeySequence(Qt::Key_F4));
    FilterColumn1->setShortcutContext(Qt::WidgetShortcut);
    connectGuarded(SortAscending1, &QAction::triggered, this, m_environment.dialogs, [this] {
        cxGrid1DBTableView1->sortByColumn(cxGrid1DBTableView1->keyColumn(), Qt::AscendingOrder);
    });
    connectGuarded(SortDescending1, &QAction::triggered, this, m_environment.dialogs, [this] {
        cxGrid1DBTableView1->sortByColumn(cxGrid1DBTableView1->keyColumn(), Qt::DescendingOrder);
    });
    connectGuarded(ClearSorting1, &QAction::triggered, this, m_environment.dialogs,
                   [this] { cxGrid1DBTableView1->clearSort(); });
    connectGuarded(FilterColumn1, &QAction::triggered, this, m_environment.dialogs, [this] {
        cxGrid1DBTableView1->header()->openFilter(cxGrid1DBTableView1->keyColumn());
    });

    Dialogs *dialogs = m_environment.dialogs;
    connectGuarded(Copy1, &QAction::triggered, this, dialogs, &TForm1::CopyClick);
    connectGuarded(SelectAll1, &QAction::triggered, this, dialogs, &TForm1::SelectAllClick);
    connectGuarded(ShowinFileManager1, &QAction::triggered, this, dialogs,
                   &TForm1::ShowInFileManagerClick);
    connectGuarded(cxGrid1DBTableView1, &GridView::contextMenuRequested, this, dialogs,
                   &TForm1::cxGrid1DBTableView1ContextPopup);
}

void TForm1::cxGrid1DBTableView1ContextPopup(const QPoint &globalPos)
{
    // The column entries act on the key column: the one right-clicked, or the one the keys
    // chose.
    GridView *view = cxGrid1DBTableView1;
    const QString column = view->model()->headerData(view->keyColumn(), Qt::Horizontal).toString();
    SortAscending1->setText(QStringLiteral("Sort by %1, Ascending").arg(column));
    SortDescending1->setText(QStringLiteral("Sort by %1, Descending").arg(column));
    FilterColumn1->setText(QStringLiteral("Filter by %1...").arg(column));
    ClearSorting1->setEnabled(view->header()->isSortIndicatorShown());
    // Returns at once; the entry chosen runs as its own handler.
    PopupMenu1->popup(globalPos);
}

void TForm1::CopyClick()
{
    std::unique_ptr<QMimeData> data;
    try {
        data = ClipboardFiles::makeClipboardData(DragOut::pathsOf(m_controller->selectedRows()));
    } catch (const DragOut::PathError &error) {
        // As for a drag-out: the details name the path, and the clipboard keeps what it held.
        m_environment.dialogs->reportError(error.message(), PathText::forDisplay(error.path()));
        return;
    }
    // Nothing selected: the clipboard keeps what it held.
    if (data)
        QGuiApplication::clipboard()->setMimeData(data.release());
}

void TForm1::SelectAllClick()
{
    m_controller->selectAll();
}

void TForm1::ShowInFileManagerClick()
{
    ListRow *focused = m_controller->focusedRow();
    if (!focused)
        return;
    FileManagerItem::Item shown;
    try {
        shown = FileManagerItem::itemFor(DragOut::pathsOf({focused}).constFirst());
    } catch (const DragOut::PathError &error) {
        m_environment.dialogs->reportError(error.message(), PathText::forDisplay(error.path()));
        return;
    }
    if (m_environment.fileManager->showItems({shown.item}))
        return;
    if (!m_environment.fileManager->openFolder(shown.folder))
        throw AppError(QStringLiteral("Cannot open the folder \"%1\"")
                               .arg(PathText::forDisplay(PathText::fromFileUrl(shown.folder))));
}
