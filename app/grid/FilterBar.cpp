/*
 * Lays out the bar as one fixed-height row: close button, on/off check box, elided filter text,
 * history drop-down and "Customize...". Clicks and the check box's toggles are passed on as
 * signals; setCriteria sets the widgets with the check box's signals blocked, so only the user's
 * toggles reach activeToggled. The bar stays hidden until setCriteria gets a filter with a
 * condition. remember keeps up to MaxHistory filters, most recent first, and rebuilds the whole
 * menu on each call.
 */
#include "grid/FilterBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace {

// Menu entries wider than this are cut with "..."; the tooltip keeps the whole text.
constexpr int MaxHistoryEntryWidth = 480;

// Paints its text cut with "..." when it does not fit, while text() keeps all of it, and asks
// for no width of its own, so a long filter never widens the window.
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;

    // A zero width hint lets the layout alone size the label; only the height comes from the text.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        // Elided at each paint against the current width, so a wider bar shows more of the text.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignVCenter, palette(),
                              isEnabled(), shown, foregroundRole());
    }
};

// An action's text takes "&" as the mark of its shortcut letter; a file name keeps its own.
QString menuText(const QString &text)
{
    QString escaped = text;
    // E.g. "A&B" becomes "A&&B" and shows as "A&B", with no letter taken as a shortcut.
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

} // namespace

FilterBar::FilterBar(QWidget *parent)
    : QFrame(parent)
    , m_close(new QToolButton(this))
    , m_active(new QCheckBox(this))
    , m_text(new ElidedLabel(this))
    , m_historyButton(new QToolButton(this))
    , m_historyMenu(new QMenu(m_historyButton))
    , m_customize(new QToolButton(this))
{
    setObjectName(QStringLiteral("cxGrid1FilterBar"));
    setFrameShape(QFrame::StyledPanel);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    // E.g. a font 13 pixels high gives 19, raised to the 20 minimum; 16 gives 22.
    const int barHeight = std::max(20, fontMetrics().height() + 6);
    setFixedHeight(barHeight);
    // The buttons fill the height inside the frame.
    const int buttonHeight = barHeight - 2 * frameWidth();

    m_close->setObjectName(QStringLiteral("FilterBarClose"));
    m_close->setAccessibleName(QStringLiteral("Clear filter"));
    m_close->setAccessibleDescription(QStringLiteral("Removes every condition of the filter"));
    m_close->setAutoRaise(true);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    m_close->setIconSize(QSize(10, 10));
    m_close->setFixedSize(buttonHeight, buttonHeight);
    m_close->setToolTip(QStringLiteral("Clear the filter"));

    m_active->setObjectName(QStringLiteral("FilterBarActive"));
    m_active->setAccessibleName(QStringLiteral("Filter on"));
    m_active->setAccessibleDescription(
            QStringLiteral("Switches the filter on and off without removing it"));
    m_active->setToolTip(QStringLiteral("Switch the filter off or on"));

    m_text->setObjectName(QStringLiteral("FilterBarText"));
    // Ignored width lets the label shrink below its text; the stretch in the layout gives it the
    // leftover room.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_historyButton->setObjectName(QStringLiteral("FilterBarHistory"));
    m_historyButton->setAccessibleName(QStringLiteral("Recent filters"));
    m_historyButton->setAccessibleDescription(QStringLiteral("Chooses one of the last filters"));
    m_historyButton->setAutoRaise(true);
    m_historyButton->setArrowType(Qt::DownArrow);
    m_historyButton->setPopupMode(QToolButton::InstantPopup);
    m_historyButton->setMenu(m_historyMenu);
    m_historyButton->setFixedHeight(buttonHeight);
    m_historyButton->setToolTip(QStringLiteral("Filters used before"));
    // Off until the history holds an entry; rebuildHistoryMenu switches it on.
    m_historyButton->setEnabled(false);
    m_historyMenu->setObjectName(QStringLiteral("FilterBarHistoryMenu"));

    m_customize->setObjectName(QStringLiteral("FilterBarCustomize"));
    m_customize->setAccessibleDescription(QStringLiteral("Opens the filter builder"));
    m_customize->setAutoRaise(true);
    m_customize->setText(customizeText());
    m_customize->setFixedHeight(buttonHeight);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    layout->addWidget(m_close);
    layout->addWidget(m_active);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_historyButton);
    layout->addWidget(m_customize);

    connect(m_close, &QToolButton::clicked, this, &FilterBar::clearRequested);
    connect(m_active, &QCheckBox::toggled, this, &FilterBar::activeToggled);
    connect(m_customize, &QToolButton::clicked, this, &FilterBar::customizeRequested);

    // Hidden until setCriteria gets a filter with a condition.
    hide();
}

void FilterBar::setCriteria(const FilterCriteria &criteria)
{
    const bool hasCondition = !criteria.isEmpty();
    {
        // Blocked so that showing the filter's state does not emit activeToggled.
        const QSignalBlocker blocker(m_active);
        // The check box follows the criteria's state even when the bar is about to be hidden.
        m_active->setChecked(criteria.active());
    }
    const QString text = hasCondition ? criteria.text() : QString();
    // Text and tooltip are only replaced when the text changed.
    if (text != m_text->text()) {
        m_text->setText(text);
        m_text->setToolTip(text);
    }
    // Conditions of a filter that is off are shown greyed.
    m_text->setEnabled(criteria.active());
    setVisible(hasCondition);
}

void FilterBar::remember(const FilterCriteria &criteria)
{
    if (criteria.isEmpty())
        return;
    FilterCriteria entry = criteria;
    // Switched on before the comparison, so the off and on forms of one filter match the same
    // entry.
    entry.setActive(true);
    // E.g. history A, B, C and remember(B) gives B, A, C.
    m_history.removeIf([&entry](const FilterCriteria &known) { return known == entry; });
    m_history.prepend(entry);
    // An eleventh entry drops the oldest.
    if (m_history.size() > MaxHistory)
        m_history.resize(MaxHistory);
    rebuildHistoryMenu();
}

void FilterBar::rebuildHistoryMenu()
{
    m_historyMenu->clear();
    // Entries are cut at 480 pixels in the menu's own font before "&" is doubled, so the doubling
    // does not count toward the width.
    const QFontMetrics metrics = m_historyMenu->fontMetrics();
    for (const FilterCriteria &entry : std::as_const(m_history)) {
        const QString text = entry.text();
        QAction *action = m_historyMenu->addAction(
                menuText(metrics.elidedText(text, Qt::ElideRight, MaxHistoryEntryWidth)));
        action->setToolTip(text);
        // The entry is captured by copy, so the action emits the filter as it was listed even
        // after the history changes.
        connect(action, &QAction::triggered, this, [this, entry] { Q_EMIT historyChosen(entry); });
    }
    m_historyButton->setEnabled(!m_history.isEmpty());
}
