#include "AppTitle.h"
#include "CloseOnSignal.h"
#include "Dialogs.h"
#include "Guard.h"
#include "platform/FileSystem.h"
#include "uMain.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// Handlers guard themselves; this catches whatever one of them let through, so that no error
// ends the program.
class TamberlinkApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        bool result = false;
        Guard::guarded([&] { result = QApplication::notify(receiver, event); });
        return result;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    FileSystem::raiseOpenFileLimit();
    TamberlinkApplication app(argc, argv);
    const QString title = AppTitle::fromProgramFile(
            QFileInfo(QCoreApplication::applicationFilePath()).fileName());

    WidgetDialogs dialogs;
    TForm1::Environment environment;
    environment.programDir = QCoreApplication::applicationDirPath();
    environment.dialogs = &dialogs;

    // Errors while the window is being made show before it does.
    Guard::install(&dialogs, nullptr, title);
    int result = 0;
    {
        TForm1 form(environment);
        Guard::install(&dialogs, &form, title);
        const CloseOnSignal closeOnSignal(&form);
        form.show();
        result = QApplication::exec();
        Guard::install(&dialogs, nullptr, title);
    }
    Guard::uninstall(&dialogs);
    return result;
}
