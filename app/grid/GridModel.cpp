/*
 * A read-only table model that stores nothing itself: row counts and rows come from the controller
 * on each call, and the controller's reset and insert signals are forwarded as Qt's begin and end
 * notifications so attached views follow the rows in view.
 */
#include "grid/GridModel.h"

#include "grid/GridDataController.h"
#include "list/TdxMemData.h"
#include "platform/PathText.h"

GridModel::GridModel(GridDataController *controller, QObject *parent)
    : QAbstractTableModel(parent)
    , m_controller(controller)
{
    // Qt requires each begin call to be followed by its end call; these rely on the controller
    // emitting aboutToReset before reset and rowsAboutToBeInserted before rowsInserted.
    connect(controller, &GridDataController::aboutToReset, this, [this] { beginResetModel(); });
    connect(controller, &GridDataController::reset, this, [this] { endResetModel(); });
    // The invalid parent index makes the inserted rows top-level rows of the flat table.
    connect(controller, &GridDataController::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(controller, &GridDataController::rowsInserted, this, [this] { endInsertRows(); });
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent has no children, so views treat the model as a flat table.
    return parent.isValid() ? 0 : m_controller->rowCount();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : GridDataController::ColumnCount;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Only the display and tooltip roles carry text; every other role gives an empty QVariant.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const ListRow *row = m_controller->rowAt(index.row());
    // A display index the controller returns no row for yields an empty cell instead of a
    // dereferenced null.
    if (!row)
        return {};
    switch (index.column()) {
    case GridDataController::RecIdColumn:
        return row->recId;
    case GridDataController::FileNameColumn:
        return row->hasFileName ? QVariant(PathText::forDisplay(TdxMemData::fileNameText(row)))
                                : QVariant();
    case GridDataController::AttributesColumn:
        // Attributes answer only the display role, so the tooltip role gives nothing here and
        // GridView falls back to the display text.
        return role == Qt::DisplayRole && row->hasAttributes ? QVariant(row->attributes)
                                                             : QVariant();
    }
    return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and non-display roles keep the base class's defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case GridDataController::RecIdColumn:
        return QStringLiteral("RecId");
    case GridDataController::FileNameColumn:
        return QStringLiteral("FileName");
    case GridDataController::AttributesColumn:
        return QStringLiteral("Attributes");
    }
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    // Rows can be selected, never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
