// Runs one measured operation of the real main window, headless, and prints its figures as
// "key value" lines for bench/run_bench.py:
//   tamberlink_bench intake <folder>               drop the folder with its content into a fresh
//                                                  program folder
//   tamberlink_bench dropevent <folder>            the same drop as the user has it: the
//                                                  window's drop event with the folder's
//                                                  text/uri-list, up to the list file written
//   tamberlink_bench startup <program-dir>         create and show the window over that
//                                                  folder's list file
//   tamberlink_bench click <program-dir> <folder>  after start-up, click the tree's root and
//                                                  the node of <folder>
//   tamberlink_bench dragout <program-dir>         after start-up and a click on the tree's
//                                                  root, drag every row out, up to the moment
//                                                  the drag loop would start
//   tamberlink_bench export <program-dir> <file>   after start-up, export every row to <file>
//                                                  (the export's work, without its dialog)
//   tamberlink_bench rename <program-dir> <list>   after start-up, Rename with the open dialog
//                                                  answering <list>; only RenameClick is timed
//   tamberlink_bench rename-on-go <program-dir> <list>  the same, but after start-up print
//                                                  "ready" and wait for a line on stdin (or its
//                                                  end) before the Rename, for
//                                                  bench/kill_during_move.py
//   tamberlink_bench save <program-dir> <paths>    fill the list table with the paths of a text
//                                                  file (one per line, Attributes 32), print
//                                                  "ready", wait for a line on stdin (or its
//                                                  end) and save the table as the folder's
//                                                  list file, the code of every drop's save
//   tamberlink_bench load <program-dir>            read the folder's list file with the
//                                                  program's loader and print its row count and
//                                                  the SHA-256 of its rows, each row as
//                                                  "<FileName>\t<Attributes>\n", and whether
//                                                  it was read whole ("whole yes" or "no")
#include "collect/DropHandle.h"
#include "collect/FolderTree.h"
#include "collect/FolderTreeModel.h"
#include "grid/GridDataController.h"
#include "list/AnsiText.h"
#include "list/ListRow.h"
#include "list/TdxMemData.h"
#include "ops/ExportList.h"
#include "platform/AppError.h"
#include "window/Dialogs.h"
#include "window/TStatusBar.h"
#include "window/uMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <utility>

namespace {

QElapsedTimer sinceStart;

// Answers nothing, except an open dialog where a file to open was set, and reports errors on
// stderr: a benchmark never waits for a person.
class QuietDialogs : public Dialogs
{
public:
    QuietDialogs()
        : Dialogs(QStringLiteral("Tamberlink"))
    { }

    QString openAnswer;

    bool confirm(QWidget *, const QString &, const QString &) override { return false; }
    bool confirmError(QWidget *, const QString &, const QString &) override { return false; }
    void showError(QWidget *, const QString &, const QString &text, const QString &) override
    {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    void showErrorWithoutWaiting(QWidget *parent, const QString &caption,
                                 const QString &text) override
    {
        showError(parent, caption, text, QString());
    }
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &,
                            const QString &) override
    {
        return {};
    }
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return openAnswer;
    }
    bool editFilter(QWidget *, FilterCriteria &) override { return false; }
};

QuietDialogs dialogs;

TForm1::Environment environmentFor(const QString &programDir)
{
    TForm1::Environment environment;
    environment.programDir = programDir;
    environment.dialogs = &dialogs;
    return environment;
}

// A figure of /proc/self/status in KiB: VmHWM, the peak resident memory of the process so
// far, or VmRSS, the resident memory now.
long statusKb(const char *key = "VmHWM:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').constFirst().toLong();
    return -1;
}

long peakKb()
{
    return statusKb();
}

// CPU time of the calling thread so far, in nanoseconds.
qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// CPU time of the process so far (every thread, user and system), in nanoseconds: unlike the
// wall clock, it does not count the time other processes of a busy machine take.
qint64 cpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void print(const char *key, qint64 value)
{
    std::printf("%s %lld\n", key, static_cast<long long>(value));
}

void showAndSettle(TForm1 &form)
{
    form.show();
    QCoreApplication::processEvents();
}

