/*
 * A bar of tool buttons for the grid, one per Button value, each with a glyph painted by its own
 * icon engine, a tooltip and an accessible name. Each click is routed through connectGuarded into
 * run(), so a thrown error ends in the dialogs' error box. run() maps the button to a call on the
 * view, its controller or the table, then refreshes the buttons. updateButtons() derives each
 * button's enabled state from the table's active flag and state, the row count and the focused
 * row, and runs again on the table's and controller's signals. The bookmark holds a row's recId,
 * and 0 stands for none.
 */
#include "grid/TcxNavigator.h"

#include "grid/GridDataController.h"
#include "grid/GridDialogs.h"
#include "grid/GridView.h"
#include "grid/GuardedConnect.h"
#include "list/TdxMemData.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

namespace {

// The navigator's glyphs, drawn rather than shipped: triangles, bars and signs on 16 x 16.
void paintGlyph(QPainter &p, TcxNavigator::Button which)
{
    // Coordinates are in a 16 x 16 box that the engine scales to the button. left(x) draws a
    // triangle with its tip at x and its base at x + 5, from y 3 to 13; for First, the bar covers
    // x 3 to 5 and left(6) fills x 6 to 11.
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 60, 110);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    auto left = [&](qreal x) {
        p.drawPolygon(QPolygonF({QPointF(x + 5, 3), QPointF(x, 8), QPointF(x + 5, 13)}));
    };
    auto right = [&](qreal x) {
        p.drawPolygon(QPolygonF({QPointF(x, 3), QPointF(x + 5, 8), QPointF(x, 13)}));
    };
    switch (which) {
    case TcxNavigator::First:
        p.drawRect(QRectF(3, 3, 2, 10));
        left(6);
        break;
    case TcxNavigator::PriorPage:
        left(2);
        left(8);
        break;
    case TcxNavigator::Prior:
        left(5);
        break;
    case TcxNavigator::Next:
        right(6);
        break;
    case TcxNavigator::NextPage:
        right(3);
        right(9);
        break;
    case TcxNavigator::Last:
        right(5);
        p.drawRect(QRectF(11, 3, 2, 10));
        break;
    case TcxNavigator::Insert:
    case TcxNavigator::Append:
        p.drawRect(QRectF(7, 3, 2, 10));
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case TcxNavigator::Delete:
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case TcxNavigator::Edit:
        p.drawPolygon(QPolygonF({QPointF(3, 13), QPointF(8, 4), QPointF(13, 13)}));
        break;
    case TcxNavigator::Post: {
        QPen pen(QColor(30, 120, 50), 2.2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(6.5, 12), QPointF(13, 4)}));
        break;
    }
    case TcxNavigator::Cancel: {
        QPen pen(QColor(170, 30, 30), 2.2);
        p.setPen(pen);
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    }
    case TcxNavigator::Refresh: {
        QPen pen(ink, 1.8);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Arc angles are in sixteenths of a degree: the arc starts at 60° and sweeps 280° to 340°,
        // which leaves an 80° gap at the upper right where the arrowhead below sits.
        p.drawArc(QRectF(3, 3, 10, 10), 60 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(9, 1.5), QPointF(13, 4), QPointF(9, 6.5)}));
        break;
    }
    case TcxNavigator::SaveBookmark:
    case TcxNavigator::GotoBookmark: {
        p.drawPolygon(QPolygonF(
                {QPointF(4, 2), QPointF(12, 2), QPointF(12, 14), QPointF(8, 10), QPointF(4, 14)}));
        // GotoBookmark is the SaveBookmark shape with a white play triangle painted over it.
        if (which == TcxNavigator::GotoBookmark) {
            p.setBrush(Qt::white);
            p.drawPolygon(QPolygonF({QPointF(6, 4), QPointF(10, 6.5), QPointF(6, 9)}));
        }
        break;
    }
    case TcxNavigator::Filter:
        p.drawPolygon(QPolygonF({QPointF(2, 3), QPointF(14, 3), QPointF(9.5, 8), QPointF(9.5, 13),
                                 QPointF(6.5, 14.5), QPointF(6.5, 8)}));
        break;
    // ButtonCount only counts the buttons, so it draws nothing.
    case TcxNavigator::ButtonCount:
        break;
    }
}

