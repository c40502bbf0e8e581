// A part of a widget that screen readers see as an element of its own, without children: a
// panel of the status bar, a cell of the grid. Its parent is the widget's own interface; the
// part lives no longer than the widget.
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>
#include <QWidget>
#include <QWindow>

template<typename Widget>
class AccessiblePart : public QAccessibleInterface
{
public:
    explicit AccessiblePart(Widget *widget)
        : m_widget(widget)
    { }

    bool isValid() const override { return !m_widget.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_widget ? m_widget->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_widget.data());
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override { }

protected:
    QPointer<Widget> m_widget;
};
