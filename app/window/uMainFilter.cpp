// TForm1's tree-driven view filter: SetFilterValue, cxTreeView1Click and CheckBox2Click.
#include "window/uMain.h"

#include "collect/FolderTree.h"
#include "collect/FolderTreeModel.h"
#include "filter/FilterCriteria.h"
#include "grid/GridDataController.h"
#include "window/TcxTreeView.h"

#include <QCheckBox>
#include <QItemSelectionModel>

void TForm1::SetFilterValue(const QVariant &Value)
{
    // Kept first, so that the directories option re-applies it even if building failed.
    MyFilterValue = Value;
    try {
        // Replaces whatever the user set through the grid's own filter tools.
        FilterCriteria criteria;
        criteria.setTreeViewFilter(Value, CheckBox2->isChecked());
        m_controller->setFilter(criteria);
    } catch (...) {
        ShowTotals(QString());
        throw;
    }
    ShowTotals(QString());
}

void TForm1::cxTreeView1Click()
{
    const QModelIndexList selected = cxTreeView1->selectionModel()->selectedIndexes();
    const FolderNode *node =
            selected.isEmpty() ? nullptr : m_treeModel->nodeFromIndex(selected.constFirst());
    // The root and no selection give the empty path, so "%": every entry.
    const QString pattern = m_tree->nodePath(node) + QLatin1Char('%');
    SetFilterValue(pattern);
    // Every row in view becomes selected; one selection and one status refresh for all of
    // them, with the same end state as selecting them one by one.
    m_controller->selectAll();
}

void TForm1::CheckBox2Click()
{
    SetFilterValue(MyFilterValue);
}