// Draws a glyph at whatever size and pixel density the button asks for, so that it stays
// sharp on a scaled screen; the disabled look is the style's, as for any icon.
class GlyphEngine : public QIconEngine
{
public:
    explicit GlyphEngine(TcxNavigator::Button which)
        : m_which(which)
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // A disabled icon is drawn through pixmap() so the style can give it the disabled look.
        // The pixmap is sized in device pixels: a 16 x 16 rect at ratio 2 gives a 32 x 32 pixmap,
        // and setting the ratio draws it back at 16 x 16.
        if (mode == QIcon::Disabled) {
            const qreal ratio = painter->device()->devicePixelRatioF();
            QPixmap shown = pixmap(rect.size() * ratio, mode, state);
            shown.setDevicePixelRatio(ratio);
            painter->drawPixmap(rect.topLeft(), shown);
            return;
        }
        painter->save();
        painter->translate(rect.topLeft());
        // For example, a 24 x 24 rect scales the 16-unit glyph by 1.5 on each axis.
        painter->scale(rect.width() / 16.0, rect.height() / 16.0);
        paintGlyph(*painter, m_which);
        painter->restore();
    }
    // Pixels of the size asked for: QIcon asks for the screen's pixels and sets the pixmap's
    // pixel ratio itself.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            // The glyph is painted in Normal mode on purpose: paint() in Disabled mode calls
            // pixmap(), so passing the mode through here would recurse without end.
            paint(&painter, QRect(QPoint(0, 0), size), QIcon::Normal, state);
        }
        if (mode == QIcon::Normal || mode == QIcon::Active)
            return pixmap;
        // Other modes, such as Disabled and Selected, get the pixmap the current style generates
        // from the plain one, using the application palette.
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    // A copy of the icon that gets its own engine draws the same glyph.
    QIconEngine *clone() const override { return new GlyphEngine(m_which); }
    QString key() const override { return QStringLiteral("TamberlinkNavigatorGlyph"); }

private:
    TcxNavigator::Button m_which;
};

QIcon glyph(TcxNavigator::Button which)
{
    return QIcon(new GlyphEngine(which));
}

} // namespace

QString TcxNavigator::buttonName(Button which)
{
    // The array is indexed by Button value, so its order must match the enum. Object names and
    // lookups by name rely on these strings.
    static const char *const names[ButtonCount] = {
            "First",   "PriorPage",    "Prior",        "Next",  "NextPage", "Last",
            "Insert",  "Append",       "Delete",       "Edit",  "Post",     "Cancel",
            "Refresh", "SaveBookmark", "GotoBookmark", "Filter"};
    return QString::fromLatin1(names[which]);
}

QString TcxNavigator::buttonHint(Button which)
{
    // Uses the same index order as names, with spaced words, for tooltips and accessibility.
    static const char *const hints[ButtonCount] = {
            "First",   "Prior Page",    "Prior",         "Next",  "Next Page", "Last",
            "Insert",  "Append",        "Delete",        "Edit",  "Post",      "Cancel",
            "Refresh", "Save Bookmark", "Goto Bookmark", "Filter"};
    return QString::fromLatin1(hints[which]);
}

TcxNavigator::TcxNavigator(GridView *view, GridDialogs *dialogs, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("cxNavigator1"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Buttons are created in enum order, so m_buttons.at(which) is the button for which.
    for (int i = 0; i < ButtonCount; ++i) {
        const auto which = Button(i);
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("cxNavigator1") + buttonName(which));
        button->setToolTip(buttonHint(which));
        button->setAccessibleName(buttonHint(which));
        button->setAccessibleDescription(QStringLiteral("Grid navigator: ") + buttonHint(which));
        button->setIcon(glyph(which));
        button->setAutoRaise(false);
        button->setFixedSize(25, 25);
        // Reached with Tab by keyboard users; a click leaves the focus in the grid.
        button->setFocusPolicy(Qt::TabFocus);
        // Append is built and wired like the others but kept hidden. It still takes its slot so
        // that the indexes stay aligned.
        button->setVisible(which != Append);
        connectGuarded(button, &QToolButton::clicked, this, m_dialogs,
                       [this, which] { run(which); });
        layout->addWidget(button);
        m_buttons.append(button);
    }
    layout->addStretch(1);

    GridDataController *c = view->controller();
    TdxMemData *table = c->table();
    connect(table, &TdxMemData::stateChanged, this, &TcxNavigator::updateButtons);
    // When the table goes inactive, the saved bookmark is dropped, which also disables
    // GotoBookmark.
    connect(table, &TdxMemData::reset, this, [this, table] {
        if (!table->active())
            m_bookmark = 0;
        updateButtons();
    });
    connect(c, &GridDataController::focusChanged, this, &TcxNavigator::updateButtons);
    connect(c, &GridDataController::reset, this, &TcxNavigator::updateButtons);
    connect(c, &GridDataController::rowsInserted, this, &TcxNavigator::updateButtons);
    updateButtons();
}

// A disabled button is not run. An enabled one is clicked like a real press, so it goes through
// the same guarded run() path.
void TcxNavigator::click(Button which)
{
    if (m_buttons.at(which)->isEnabled())
        m_buttons.at(which)->click();
}

