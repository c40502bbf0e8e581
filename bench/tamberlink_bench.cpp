// Runs one measured operation of the real main window, headless, and prints its figures as
// "key value" lines for scripts/bench:
//   tamberlink_bench intake <folder>       drop the folder with its content, in a fresh program folder
//   tamberlink_bench startup <program-dir> create the window over that folder's list file
#include "collect/DropHandle.h"
#include "list/TdxMemData.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "uMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Answers nothing and records errors on stderr: a benchmark never waits for a person.
class QuietDialogs : public Dialogs
{
public:
    bool confirm(QWidget *, const QString &, const QString &) override { return false; }
    void showError(QWidget *, const QString &, const QString &text) override
    {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool editFilter(QWidget *, FilterCriteria &) override { return false; }
};

TForm1::Environment environmentFor(const QString &programDir, Dialogs *dialogs)
{
    TForm1::Environment environment;
    environment.programDir = programDir;
    environment.applicationTitle = QStringLiteral("Tamberlink");
    environment.dialogs = dialogs;
    return environment;
}

int intake(const QString &folder)
{
    QuietDialogs dialogs;
    Guard::install(&dialogs, nullptr, QStringLiteral("Tamberlink"));
    QTemporaryDir programDir;
    TForm1 form(environmentFor(programDir.path(), &dialogs));
    form.show();
    QCoreApplication::processEvents();
    form.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
    DropHandle handle({folder});
    QElapsedTimer timer;
    timer.start();
    form.WMDropFiles(handle);
    const qint64 ns = timer.nsecsElapsed();
    std::printf("entries %d\nintake_ns %lld\n", form.table()->recordCount(), static_cast<long long>(ns));
    return 0;
}

int startup(const QString &programDir)
{
    QuietDialogs dialogs;
    Guard::install(&dialogs, nullptr, QStringLiteral("Tamberlink"));
    QElapsedTimer timer;
    timer.start();
    TForm1 form(environmentFor(programDir, &dialogs));
    form.show();
    QCoreApplication::processEvents();
    const qint64 ns = timer.nsecsElapsed();
    std::printf("rows %d\nstartup_ns %lld\n", form.table()->recordCount(), static_cast<long long>(ns));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("intake"))
        return intake(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("startup"))
        return startup(args[2]);
    std::fprintf(stderr, "usage: tamberlink_bench intake <folder> | startup <program-dir>\n");
    return 2;
}
