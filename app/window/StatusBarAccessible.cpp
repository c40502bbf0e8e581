/*
 * Gives screen readers the status bar as a StatusBar object whose children are one static-text
 * object per panel and, while it is not hidden, the stop control. Each panel reads its words,
 * details and geometry from the bar at the moment it is asked, so it holds only the panel index.
 * announce() tells readers when a panel's text or details changed, reaching the registered panel
 * object through the bar's interface.
 */
#include "window/StatusBarAccessible.h"

#include "grid/AccessibleFactory.h"
#include "grid/AccessiblePart.h"
#include "window/TStatusBar.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QFontMetrics>

namespace {

// One panel of the bar, for screen readers: static text named by the panel's words, which the
// text interface gives too, so that a reader speaks the counts and messages the eye sees.
class PanelAccessible : public AccessiblePart<TStatusBar>, public QAccessibleTextInterface
{
public:
    PanelAccessible(TStatusBar *bar, int panel)
        : AccessiblePart(bar)
        , m_panel(panel)
    { }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the text interface is offered; the static_cast yields the address of the
        // QAccessibleTextInterface base, which need not be that of the object itself.
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface *>(this)
                                                  : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (!m_widget)
            return QString();
        switch (t) {
        case QAccessible::Name:
        case QAccessible::Value:
            return m_widget->panelText(m_panel);
        case QAccessible::Description:
            // The lines a rename failed on, as the tooltip shows them.
            return m_widget->panelDetails(m_panel);
        default:
            return QString();
        }
    }
    QRect rect() const override
    {
        if (!m_widget)
            return QRect();
        // panelRect is in the bar's coordinates; only its top-left is mapped, so the size stays as
        // it is.
        const QRect r = m_widget->panelRect(m_panel);
        return QRect(m_widget->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        // A missing or hidden bar marks the panel invisible; the panel itself is always read-only.
        if (!m_widget || !m_widget->isVisible())
            state.invisible = true;
        return state;
    }

    // The text: read-only, without a caret or a selection.
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = panelText();
        // A negative or too large end means the end of the text, and the start is clamped into
        // 0..end. For "12 entries", text(3, -1) gives "entries" and text(20, 5) gives nothing.
        if (endOffset < 0 || endOffset > all.size())
            endOffset = int(all.size());
        startOffset = qBound(0, startOffset, endOffset);
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(panelText().size()); }
    QRect characterRect(int offset) const override
    {
        const QString all = panelText();
        if (!m_widget || offset < 0 || offset >= all.size())
            return QRect();
        // Where the bar draws the text: left-aligned in the panel, centred from top to bottom.
        const QFontMetrics metrics = m_widget->fontMetrics();
        const QRect area = m_widget->panelTextRect(m_panel);
        // x is the advance of the text before the character, so for offset 2 it is the width of
        // the first two characters past the left edge of the panel's text area.
        const int x = area.left() + metrics.horizontalAdvance(all.left(offset));
        const QRect local(x, area.center().y() - metrics.height() / 2,
                          metrics.horizontalAdvance(all.at(offset)), metrics.height());
        return QRect(m_widget->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        if (!m_widget)
            return -1;
        const QPoint local = m_widget->mapFromGlobal(point);
        const QRect area = m_widget->panelTextRect(m_panel);
        if (!area.contains(local))
            return -1;
        const QString all = panelText();
        const QFontMetrics metrics = m_widget->fontMetrics();
        for (int i = 0; i < all.size(); ++i)
            if (local.x() < area.left() + metrics.horizontalAdvance(all.left(i + 1)))
                return i;
        return -1;
    }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    QString panelText() const { return m_widget ? m_widget->panelText(m_panel) : QString(); }

    int m_panel;
};

// The bar with its three panels as children.
class StatusBarInterface : public QAccessibleWidget
{
public:
    explicit StatusBarInterface(TStatusBar *bar)
        : QAccessibleWidget(bar, QAccessible::StatusBar, QStringLiteral("Status bar"))
    {
        for (int i = 0; i < TStatusBar::PanelCount; ++i)
            m_panels[i] = QAccessible::registerAccessibleInterface(new PanelAccessible(bar, i));
    }
    ~StatusBarInterface() override
    {
        for (const QAccessible::Id id : m_panels)
            QAccessible::deleteAccessibleInterface(id);
    }

    // The panels, then the stop control while it shows.
    int childCount() const override { return TStatusBar::PanelCount + (stopShown() ? 1 : 0); }
    QAccessibleInterface *child(int index) const override
    {
        if (index >= 0 && index < TStatusBar::PanelCount)
            return QAccessible::accessibleInterface(m_panels[index]);
        if (index == TStatusBar::PanelCount && stopShown())
            return QAccessible::queryAccessibleInterface(bar()->stopControl());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < TStatusBar::PanelCount; ++i)
            if (QAccessible::accessibleInterface(m_panels[i]) == child)
                return i;
        // The stop control is matched by the widget it stands for.
        if (child && stopShown() && child->object() == bar()->stopControl())
            return TStatusBar::PanelCount;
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
    TStatusBar *bar() const { return static_cast<TStatusBar *>(widget()); }
    // isHidden is used rather than isVisible, so the control counts as a child while shown, even
    // when the bar itself is not visible.
    bool stopShown() const { return !bar()->stopControl()->isHidden(); }

    QAccessible::Id m_panels[TStatusBar::PanelCount] = {};
};

} // namespace

void StatusBarAccessible::install()
{
    // TStatusBar widgets then answer with StatusBarInterface.
    installAccessibleFactory<TStatusBar, StatusBarInterface>();
}

void StatusBarAccessible::announce(TStatusBar *bar, int panel, const QString &before,
                                   const QString &text, bool detailsChanged)
{
    QAccessibleInterface *barInterface = QAccessible::queryAccessibleInterface(bar);
    QAccessibleInterface *panelInterface = barInterface ? barInterface->child(panel) : nullptr;
    // With no bar interface or no such panel, nothing is announced.
    if (!panelInterface)
        return;
    // Name and text change events go out only when the words differ; the text update replaces the
    // old text with the new from offset 0.
    if (before != text) {
        QAccessibleEvent named(panelInterface, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
        QAccessibleTextUpdateEvent updated(panelInterface, 0, before, text);
        QAccessible::updateAccessibility(&updated);
    }
    // The description is the panel's details, so a change there is announced on its own, even when
    // the words stayed the same.
    if (detailsChanged) {
        QAccessibleEvent described(panelInterface, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
    }
}
