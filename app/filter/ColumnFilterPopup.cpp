/*
 * Shows a column's filter choices as a popup list and reports the picked one through chosen(). The
 * constructor fills the list and stores each item's choice kind and value in item data roles.
 * popup sizes the frame, places it on screen and shows it. showEvent rearms the one-choice guard,
 * which choose checks before it closes the frame and emits. The file also applies choices to the
 * criteria and collects a column's distinct values.
 */
#include "filter/ColumnFilterPopup.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// These item data roles carry a choice from the constructor to choose.
constexpr int KindRole = Qt::UserRole;
constexpr int ValueRole = Qt::UserRole + 1;
// In popup, longer lists are cut to this many visible rows and scroll.
constexpr int MaxVisibleRows = 20;

} // namespace

// Removing the column's conditions first may leave the root empty, and a fresh group then replaces
// it so a leftover OR does not carry over. displayText stays empty, so the filter bar shows the
// value itself.
void applyColumnFilterChoice(FilterCriteria &criteria, FilterColumn column,
                             const ColumnFilterChoice &choice)
{
    FilterCondition condition;
    condition.column = column;
    switch (choice.kind) {
    case ColumnFilterChoice::All:
        criteria.removeConditions(column);
        return;
    case ColumnFilterChoice::Custom:
        return;
    case ColumnFilterChoice::Blanks:
        condition.op = FilterOperator::IsBlank;
        break;
    case ColumnFilterChoice::NonBlanks:
        condition.op = FilterOperator::IsNotBlank;
        break;
    case ColumnFilterChoice::Value:
        condition.op = FilterOperator::Equal;
        condition.value = choice.value;
        break;
    }

    criteria.removeConditions(column);
    FilterGroup &root = criteria.root();
    if (root.isEmpty()) {
        root = FilterGroup();
    } else if (root.boolOperator == FilterBoolOperator::Or) {
        // Appended to an OR group the condition would let more rows in, not fewer.
        if (root.items.size() == 1) {
            // A single item selects the same rows under AND as under OR.
            root.boolOperator = FilterBoolOperator::And;
        } else {
            // E.g. "A OR B" is nested, giving "(A OR B) AND new".
            FilterGroup previous = std::move(root);
            root = FilterGroup();
            root.items.emplace_back(std::move(previous));
        }
    }
    criteria.addCondition(condition);
    // Picking a value in a column means filtering by it, also when the filter was switched off.
    criteria.setActive(true);
}

QStringList distinctTexts(QStringList texts)
{
    std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

QList<qint32> distinctNumbers(QList<qint32> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

QVariantList distinctColumnValues(FilterColumn column, const QVariantList &values)
{
    QVariantList result;
    if (column == FilterColumn::FileName) {
        QStringList texts;
        texts.reserve(values.size());
        for (const QVariant &value : values) {
            if (!value.isValid() || value.isNull())
                continue;
            QString text = value.toString();
            if (text.isNull())
                continue;
            texts.append(std::move(text));
        }
        texts = distinctTexts(std::move(texts));
        result.reserve(texts.size());
        for (const QString &text : std::as_const(texts))
            result.append(text);
        return result;
    }

    QList<qint32> numbers;
    numbers.reserve(values.size());
    for (const QVariant &value : values) {
        if (!value.isValid() || value.isNull())
            continue;
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        if (!ok || number < std::numeric_limits<qint32>::min()
            || number > std::numeric_limits<qint32>::max())
            continue;
        numbers.append(qint32(number));
    }
    numbers = distinctNumbers(std::move(numbers));
    result.reserve(numbers.size());
    for (const qint32 number : std::as_const(numbers))
        result.append(number);
    return result;
}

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

    // The kind is stored as an int and cast back in choose; the value stays empty for the four
    // fixed entries.
    const auto addItem = [this](const QString &text, ColumnFilterChoice choice) {
        auto *item = new QListWidgetItem(text, m_list);
        item->setData(KindRole, int(choice.kind));
        item->setData(ValueRole, choice.value);
    };
    addItem(allText(), {ColumnFilterChoice::All, {}});
    addItem(customText(), {ColumnFilterChoice::Custom, {}});
    addItem(blanksText(), {ColumnFilterChoice::Blanks, {}});
    addItem(nonBlanksText(), {ColumnFilterChoice::NonBlanks, {}});
    // The values are listed in the order given, each shown by its text. E.g. 1500 values list the
    // first 1000, then a disabled "..." item that choose ignores.
    const qsizetype listed = std::min<qsizetype>(values.size(), MaxListedValues);
    for (qsizetype i = 0; i < listed; ++i)
        addItem(values.at(i).toString(), ColumnFilterChoice::valueChoice(values.at(i)));
    if (values.size() > MaxListedValues) {
        auto *more = new QListWidgetItem(moreText(), m_list);
        more->setFlags(Qt::NoItemFlags);
    }
    // The list starts on "(All)", so Enter without moving picks it.
    m_list->setCurrentRow(0);

    connect(m_list, &QListWidget::itemClicked, this, &ColumnFilterPopup::choose);
    connect(m_list, &QListWidget::itemActivated, this, &ColumnFilterPopup::choose);
}

void ColumnFilterPopup::popup(const QPoint &globalPos, int minimumWidth)
{
    // rowHeight is at least 1, so an unsized list still gets a positive height. frame covers the
    // frame width on both sides plus the layout's 1-pixel margins.
    const int rows = std::min(m_list->count(), MaxVisibleRows);
    const int rowHeight = std::max(1, m_list->sizeHintForRow(0));
    const int frame = 2 * (frameWidth() + 1);
    // A scroll bar appears only when rows are hidden, so its width is added only then.
    const int scrollBar = m_list->count() > rows
            ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list)
            : 0;
    const int width =
            std::max({minimumWidth, m_list->sizeHintForColumn(0) + 24 + scrollBar + frame, 120});
    // E.g. 30 items of 18 pixels with a 1-pixel frame give rows 20, frame 4 and height 360 + 4 + 2
    // = 366, with room kept for a scroll bar.
    QRect geometry(globalPos, QSize(width, rows * rowHeight + frame + 2));

    // When no screen lies under globalPos, the geometry is used as computed.
    if (const QScreen *screen = QGuiApplication::screenAt(globalPos)) {
        const QRect available = screen->availableGeometry();
        // Shrinking to the available area first means the moves below can always fit the
        // rectangle. The left and top checks run last, so the top-left corner stays on screen.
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
    // Each showing allows one new choice. Focusing the list lets the arrow keys and Enter work at
    // once.
    m_choiceMade = false;
    QFrame::showEvent(event);
    m_list->setFocus();
}

void ColumnFilterPopup::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the popup without emitting chosen, so the filter stays unchanged.
    if (event->key() == Qt::Key_Escape) {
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
    m_choiceMade = true;
    // Reads back the kind and value that the constructor stored in the item's roles.
    const ColumnFilterChoice choice {ColumnFilterChoice::Kind(item->data(KindRole).toInt()),
                                     item->data(ValueRole)};
    // Closing before emitting hides the popup before receivers act on the choice, e.g. before the
    // builder dialog opens for Custom.
    close();
    Q_EMIT chosen(choice);
}
