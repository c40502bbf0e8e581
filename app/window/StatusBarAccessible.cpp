#include "window/StatusBarAccessible.h"

#include "grid/AccessibleFactory.h"
#include "grid/AccessiblePart.h"
#include "window/TStatusBar.h"

#include <QAbstractButton>
#include <QAccessibleWidget>

namespace {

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
            return m_widget->panelText(m_panel);
        case QAccessible::Description: {
            // The details where the panel has them (the lines a rename failed on), as the
            // tooltip shows them; otherwise the text again.
            const QString details = m_widget->panelDetails(m_panel);
            return details.isEmpty() ? m_widget->panelText(m_panel) : details;
        }
        default:
            return QString();
        }
    }
    QRect rect() const override
    {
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
    bool stopShown() const { return !bar()->stopControl()->isHidden(); }

    QAccessible::Id m_panels[TStatusBar::PanelCount] = {};
};

} // namespace

void StatusBarAccessible::install()
{
    installAccessibleFactory<TStatusBar, StatusBarInterface>();
}
