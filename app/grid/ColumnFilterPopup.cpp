/*
 * Shows one column's filter choices in a popup list: four fixed entries, then at most
 * MaxListedValues of the given values, then a disabled "..." item when more were given. Each item
 * carries its choice kind and value in item data, and choose turns a clicked or activated item
 * back into a ColumnFilterChoice, closes the popup and emits chosen. popup sizes and places the
 * frame and shows it. showEvent resets the once-per-showing guard and gives the list the focus, so
 * the keys work at once.
 */
#include "grid/ColumnFilterPopup.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Holds the choice kind as an int, read back by choose.
constexpr int KindRole = Qt::UserRole;
// Holds the choice value; the fixed entries carry an empty QVariant.
constexpr int ValueRole = Qt::UserRole + 1;
// Rows shown before the list scrolls; a longer list also gets the scroll bar's width in popup.
constexpr int MaxVisibleRows = 20;

} // namespace

ColumnFilterPopup::ColumnFilterPopup(FilterColumn column, const QVariantList &values,
                                     QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_column(column)
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("ColumnFilterPopup"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    m_list->setObjectName(QStringLiteral("ColumnFilterPopupList"));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_list);

    const auto addItem = [this](const QString &text, ColumnFilterChoice choice) {
        auto *item = new QListWidgetItem(text, m_list);
        item->setData(KindRole, int(choice.kind));
        item->setData(ValueRole, choice.value);
    };
    addItem(allText(), {ColumnFilterChoice::All, {}});
    addItem(customText(), {ColumnFilterChoice::Custom, {}});
    addItem(blanksText(), {ColumnFilterChoice::Blanks, {}});
    addItem(nonBlanksText(), {ColumnFilterChoice::NonBlanks, {}});
    // With 1500 values, 1000 are listed and the disabled "..." item follows.
    const qsizetype listed = std::min<qsizetype>(values.size(), MaxListedValues);
    for (qsizetype i = 0; i < listed; ++i)
        addItem(values.at(i).toString(), ColumnFilterChoice::valueChoice(values.at(i)));
    if (values.size() > MaxListedValues) {
        auto *more = new QListWidgetItem(moreText(), m_list);
        // With no flags the item is disabled, so choose ignores it.
        more->setFlags(Qt::NoItemFlags);
    }
    // Starts on "(All)", so the arrow keys move from the top.
    m_list->setCurrentRow(0);

    connect(m_list, &QListWidget::itemClicked, this, &ColumnFilterPopup::choose);
    // Both signals are connected so mouse and keyboard both choose; the guard in choose keeps one
    // result.
    connect(m_list, &QListWidget::itemActivated, this, &ColumnFilterPopup::choose);
}

void ColumnFilterPopup::popup(const QPoint &globalPos, int minimumWidth)
{
    const int rows = std::min(m_list->count(), MaxVisibleRows);
    // Uniform item sizes make the first row's height serve for every row.
    const int rowHeight = std::max(1, m_list->sizeHintForRow(0));
    // Twice the frame plus the layout's 1-pixel margin on each side.
    const int frame = 2 * (frameWidth() + 1);
    const int scrollBar = m_list->count() > rows
            ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list)
            : 0;
    // E.g. minimumWidth 80, widest item 150, no scroll bar, frame 4: max(80, 178, 120) gives 178.
    const int width =
            std::max({minimumWidth, m_list->sizeHintForColumn(0) + 24 + scrollBar + frame, 120});
    QRect geometry(globalPos, QSize(width, rows * rowHeight + frame + 2));

    // Shrinks the rectangle to the screen, then moves it back inside; with no screen at globalPos
    // it is used as computed.
    if (const QScreen *screen = QGuiApplication::screenAt(globalPos)) {
        const QRect available = screen->availableGeometry();
        geometry.setWidth(std::min(geometry.width(), available.width()));
        geometry.setHeight(std::min(geometry.height(), available.height()));
        if (geometry.right() > available.right())
            geometry.moveRight(available.right());
        if (geometry.bottom() > available.bottom())
            geometry.moveBottom(available.bottom());
        if (geometry.left() < available.left())
            geometry.moveLeft(available.left());
        if (geometry.top() < available.top())
            geometry.moveTop(available.top());
    }
    setGeometry(geometry);
    show();
}

void ColumnFilterPopup::showEvent(QShowEvent *event)
{
    // Reset on each showing, so a popup shown again takes a new choice.
    m_choiceMade = false;
    QFrame::showEvent(event);
    m_list->setFocus();
}

void ColumnFilterPopup::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Closes without a choice; chosen is not emitted.
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void ColumnFilterPopup::choose(QListWidgetItem *item)
{
    // A click can report both a click and an activation; only the first one counts.
    if (!item || !(item->flags() & Qt::ItemIsEnabled) || m_choiceMade)
        return;
    // Set before closing and emitting, so a second report of the same click returns early.
    m_choiceMade = true;
    const ColumnFilterChoice choice {ColumnFilterChoice::Kind(item->data(KindRole).toInt()),
                                     item->data(ValueRole)};
    // Closes first, so receivers of chosen find the popup already closed.
    close();
    Q_EMIT chosen(choice);
}