// A drop into a fresh program folder with "Add SubDirectories Content On Drop" on: drop runs it,
// and its time and CPU time are printed as <name>_ns and <name>_cpu_ns.
int measureDrop(const QByteArray &name, const std::function<void(TForm1 &)> &drop)
{
    QTemporaryDir programDir;
    TForm1 form(environmentFor(programDir.path()));
    showAndSettle(form);
    form.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
    print("peak_before_kb", peakKb());
    QElapsedTimer timer;
    timer.start();
    const qint64 cpuBefore = cpuNs();
    const qint64 windowCpuBefore = threadCpuNs();
    drop(form);
    print(QByteArray(name + "_ns").constData(), timer.nsecsElapsed());
    print(QByteArray(name + "_cpu_ns").constData(), cpuNs() - cpuBefore);
    print(QByteArray(name + "_window_cpu_ns").constData(), threadCpuNs() - windowCpuBefore);
    print("entries", form.table()->recordCount());
    print("peak_kb", peakKb());
    print("rss_kb", statusKb("VmRSS:"));
    return 0;
}

// The walk alone.
int intake(const QString &folder)
{
    return measureDrop("intake", [&folder](TForm1 &form) {
        DropHandle handle({folder});
        form.WMDropFiles(handle);
    });
}

// The drop as the user has it: the window's drop event, up to the list file written.
int dropEvent(const QString &folder)
{
    return measureDrop("dropevent", [&folder](TForm1 &form) {
        bool saved = false;
        QObject::connect(&form, &TForm1::listFileSaved, [&saved] { saved = true; });
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(folder)});
        const QPointF at(form.width() / 2.0, form.height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &drop);
        while (!saved)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
}

int startup(const QString &programDir)
{
    TForm1 form(environmentFor(programDir));
    showAndSettle(form);
    print("startup_ns", sinceStart.nsecsElapsed());
    print("startup_cpu_ns", cpuNs());
    print("rows", form.table()->recordCount());
    print("peak_kb", peakKb());
    return 0;
}

