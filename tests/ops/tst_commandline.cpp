// The command line: which paths a start takes in, from arguments and standard input, and the
// options that end the program before any window.
#include "ops/CommandLine.h"
#include "platform/PathText.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Action = CommandLine::Request::Action;

// parse takes this as the current folder. "IMG_1.jpg" becomes Here + "/IMG_1.jpg", and "../Musik"
// drops Here's last folder before adding "Musik".
const QByteArray Here = "/home/anna/Bilder";

// The bytes of a literal, NUL bytes included.
template<qsizetype N>
QByteArray raw(const char (&bytes)[N])
{
    // N counts the NUL that ends the literal, so N - 1 keeps every other byte, embedded NULs
    // included. For example, raw("/a\0/b\n") holds 6 bytes.
    return QByteArray(bytes, N - 1);
}

// parse takes arguments as bytes, the way the process receives them, while the rows are written as
// path texts. toBytes turns each text back into its bytes.
QList<QByteArray> bytesOf(const QStringList &arguments)
{
    QList<QByteArray> bytes;
    for (const QString &argument : arguments)
        bytes.append(PathText::toBytes(argument));
    return bytes;
}

} // namespace

// Registering Action lets QTest::addColumn<Action> and QFETCH carry it.
Q_DECLARE_METATYPE(CommandLine::Request::Action)

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paths_data();
    void paths();
    void standardInputReadOnce();
    void earlyActions_data();
    void earlyActions();
    void texts();
};

void TestCommandLine::paths_data()
{
    // Arguments (path texts: a byte that is not UTF-8 as U+DC00 + byte), standard input, and
    // what is taken in.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("paths");
    // none stands for rows whose callback is never expected to run.
    const QByteArray none;
    // The byte E9 alone is not UTF-8, so this text carries the escaped form that fromBytes gives.
    const QString cafe = PathText::fromBytes("caf\xE9.txt");

    QTest::newRow("no arguments") << QStringList() << none << Action::Start << QStringList();
    QTest::newRow("absolute paths in their order")
            << QStringList {u"/b"_s, u"/a/x.jpg"_s} << none << Action::Start
            << QStringList {u"/b"_s, u"/a/x.jpg"_s};
    // The expected paths drop the trailing "/", fold "./" and "//", and resolve ".." against the
    // folder before it.
    QTest::newRow("relative, from the current folder")
            << QStringList {u"IMG_1.jpg"_s, u"Urlaub/"_s, u"./a//b"_s, u"../Musik"_s} << none
            << Action::Start
            << QStringList {u"/home/anna/Bilder/IMG_1.jpg"_s, u"/home/anna/Bilder/Urlaub"_s,
                            u"/home/anna/Bilder/a/b"_s, u"/home/anna/Musik"_s};
    // Paths are not checked against the file system.
    QTest::newRow("a path that does not exist stays")
            << QStringList {u"/no/such/file"_s} << none << Action::Start
            << QStringList {u"/no/such/file"_s};
    // Percent escapes decode as UTF-8, a "localhost" host counts as no host, and the scheme's case
    // does not matter.
    QTest::newRow("file URLs, as file managers pass them")
            << QStringList {u"file:///home/anna/Gr%C3%BC%C3%9Fe%20aus%20Rom.jpg"_s,
                            u"file://localhost/tmp/a"_s, u"FILE:///tmp/b"_s}
            << none << Action::Start
            << QStringList {u"/home/anna/Grüße aus Rom.jpg"_s, u"/tmp/a"_s, u"/tmp/b"_s};
    // A URL naming another host has no local path, so it is dropped while the arguments after it
    // are still taken.
    QTest::newRow("a URL of another host is left out")
            << QStringList {u"file://server/share/a"_s, u"/tmp/c"_s} << none << Action::Start
            << QStringList {u"/tmp/c"_s};
    // %E9 decodes to a lone byte, and its expected text is the one fromBytes gives for the same
    // bytes.
    QTest::newRow("a URL's bytes that are not UTF-8")
            << QStringList {u"file:///tmp/caf%E9.txt"_s} << none << Action::Start
            << QStringList {u"/tmp/"_s + cafe};
    QTest::newRow("an argument's bytes that are not UTF-8")
            << QStringList {cafe, u"/x/"_s + cafe} << none << Action::Start
            << QStringList {u"/home/anna/Bilder/"_s + cafe, u"/x/"_s + cafe};
    // After "--", even "-", "--help" and "--null" are relative paths. Because "--" is present,
    // paths() expects no read of standard input.
    QTest::newRow("-- ends the options")
            << QStringList {u"--"_s, u"-rf"_s, u"--help"_s, u"-"_s, u"--null"_s} << none
            << Action::Start
            << QStringList {u"/home/anna/Bilder/-rf"_s, u"/home/anna/Bilder/--help"_s,
                            u"/home/anna/Bilder/-"_s, u"/home/anna/Bilder/--null"_s};
    QTest::newRow("an unknown option")
            << QStringList {u"/a"_s, u"-r"_s} << none << Action::Error << QStringList();
    // The lines replace the "-" where it stands. The empty line is skipped, a CR stays part of its
    // name since only LF splits, and the last line counts without an LF.
    QTest::newRow("- reads lines of standard input, in place")
            << QStringList {u"/first"_s, u"-"_s, u"/last"_s}
            << QByteArray("/in/one\nrelative two\n\n/in/with\rreturn\n/in/no end") << Action::Start
            << QStringList {
                       u"/first"_s,           u"/in/one"_s,    u"/home/anna/Bilder/relative two"_s,
                       u"/in/with\rreturn"_s, u"/in/no end"_s, u"/last"_s};
    // With --null, NUL splits names, so an LF belongs to a name. The empty name between two NULs
    // is skipped, and "./rel" is resolved against Here.
    QTest::newRow("--null: names with line breaks, as find -print0 writes them")
            << QStringList {u"--null"_s, u"-"_s}
            << raw("/in/line\nbreak\0/in/caf\xE9.txt\0\0./rel\0") << Action::Start
            << QStringList {u"/in/line\nbreak"_s, u"/in/"_s + cafe, u"/home/anna/Bilder/rel"_s};
    // --null takes effect although it follows the "-", so the input is split on NUL and "\n" stays
    // in "/b\n".
    QTest::newRow("--null after the -") << QStringList {u"-"_s, u"--null"_s} << raw("/a\0/b\n")
                                        << Action::Start << QStringList {u"/a"_s, u"/b\n"_s};
    // Only the line holding the NUL is dropped; the lines around it stay.
    QTest::newRow("a line holding a NUL names no file")
            << QStringList {u"-"_s} << raw("/a\n/b\0c\n/d\n") << Action::Start
            << QStringList {u"/a"_s, u"/d"_s};
    QTest::newRow("empty input") << QStringList {u"-"_s} << QByteArray() << Action::Start
                                 << QStringList();
    // An empty argument is skipped instead of naming the current folder.
    QTest::newRow("an empty argument names nothing")
            << QStringList {u""_s, u"/a"_s} << none << Action::Start << QStringList {u"/a"_s};
}

