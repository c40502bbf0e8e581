// The program's command line: paths to take in as one drop, from the arguments and from
// standard input.
//
//   Tamberlink [--null] [--] [PATH | URL | -]...
//
// A PATH is taken from the caller's current folder where it is relative; a "file:" URL (as
// file managers and launchers pass files) names its local file; "-" stands for the paths read
// from standard input, one per line, or ended by NUL bytes with --null. "--" ends the options,
// so that a path may begin with "-". --help and --version print and end. Without arguments
// the program starts as it always has.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace CommandLine {

struct Request
{
    enum class Action {
        Start, // start (or hand the paths to the copy that runs), with paths (maybe none)
        Help, // print helpText() and end
        Version, // print versionText() and end
        Error, // print error and the hint to --help, end with status 2
    };
    Action action = Action::Start;
    // The paths in the order given, as the program carries path texts (PathText), absolute.
    QStringList paths;
    QString error;
    // Arguments that named no local file (a URL of another host): told, and left out.
    QStringList ignored;
};

// Whether the arguments ask for --help or --version (before any "--"). Looked at before
// anything else is set up, so that both work without a display.
Request::Action earlyAction(const QList<QByteArray> &arguments);

// The request of the arguments (without the program's name), as bytes. currentFolder is the
// caller's current folder, for relative paths; readStandardInput gives all of standard input
// and is called at most once, where "-" is given.
Request parse(const QList<QByteArray> &arguments, const QByteArray &currentFolder,
              const std::function<QByteArray()> &readStandardInput);

// The path texts of standard input's bytes: lines (a "\r" before the "\n" is part of the name),
// or with nulSeparated the pieces between NUL bytes. Empty pieces are left out, and so are
// lines that hold a NUL byte (no path can).
QList<QByteArray> splitInput(const QByteArray &input, bool nulSeparated);

QString helpText(const QString &programName);
QString versionText(const QString &programName);

} // namespace CommandLine
