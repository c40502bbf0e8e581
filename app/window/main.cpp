#include "ops/AppTitle.h"
#include "platform/FileSystem.h"
#include "window/CloseOnSignal.h"
#include "window/Dialogs.h"
#include "window/uMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

// Handlers guard themselves; this catches whatever one of them let through, so that no error
// ends the program.
class TamberlinkApplication : public QApplication
{
public:
    using QApplication::QApplication;

    // Where such an error is shown; without dialogs it goes to standard error.
    void setDialogs(Dialogs *dialogs) { m_dialogs = dialogs; }

    bool notify(QObject *receiver, QEvent *event) override
    {
        bool result = false;
        const auto body = [&] { result = QApplication::notify(receiver, event); };
        if (m_dialogs)
            m_dialogs->guarded(body);
        else
            reportingErrors(body, [](const QString &message) {
                qWarning("%s", qPrintable(AppTitle::errorBoxText(message)));
            });
        return result;
    }

private:
    Dialogs *m_dialogs = nullptr;
};

} // namespace

int main(int argc, char *argv[])
{
    FileSystem::raiseOpenFileLimit();
    TamberlinkApplication app(argc, argv);
    WidgetDialogs dialogs(AppTitle::fromProgramFile(
            QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    app.setDialogs(&dialogs);
    const auto dialogsGone = qScopeGuard([&app] { app.setDialogs(nullptr); });

    TForm1::Environment environment;
    environment.programDir = QCoreApplication::applicationDirPath();
    environment.dialogs = &dialogs;
    TForm1 form(environment);
    const CloseOnSignal closeOnSignal(&form);
    form.show();
    return QApplication::exec();
}