void TcxNavigator::updateButtons()
{
    GridDataController *c = m_view->controller();
    TdxMemData *table = c->table();
    const bool active = table->active();
    const TdxMemData::State state = table->state();
    const bool editing = state == TdxMemData::State::Insert || state == TdxMemData::State::Edit;
    const int rows = c->rowCount();
    const int focused = c->focusedIndex();
    bool enabled[ButtonCount] = {};
    // Example: with 5 rows and row 4 focused, First, PriorPage and Prior are enabled, while Next,
    // NextPage and Last are disabled. With no focused row (-1), both groups are enabled as long as
    // there are rows.
    enabled[First] = enabled[PriorPage] = enabled[Prior] = active && rows > 0 && focused != 0;
    enabled[Next] = enabled[NextPage] = enabled[Last] = active && rows > 0 && focused != rows - 1;
    enabled[Insert] = enabled[Append] = active && !editing;
    enabled[Delete] = active && rows > 0;
    enabled[Edit] = active && !editing && rows > 0;
    enabled[Post] = enabled[Cancel] = active && editing;
    enabled[Refresh] = active && !editing;
    enabled[SaveBookmark] = active && focused >= 0;
    enabled[GotoBookmark] = active && m_bookmark != 0;
    enabled[Filter] = true;
    // Bit i holds button i's state, so the 16 buttons fit easily in 32 bits.
    quint32 mask = 0;
    for (int i = 0; i < ButtonCount; ++i)
        mask |= enabled[i] ? 1u << i : 0u;
    // Called for every row a drop adds: touch the buttons only when something changed.
    if (mask == m_enabledMask)
        return;
    m_enabledMask = mask;
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setEnabled(enabled[i]);
}

void TcxNavigator::run(Button which)
{
    GridDataController *c = m_view->controller();
    TdxMemData *table = c->table();
    const int focused = c->focusedIndex();
    const int page = m_view->pageRowCount();
    // A button pressed from the keyboard that disables itself (Insert, Post, Last, ...) gives
    // the focus to the grid, on its focused row, not to the next button, where the next Space
    // would run that one (Delete after Insert).
    QToolButton *pressed = m_buttons.at(which);
    const bool pressedHadFocus = pressed->hasFocus();
    // The guard runs when run() returns, which is after updateButtons() below. It therefore sees
    // whether this action has just disabled the pressed button.
    const auto focusBackToTheGrid = qScopeGuard([this, pressed, pressedHadFocus] {
        if (pressedHadFocus && !pressed->isEnabled())
            m_view->setFocus(Qt::OtherFocusReason);
    });
    // focusDisplayRow clamps to the rows in view. For example, focused 3 with a page of 20 gives
    // -17, which lands on row 0.
    auto focusOn = [this](int displayRow) { m_view->focusDisplayRow(displayRow); };
    switch (which) {
    case First:
        focusOn(0);
        break;
    case PriorPage:
        focusOn(focused - page);
        break;
    case Prior:
        focusOn(focused - 1);
        break;
    case Next:
        focusOn(focused + 1);
        break;
    case NextPage:
        // With no focused row, NextPage moves one page down from the top.
        focusOn(focused < 0 ? page : focused + page);
        break;
    case Last:
        focusOn(c->rowCount() - 1);
        break;
    case Insert:
        m_view->insertRow();
        break;
    case Append:
        // Moves the table to its last record before inserting, so the append starts there.
        table->last();
        table->insert();
        break;
    case Delete:
        // The bar asks first, then the grid's own delete asks its question too.
        if (m_dialogs->confirm(window(), GridView::confirmCaption(), GridView::deleteRecordText()))
            m_view->deleteSelection();
        break;
    case Edit:
        table->edit();
        break;
    case Post:
        table->post();
        break;
    case Cancel:
        table->cancel();
        break;
    case Refresh:
        // Refresh reapplies the controller's filter and does not reload the rows.
        c->refilter();
        break;
    case SaveBookmark:
        // Stores the focused row's recId. It does nothing when no row is focused.
        if (ListRow *row = c->focusedRow())
            m_bookmark = row->recId;
        break;
    case GotoBookmark:
        goToBookmark();
        break;
    case Filter:
        Q_EMIT filterRequested();
        break;
    case ButtonCount:
        break;
    }
    // The buttons are refreshed after every action, including actions that emit none of the
    // signals connected above.
    updateButtons();
}

void TcxNavigator::goToBookmark()
{
    GridDataController *c = m_view->controller();
    ListRow *target = nullptr;
    // Scans every row of the table, and the last row with a matching recId wins.
    c->table()->rows().forEach([&](ListRow *row) {
        if (row->recId == m_bookmark)
            target = row;
    });
    const int displayRow = c->displayIndexOf(target);
    // A negative display index, as for a row the view does not show, leaves the focus where it is.
    if (displayRow >= 0)
        m_view->focusDisplayRow(displayRow);
}
