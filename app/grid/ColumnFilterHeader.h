// A horizontal header with a filter button at the right end of every section. A click on the
// button asks for the column's filter drop-down; a click elsewhere stays a section click.
#pragma once

#include <QHeaderView>
#include <QSet>

class ColumnFilterHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit ColumnFilterHeader(QWidget *parent = nullptr);

    // Columns (logical indexes) whose button is drawn highlighted: they hold a condition.
    void setFilteredColumns(const QSet<int> &columns);
    QSet<int> filteredColumns() const { return m_filteredColumns; }

    // The button of a section in viewport coordinates (where the header's mouse events are);
    // empty for a hidden section or one too narrow to carry it.
    QRect filterButtonRect(int logicalIndex) const;
    // The section whose button lies under pos, or -1.
    int filterButtonAt(const QPoint &pos) const;
    // Whether pos (viewport coordinates) grabs the edge between two sections, where a press
    // resizes a column.
    bool isOnSectionEdge(const QPoint &pos) const;

    // The column the grid's keys act on, drawn with a focus frame while marked (the grid has
    // the focus); -1 for none.
    void setKeySection(int logicalIndex, bool marked);
    int keySection() const { return m_keySection; }
    bool isKeySectionMarked() const { return m_keySectionMarked; }
    // Asks for the column's filter drop-down as a click on its button does.
    void openFilter(int logicalIndex);

Q_SIGNALS:
    // globalPos: the section's bottom-left corner on the screen, where its drop-down opens.
    void filterButtonClicked(int logicalIndex, QPoint globalPos);
    // Every press, and every move while a button is down, after the header has handled it; in
    // viewport coordinates.
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos);
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, const QPoint &pos);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    QRect buttonRectIn(const QRect &sectionRect) const;
    void paintButton(QPainter *painter, const QRect &rect, bool filtered, bool hovered) const;
    void setHoveredButton(int logicalIndex);

    QSet<int> m_filteredColumns;
    int m_hoveredButton = -1;
    int m_keySection = -1;
    bool m_keySectionMarked = false;
    bool m_swallowRelease = false; // the press went to a button
};