void TestCommandLine::paths()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(Action, action);
    QFETCH(QStringList, paths);

    // reads counts the calls to the callback that stands for standard input.
    int reads = 0;
    const CommandLine::Request request =
            CommandLine::parse(bytesOf(arguments), Here, [&reads, &input] {
                ++reads;
                return input;
            });
    QCOMPARE(request.action, action);
    QCOMPARE(request.paths, paths);
    // One read is expected when some argument is "-" and none is "--", otherwise none. In the "--"
    // row the "-" is a path.
    QCOMPARE(reads, arguments.contains(u"-"_s) && !arguments.contains(u"--"_s) ? 1 : 0);
    // Only the error row gets here; the message quotes the option as given.
    if (action == Action::Error)
        QCOMPARE(request.error, u"unknown option '-r'"_s);
}

void TestCommandLine::standardInputReadOnce()
{
    int reads = 0;
    // The first call returns "/once\n" and any later call "/again\n", so a second read would show
    // up in the paths.
    const CommandLine::Request request = CommandLine::parse({"-", "/between", "-"}, Here, [&reads] {
        return QByteArray(reads++ ? "/again\n" : "/once\n");
    });
    QCOMPARE(reads, 1);
    // The second "-" adds nothing, neither "/once" again nor "/again".
    QCOMPARE(request.paths, (QStringList {u"/once"_s, u"/between"_s}));
}

void TestCommandLine::earlyActions_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<Action>("action");
    // Help and Version are found anywhere before "--". They win over a path ahead of them and over
    // an unknown option after them, as "-x" shows.
    QTest::newRow("none") << QList<QByteArray>() << Action::Start;
    QTest::newRow("--help") << QList<QByteArray> {"/a", "--help"} << Action::Help;
    QTest::newRow("-h") << QList<QByteArray> {"-h"} << Action::Help;
    QTest::newRow("--version") << QList<QByteArray> {"--version", "-x"} << Action::Version;
    QTest::newRow("after --") << QList<QByteArray> {"--", "--help"} << Action::Start;
}

void TestCommandLine::earlyActions()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(Action, action);
    QCOMPARE(CommandLine::earlyAction(arguments), action);
    // Without reading standard input.
    const CommandLine::Request request = CommandLine::parse(arguments, Here, [] {
        QTest::qFail("standard input read", __FILE__, __LINE__);
        return QByteArray();
    });
    // For Start, only earlyAction is compared. For Help and Version, parse must give the same
    // action.
    if (action != Action::Start)
        QCOMPARE(request.action, action);
}

void TestCommandLine::texts()
{
    // The program name passed in appears in the usage line and in the example.
    const QString help = CommandLine::helpText(u"Tamberlink"_s);
    QVERIFY(help.startsWith(u"Usage: Tamberlink [--null] [--] [PATH | URL | -]...\n"_s));
    QVERIFY(help.contains(u"find ~/Photos -name '*.jpg' -print0 | Tamberlink --null -"_s));
    QVERIFY(CommandLine::versionText(u"Tamberlink"_s).startsWith(u"Tamberlink v"_s));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
