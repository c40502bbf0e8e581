// Makes every widget of one class answer screen readers through an interface of the program's
// own. The factory is installed once, by the first widget that asks.
#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>

template<typename Widget, typename Interface>
void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(
                [](const QString &className, QObject *object) -> QAccessibleInterface * {
                    if (className == QLatin1String(Widget::staticMetaObject.className()) && object
                        && object->isWidgetType())
                        return new Interface(static_cast<Widget *>(object));
                    return nullptr;
                });
        return true;
    }();
    Q_UNUSED(installed);
}
