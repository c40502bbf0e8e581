#include "ops/AppTitle.h"
#include "ops/CommandLine.h"
#include "platform/Descriptors.h"
#include "platform/FileSystem.h"
#include "window/CloseOnSignal.h"
#include "window/Dialogs.h"
#include "window/SingleInstance.h"
#include "window/uMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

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

QList<QByteArray> argumentsOf(int argc, char *argv[])
{
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    return arguments;
}

QString programNameOf(const char *argv0)
{
    return AppTitle::fromProgramFile(QFileInfo(QFile::decodeName(argv0)).fileName());
}

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The caller's current folder as bytes; empty where it cannot be read (removed meanwhile).
QByteArray currentFolder()
{
    QByteArray folder(4096, Qt::Uninitialized);
    while (!::getcwd(folder.data(), size_t(folder.size()))) {
        if (errno != ERANGE)
            return QByteArray();
        folder.resize(folder.size() * 2);
    }
    folder.truncate(qsizetype(std::strlen(folder.constData())));
    return folder;
}

// All of standard input; what came before a failed read.
QByteArray standardInput()
{
    QByteArray input;
    char buffer[64 * 1024];
    ssize_t got;
    while ((got = Descriptors::readSome(STDIN_FILENO, buffer, sizeof buffer)) > 0)
        input.append(buffer, got);
    return input;
}

} // namespace

int main(int argc, char *argv[])
{
    // --help and --version need no display.
    const QString programName = programNameOf(argc > 0 ? argv[0] : "Tamberlink");
    switch (CommandLine::earlyAction(argumentsOf(argc, argv))) {
    case CommandLine::Request::Action::Help:
        print(stdout, CommandLine::helpText(programName));
        return 0;
    case CommandLine::Request::Action::Version:
        print(stdout, CommandLine::versionText(programName));
        return 0;
    default:
        break;
    }

    FileSystem::raiseOpenFileLimit();
    TamberlinkApplication app(argc, argv);
    // What Qt's own options (-platform, ...) leave of the command line.
    const CommandLine::Request request =
            CommandLine::parse(argumentsOf(argc, argv), currentFolder(), standardInput);
    if (request.action == CommandLine::Request::Action::Error) {
        print(stderr,
              QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                      .arg(programName, request.error));
        return 2;
    }
    for (const QString &ignored : request.ignored)
        print(stderr,
              QStringLiteral("%1: not a local file, left out: %2\n").arg(programName, ignored));

    // A program of this folder that runs already takes the paths, and this start ends.
    SingleInstance instance(QCoreApplication::applicationDirPath());
    SingleInstance::Handover handover;
    handover.paths = request.paths;
    handover.activationToken = qgetenv("XDG_ACTIVATION_TOKEN");
    switch (instance.claim(handover)) {
    case SingleInstance::Role::HandedOver:
        return 0;
    case SingleInstance::Role::Refused:
        print(stderr, QStringLiteral("%1: %2\n").arg(programName, instance.error()));
        return 1;
    case SingleInstance::Role::First:
    case SingleInstance::Role::Alone:
        break;
    }
    // Later starts may come while the window is being made (a box at start waits for the
    // user): they are taken in once it is there.
    TForm1 *window = nullptr;
    QList<SingleInstance::Handover> waiting;
    QObject::connect(&instance, &SingleInstance::handedOver,
                     [&window, &waiting](const SingleInstance::Handover &later) {
                         if (!window) {
                             waiting.append(later);
                             return;
                         }
                         window->comeToFront(later.activationToken);
                         window->takeInPaths(later.paths);
                     });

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
    form.takeInPaths(request.paths);
    window = &form;
    for (const SingleInstance::Handover &later : std::as_const(waiting))
        form.takeInPaths(later.paths);
    const int status = QApplication::exec();
    window = nullptr;
    return status;
}
