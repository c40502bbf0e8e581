// One running program per program folder, with the real program in processes of its own: a
// later start hands its paths to the window that runs and ends; starts at the same moment give
// one window; a crashed program's socket does not stop the next start.
#include "list/TdxMemData.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A program folder of its own (the program linked or copied into it) and a runtime folder of
// its own, so that the test meets no other running copy.
class ProgramFolder
{
public:
    ProgramFolder()
    {
        m_program = m_dir.filePath(u"Tamberlink"_s);
        const QByteArray built = QFile::encodeName(QStringLiteral(TAMBERLINK_PROGRAM));
        if (::link(built.constData(), QFile::encodeName(m_program).constData()) != 0)
            QFile::copy(QStringLiteral(TAMBERLINK_PROGRAM), m_program);
        QDir(m_runtime.path()).mkdir(u"run"_s);
        ::chmod(QFile::encodeName(runtimeFolder()).constData(), 0700);
    }

    QString path() const { return m_dir.path(); }
    QString program() const { return m_program; }
    QString runtimeFolder() const { return m_runtime.filePath(u"run"_s); }
    QString listFile() const { return m_dir.filePath(u"Tamberlink.dat"_s); }

    // A start of the program with the arguments, in the folder given as the current one.
    QProcess *start(const QStringList &arguments, const QString &workingFolder = QString(),
                    const QString &runtime = QString())
    {
        auto *process = new QProcess;
        m_processes.append(process);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.isEmpty() ? runtimeFolder() : runtime);
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(workingFolder.isEmpty() ? path() : workingFolder);
        process->start(m_program, arguments);
        return process;
    }

    // Whether a program listens for later starts (its socket is in the runtime folder).
    bool listening() const
    {
        const QStringList sockets = QDir(runtimeFolder()).entryList(QDir::System | QDir::Files);
        return std::any_of(sockets.begin(), sockets.end(),
                           [](const QString &name) { return !name.endsWith(u".lock"_s); });
    }

    // The FileNames of the list file once it holds count rows (the end of a drop writes it).
    QStringList listOnceItHolds(int count, int timeoutMs = 15000) const
    {
        QElapsedTimer timer;
        timer.start();
        QStringList names;
        while (timer.elapsed() < timeoutMs) {
            names.clear();
            if (QFileInfo::exists(listFile())) {
                TdxMemData table;
                try {
                    table.LoadFromBinaryFile(listFile());
                } catch (...) { }
                table.rows().forEach(
                        [&names](ListRow *row) { names.append(TdxMemData::fileNameText(row)); });
                if (names.size() >= count)
                    return names;
            }
            QTest::qWait(50);
        }
        return names;
    }

    ~ProgramFolder()
    {
        for (QProcess *process : std::as_const(m_processes)) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000))
                    process->kill();
                process->waitForFinished(5000);
            }
            delete process;
        }
    }

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
    QString m_program;
    QList<QProcess *> m_processes;
};

bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Ends a running program as the desktop would and returns its exit code.
int endProgram(QProcess *process)
{
    process->terminate();
    if (!process->waitForFinished(10000))
        return -1;
    return process->exitCode();
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void laterStartHandsItsPathsToTheRunningWindow();
    void standardInputIsReadByTheLaterStart();
    void firstStartTakesItsOwnPaths();
    void startsAtTheSameMomentGiveOneWindow();
    void crashedProgramDoesNotStopTheNextStart();
    void programFoldersAreIndependent();
    void missingRuntimeFolderStillStarts();
    void helpVersionAndErrorsWithoutAWindow_data();
    void helpVersionAndErrorsWithoutAWindow();
};

void TestSingleInstance::laterStartHandsItsPathsToTheRunningWindow()
{
    ProgramFolder folder;
    QTemporaryDir files;
    QVERIFY(QDir(files.path()).mkdir(u"Urlaub"_s));
    QFile(files.filePath(u"Urlaub/a.jpg"_s)).open(QIODevice::WriteOnly);
    QFile(files.filePath(u"b.txt"_s)).open(QIODevice::WriteOnly);

    QProcess *first = folder.start({});
    QVERIFY(waitUntil([&] { return folder.listening(); }));

    // Relative from the later start's current folder, a file URL, a path that does not exist.
    QProcess *later =
            folder.start({u"Urlaub"_s, QUrl::fromLocalFile(files.filePath(u"b.txt"_s)).toString(),
                          u"/no/such/file"_s},
                         files.path());
    QVERIFY(later->waitForFinished(15000));
    QCOMPARE(later->exitStatus(), QProcess::NormalExit);
    QCOMPARE(later->exitCode(), 0);
    QCOMPARE(later->readAllStandardError(), QByteArray());
    QCOMPARE(first->state(), QProcess::Running);

    // One drop of three paths, the folder without its content (the option is off): in the
    // table each new row goes above the one before, as with a drop.
    const QStringList rows = folder.listOnceItHolds(3);
    QCOMPARE(rows,
             (QStringList {u"/no/such/file"_s, files.filePath(u"b.txt"_s),
                           files.filePath(u"Urlaub"_s)}));
    QCOMPARE(endProgram(first), 0);
}

