#include "AppTitle.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "uMain.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString title = AppTitle::fromProgramFile(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QApplication::setApplicationDisplayName(QString());

    WidgetDialogs dialogs;
    TForm1::Environment environment;
    environment.programDir = QCoreApplication::applicationDirPath();
    environment.applicationTitle = title;
    environment.dialogs = &dialogs;

    Guard::install(&dialogs, nullptr, title);
    int result = 0;
    {
        TForm1 form(environment);
        Guard::install(&dialogs, &form, title);
        form.show();
        result = QApplication::exec();
    }
    Guard::uninstall(&dialogs);
    return result;
}
