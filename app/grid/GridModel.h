// The Qt item model over the grid's rows in view: RecId, FileName, Attributes.
#pragma once

#include <QAbstractTableModel>

class GridDataController;

// Each count and each cell is read from the controller on every call, so what the model reports is
// always the controller's current view.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit GridModel(GridDataController *controller, QObject *parent = nullptr);

    GridDataController *controller() const { return m_controller; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // Used on every call and never replaced, so the controller must stay alive as long as the
    // model.
    GridDataController *m_controller;
};