// Median of a few timed clicks.
template<typename F>
qint64 timeClicks(F click)
{
    std::vector<qint64> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        click();
        times.push_back(timer.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int click(const QString &programDir, const QString &folder)
{
    TForm1 form(environmentFor(programDir));
    showAndSettle(form);
    auto *view = form.findChild<QTreeView *>(QStringLiteral("cxTreeView1"));
    auto *model = static_cast<FolderTreeModel *>(view->model());
    FolderTree *tree = form.folderTree();

    view->selectionModel()->clear();
    print("click_root_ns", timeClicks([&] { form.cxTreeView1Click(); }));
    print("root_in_view", form.gridController()->rowCount());

    // The node of the folder: its pieces below the root, "/" first.
    const FolderNode *node = tree->root();
    QStringList pieces = QDir::cleanPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    pieces.prepend(QStringLiteral("/"));
    for (const QString &piece : pieces) {
        node = node ? tree->FindChildAtLevel(node, piece, node->level()) : nullptr;
    }
    if (!node) {
        std::fprintf(stderr, "no node for %s\n", qPrintable(folder));
        return 1;
    }
    view->selectionModel()->setCurrentIndex(model->indexFromNode(node),
                                            QItemSelectionModel::ClearAndSelect);
    print("click_folder_ns", timeClicks([&] { form.cxTreeView1Click(); }));
    print("folder_in_view", form.gridController()->rowCount());
    print("folder_selected", form.gridController()->selectedCount());
    return 0;
}

// The window with the drag loop left out: the drag ends where it would begin.
class DragTimingForm : public TForm1
{
public:
    using TForm1::TForm1;
    QElapsedTimer timer;
    qint64 untilDrag = -1;
    int urls = 0;

protected:
    Qt::DropAction execDrag(std::unique_ptr<QMimeData> data) override
    {
        untilDrag = timer.nsecsElapsed();
        urls = int(data->urls().size());
        return Qt::CopyAction;
    }
};

int dragout(const QString &programDir)
{
    DragTimingForm form(environmentFor(programDir));
    showAndSettle(form);
    form.cxTreeView1Click();
    form.cxGrid1DBTableView1MouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    form.timer.start();
    form.cxGrid1DBTableView1MouseMove(Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    print("dragout_ns", form.untilDrag);
    print("dragout_selected", form.gridController()->selectedCount());
    print("dragout_urls", form.urls);
    return form.untilDrag < 0 ? 1 : 0;
}

int exportRows(const QString &programDir, const QString &file)
{
    TForm1 form(environmentFor(programDir));
    showAndSettle(form);
    QElapsedTimer timer;
    timer.start();
    ExportList::writeFile(file, *form.table());
    print("export_ns", timer.nsecsElapsed());
    print("export_rows", form.table()->recordCount());
    return 0;
}

// The counts of "Renamed: n - Errors: m" in the status bar's first panel; -1 each where the
// panel says something else.
std::pair<int, int> renameCounts(const QString &panel)
{
    static const QRegularExpression counts(QStringLiteral("^Renamed: (\\d+) - Errors: (\\d+)$"));
    const QRegularExpressionMatch match = counts.match(panel);
    if (!match.hasMatch())
        return {-1, -1};
    return {match.captured(1).toInt(), match.captured(2).toInt()};
}

int renameFiles(const QString &programDir, const QString &list, bool onGo = false)
{
    TForm1 form(environmentFor(programDir));
    showAndSettle(form);
    if (onGo) {
        std::printf("ready\n");
        std::fflush(stdout);
        char go[16];
        if (!std::fgets(go, sizeof go, stdin) && std::ferror(stdin))
            return 1;
    }
    dialogs.openAnswer = list;
    QElapsedTimer timer;
    timer.start();
    form.RenameClick();
    print("rename_ns", timer.nsecsElapsed());
    std::fflush(stdout);
    dialogs.openAnswer.clear();
    const QString panel = form.statusBar()->panelText(0);
    const auto [renamed, errors] = renameCounts(panel);
    if (renamed < 0) {
        std::fprintf(stderr, "status bar: %s\n", qPrintable(panel));
        return 1;
    }
    print("rows", form.table()->recordCount());
    print("renamed", renamed);
    print("rename_errors", errors);
    return errors > 0 ? 1 : 0;
}

QString listFileIn(const QString &programDir)
{
    return QDir(programDir).filePath(QStringLiteral("Tamberlink.dat"));
}

int saveList(const QString &programDir, const QString &pathsFile)
{
    QFile paths(pathsFile);
    if (!paths.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(pathsFile));
        return 1;
    }
    TdxMemData table;
    table.beginLoad();
    for (const QByteArray &line : paths.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        ListRow *row = table.appendLoaded();
        table.setStoredName(row, AnsiText::toStored(QString::fromUtf8(line)));
        row->attributes = 32;
        row->hasAttributes = true;
    }
    table.endLoad();
    print("rows", table.recordCount());
    std::printf("ready\n");
    std::fflush(stdout);
    char go[16];
    if (!std::fgets(go, sizeof go, stdin) && std::ferror(stdin))
        return 1;
    QElapsedTimer timer;
    timer.start();
    try {
        table.SaveToBinaryFile(listFileIn(programDir));
    } catch (const AppError &error) {
        std::fprintf(stderr, "error: %s\n", qPrintable(error.message()));
        return 1;
    }
    print("save_ns", timer.nsecsElapsed());
    std::fflush(stdout);
    return 0;
}

int loadList(const QString &programDir)
{
    TdxMemData table;
    ListFileFormat::ReadEnd end;
    try {
        end = table.LoadFromBinaryFile(listFileIn(programDir));
    } catch (const AppError &error) {
        std::fprintf(stderr, "error: %s\n", qPrintable(error.message()));
        return 1;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    table.rows().forEach([&hash](const ListRow *row) {
        if (row->hasFileName)
            hash.addData(row->fileName);
        hash.addData("\t");
        if (row->hasAttributes)
            hash.addData(QByteArray::number(row->attributes));
        hash.addData("\n");
    });
    print("rows", table.recordCount());
    std::printf("sha256 %s\n", hash.result().toHex().constData());
    // Whether the program would say the list was not read whole.
    std::printf("whole %s\n", end == ListFileFormat::ReadEnd::Whole ? "yes" : "no");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    sinceStart.start();
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("intake"))
        return intake(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("dropevent"))
        return dropEvent(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("startup"))
        return startup(args[2]);
    if (args.size() == 4 && args[1] == QLatin1String("click"))
        return click(args[2], args[3]);
    if (args.size() == 3 && args[1] == QLatin1String("dragout"))
        return dragout(args[2]);
    if (args.size() == 4 && args[1] == QLatin1String("export"))
        return exportRows(args[2], args[3]);
    if (args.size() == 4 && args[1] == QLatin1String("rename"))
        return renameFiles(args[2], args[3]);
    if (args.size() == 4 && args[1] == QLatin1String("rename-on-go"))
        return renameFiles(args[2], args[3], true);
    if (args.size() == 4 && args[1] == QLatin1String("save"))
        return saveList(args[2], args[3]);
    if (args.size() == 3 && args[1] == QLatin1String("load"))
        return loadList(args[2]);
    std::fprintf(stderr,
                 "usage: tamberlink_bench intake <folder> | dropevent <folder> | startup "
                 "<program-dir> | click "
                 "<program-dir> <folder> | dragout <program-dir> | export <program-dir> <file> | "
                 "rename <program-dir> <rename-list> | rename-on-go <program-dir> <rename-list> | "
                 "save <program-dir> <paths-file> | load "
                 "<program-dir>\n");
    return 2;
}