void TestSingleInstance::standardInputIsReadByTheLaterStart()
{
    ProgramFolder folder;
    QProcess *first = folder.start({});
    QVERIFY(waitUntil([&] { return folder.listening(); }));

    QProcess *later = folder.start({u"--null"_s, u"-"_s}, u"/tmp"_s);
    QVERIFY(later->waitForStarted());
    later->write(QByteArray("/in/line\nbreak\0relative\0/in/caf\xE9", 32));
    later->closeWriteChannel();
    QVERIFY(later->waitForFinished(15000));
    QCOMPARE(later->exitCode(), 0);

    const QStringList rows = folder.listOnceItHolds(3);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(2), u"/in/line\nbreak"_s);
    QCOMPARE(rows.at(1), u"/tmp/relative"_s);
    // The name's byte that is not UTF-8 is kept as the byte.
    TdxMemData table;
    table.LoadFromBinaryFile(folder.listFile());
    QCOMPARE(table.rowAt(0)->fileName.toByteArray(), QByteArray("/in/caf\xE9"));
    QCOMPARE(endProgram(first), 0);
}

void TestSingleInstance::firstStartTakesItsOwnPaths()
{
    ProgramFolder folder;
    QProcess *first = folder.start({u"--"_s, u"-x"_s, u"/a"_s});
    QCOMPARE(folder.listOnceItHolds(2), (QStringList {u"/a"_s, folder.path() + u"/-x"_s}));
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(endProgram(first), 0);
}

void TestSingleInstance::startsAtTheSameMomentGiveOneWindow()
{
    for (int round = 0; round < 3; ++round) {
        ProgramFolder folder;
        QList<QProcess *> starts;
        for (int i = 0; i < 3; ++i)
            starts.append(folder.start({u"/start/%1"_s.arg(i)}));
        // All but one end, having handed their path over; the one that runs has all three.
        QVERIFY(waitUntil([&] {
            return std::count_if(starts.begin(), starts.end(),
                                 [](QProcess *p) { return p->state() == QProcess::NotRunning; })
                    == 2;
        }));
        QStringList rows = folder.listOnceItHolds(3);
        rows.sort();
        QCOMPARE(rows, (QStringList {u"/start/0"_s, u"/start/1"_s, u"/start/2"_s}));
        for (QProcess *start : std::as_const(starts)) {
            if (start->state() == QProcess::NotRunning)
                QCOMPARE(start->exitCode(), 0);
            else
                QCOMPARE(endProgram(start), 0);
        }
    }
}

void TestSingleInstance::crashedProgramDoesNotStopTheNextStart()
{
    ProgramFolder folder;
    QProcess *crashed = folder.start({});
    QVERIFY(waitUntil([&] { return folder.listening(); }));
    ::kill(pid_t(crashed->processId()), SIGKILL);
    QVERIFY(crashed->waitForFinished(5000));
    QVERIFY(folder.listening()); // its socket is still there

    QProcess *next = folder.start({u"/after/crash"_s});
    QCOMPARE(folder.listOnceItHolds(1), QStringList {u"/after/crash"_s});
    QCOMPARE(next->state(), QProcess::Running);
    // And it is the one later starts reach.
    QProcess *later = folder.start({u"/later"_s});
    QVERIFY(later->waitForFinished(15000));
    QCOMPARE(later->exitCode(), 0);
    QCOMPARE(folder.listOnceItHolds(2), (QStringList {u"/later"_s, u"/after/crash"_s}));
    QCOMPARE(endProgram(next), 0);
}

void TestSingleInstance::programFoldersAreIndependent()
{
    ProgramFolder one;
    ProgramFolder two;
    // The same runtime folder: two programs, two sockets.
    QProcess *first = one.start({u"/one"_s});
    QProcess *second = two.start({u"/two"_s}, QString(), one.runtimeFolder());
    QCOMPARE(one.listOnceItHolds(1), QStringList {u"/one"_s});
    QCOMPARE(two.listOnceItHolds(1), QStringList {u"/two"_s});
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(second->state(), QProcess::Running);
    QCOMPARE(endProgram(first), 0);
    QCOMPARE(endProgram(second), 0);
}

void TestSingleInstance::missingRuntimeFolderStillStarts()
{
    ProgramFolder folder;
    QProcess *alone = folder.start({u"/alone"_s}, QString(), u"/no/such/runtime/folder"_s);
    QCOMPARE(folder.listOnceItHolds(1), QStringList {u"/alone"_s});
    QCOMPARE(alone->state(), QProcess::Running);
    QCOMPARE(endProgram(alone), 0);
}

void TestSingleInstance::helpVersionAndErrorsWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--help") << QStringList {u"--help"_s} << 0
                            << u"Usage: Tamberlink [--null] [--] [PATH | URL | -]..."_s
                            << QString();
    QTest::newRow("--version") << QStringList {u"/a"_s, u"--version"_s} << 0 << u"Tamberlink v"_s
                               << QString();
    QTest::newRow("unknown option")
            << QStringList {u"-q"_s} << 2 << QString()
            << u"Tamberlink: unknown option '-q'\nTry 'Tamberlink --help' for more information.\n"_s;
}

void TestSingleInstance::helpVersionAndErrorsWithoutAWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    ProgramFolder folder;
    // No display at all: --help and --version must not need one.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    if (status == 0)
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    else
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, folder.runtimeFolder());
    process.setProcessEnvironment(environment);
    process.start(folder.program(), arguments);
    QVERIFY(process.waitForFinished(15000));
    QCOMPARE(process.exitCode(), status);
    QVERIFY2(QString::fromLocal8Bit(process.readAllStandardOutput()).startsWith(out),
             qPrintable(out));
    QCOMPARE(QString::fromLocal8Bit(process.readAllStandardError()), err);
    QVERIFY(!folder.listening());
    QVERIFY(!QFileInfo::exists(folder.listFile()));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
