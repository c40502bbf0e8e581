/*
 * Draws a bar of three text panels and gives screen readers each panel as a static-text child of
 * the bar. Panel 0 shows either a stored string or a totals record that setTotals keeps and
 * setPanelText(0, ...) discards. Both setters skip unchanged values and merge repaints through one
 * pending flag that paintEvent clears. The first bar constructed installs the accessibility
 * factory for the whole process.
 */
#include "TStatusBar.h"

#include "StatusText.h"
#include "grid/AccessiblePart.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

// Accessible names, indexed by panel number as PanelAccessible's m_panel is.
const char *const PanelNames[TStatusBar::PanelCount] = {"Totals and messages", "Panel 2",
                                                        "Version"};

// One panel of the bar, for screen readers: static text with the panel's words.
class PanelAccessible : public AccessiblePart<TStatusBar>
{
public:
    PanelAccessible(TStatusBar *bar, int panel)
        : AccessiblePart(bar)
        , m_panel(panel)
    { }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return QString::fromLatin1(PanelNames[m_panel]);
        case QAccessible::Value:
        case QAccessible::Description:
            // Value and Description both give the words currently shown, read from the bar on each
            // call.
            return m_widget->panelText(m_panel);
        default:
            return QString();
        }
    }
    QRect rect() const override
    {
        // panelRect is in widget coordinates, while accessibility expects screen coordinates, so
        // only the top-left is mapped and the size kept.
        const QRect r = m_widget->panelRect(m_panel);
        return QRect(m_widget->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }

private:
    int m_panel;
};

// The bar with its three panels as children.
class StatusBarAccessible : public QAccessibleWidget
{
public:
    explicit StatusBarAccessible(TStatusBar *bar)
        : QAccessibleWidget(bar, QAccessible::StatusBar, QStringLiteral("Status bar"))
    {
        // Each panel's interface is registered once and held by id; the destructor deletes them,
        // so the children live exactly as long as the bar's interface.
        for (int i = 0; i < TStatusBar::PanelCount; ++i)
            m_panels[i] = QAccessible::registerAccessibleInterface(new PanelAccessible(bar, i));
    }
    ~StatusBarAccessible() override
    {
        for (const QAccessible::Id id : m_panels)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return TStatusBar::PanelCount; }
    QAccessibleInterface *child(int index) const override
    {
        return index >= 0 && index < TStatusBar::PanelCount
                ? QAccessible::accessibleInterface(m_panels[index])
                : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < TStatusBar::PanelCount; ++i)
            if (QAccessible::accessibleInterface(m_panels[i]) == child)
                return i;
        return -1;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return QStringLiteral("How many entries the list shows and selects, the last "
                                  "operation's message, and the program's version");
        return QAccessibleWidget::text(t);
    }

private:
    QAccessible::Id m_panels[TStatusBar::PanelCount] = {};
};

// Qt asks the factory for every object; returning null for anything but a TStatusBar widget leaves
// those objects to the default interfaces.
QAccessibleInterface *statusBarAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("TStatusBar") && object && object->isWidgetType())
        return new StatusBarAccessible(static_cast<TStatusBar *>(object));
    return nullptr;
}

} // namespace

TStatusBar::TStatusBar(QWidget *parent)
    : QWidget(parent)
    , m_texts(PanelCount)
{
    // A function-local static is initialised once, so the factory is installed once however many
    // bars are made.
    static const bool installed = [] {
        QAccessible::installFactory(statusBarAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("StatusBar1"));
    // paintEvent fills the whole rectangle first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QString TStatusBar::panelText(int panel) const
{
    // Totals, when set, take the place of panel 0's stored text and are formatted anew on each
    // read.
    if (panel == 0 && m_totals)
        return StatusText::totals(m_totals->inView, m_totals->selected, m_totals->message);
    return m_texts.value(panel);
}

void TStatusBar::setPanelText(int panel, const QString &text)
{
    if (panel < 0 || panel >= PanelCount)
        return;
    if (panel == 0)
        m_totals.reset();
    if (m_texts[panel] == text)
        return;
    m_texts[panel] = text;
    schedulePaint();
}

void TStatusBar::setTotals(int inView, int selected, const QString &message)
{
    if (m_totals && m_totals->inView == inView && m_totals->selected == selected
        && m_totals->message == message)
        return;
    m_totals = Totals {inView, selected, message};
    schedulePaint();
}

void TStatusBar::schedulePaint()
{
    // Changes made before the next paint call update() only once; paintEvent clears the flag.
    if (m_paintPending)
        return;
    m_paintPending = true;
    update();
}

QRect TStatusBar::panelRect(int panel) const
{
    int left = 0;
    for (int i = 0; i < panel; ++i)
        left += PanelWidths[i];
    // With widths 250, 250 and 50, the last panel starts at 500: in a bar 640 wide it gets 140,
    // and in a bar narrower than 500 it gets 0.
    const int width = panel == PanelCount - 1 ? qMax(0, this->width() - left) : PanelWidths[panel];
    return QRect(left, 0, width, height());
}

QSize TStatusBar::sizeHint() const
{
    // 250 + 250 + 50 gives a hint 550 wide and 19 high.
    return QSize(PanelWidths[0] + PanelWidths[1] + PanelWidths[2], 19);
}

void TStatusBar::paintEvent(QPaintEvent *)
{
    m_paintPending = false;
    // Caches the formatted totals in m_texts[0], so the drawing loop reads every panel from the
    // one list.
    if (m_totals)
        m_texts[0] = panelText(0);
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    for (int i = 0; i < PanelCount; ++i) {
        const QRect r = panelRect(i);
        painter.setPen(palette().color(QPalette::Mid));
        // Separators are drawn one pixel inside each panel's right edge, inset two pixels at top
        // and bottom, with none after the last panel.
        if (i < PanelCount - 1)
            painter.drawLine(r.topRight() + QPoint(-1, 2), r.bottomRight() + QPoint(-1, -2));
        painter.setPen(palette().color(QPalette::WindowText));
        // Leaves 3 pixels on the left and 4 on the right; text too wide ends in an ellipsis.
        const QRect textRect = r.adjusted(3, 0, -4, 0);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(m_texts[i], Qt::ElideRight, textRect.width()));
    }
}
