/*
 * Pure text rules: the title from the program file's name, and the error box's closing full stop.
 */
#include "ops/AppTitle.h"

QString AppTitle::fromProgramFile(const QString &fileName)
{
    QString name = fileName;
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString AppTitle::errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}
