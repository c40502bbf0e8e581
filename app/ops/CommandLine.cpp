/*
 * Turns raw argument bytes into a Request in three passes. earlyAction settles --help and
 * --version first. A second pass rejects unknown options and notes --null, and a third collects
 * the paths in order. A path may be given as plain bytes, as a file: URL or as a piece of standard
 * input cut by splitInput. Each ends as an absolute, cleaned path text. Nothing here touches the
 * file system: the current folder and the standard-input reader are handed in.
 */
#include "ops/CommandLine.h"

#include "ops/StatusText.h"
#include "platform/PathText.h"

#include <QDir>
#include <QUrl>

namespace {

bool isHelp(const QByteArray &argument)
{
    return argument == "--help" || argument == "-h";
}

bool isVersion(const QByteArray &argument)
{
    return argument == "--version";
}

// The absolute, clean text of a path given as bytes; relative ones from currentFolder.
QString absolutePath(const QByteArray &bytes, const QByteArray &currentFolder)
{
    QByteArray path = bytes;
    // Joining happens on bytes, before conversion, so a relative name keeps its own bytes.
    // "a/../b" under "/home/u" gives "/home/u/b".
    if (!path.startsWith('/'))
        path = currentFolder + '/' + path;
    // "." and doubled or trailing slashes go, ".." takes the folder before it off, as a file
    // manager names what it passes.
    return QDir::cleanPath(PathText::fromBytes(path));
}

} // namespace

CommandLine::Request::Action CommandLine::earlyAction(const QList<QByteArray> &arguments)
{
    // Anything after "--" is a path, so "x -- --help" starts the program rather than printing
    // help.
    for (const QByteArray &argument : arguments) {
        if (argument == "--")
            break;
        if (isHelp(argument))
            return Request::Action::Help;
        if (isVersion(argument))
            return Request::Action::Version;
    }
    return Request::Action::Start;
}

QList<QByteArray> CommandLine::splitInput(const QByteArray &input, bool nulSeparated)
{
    // split keeps empty pieces (a trailing separator gives one at the end), so they are filtered
    // out here. In line mode a piece holding a NUL is dropped whole rather than cut.
    QList<QByteArray> pieces = input.split(nulSeparated ? '\0' : '\n');
    pieces.removeIf(
            [](const QByteArray &piece) { return piece.isEmpty() || piece.contains('\0'); });
    return pieces;
}

CommandLine::Request CommandLine::parse(const QList<QByteArray> &arguments,
                                        const QByteArray &currentFolder,
                                        const std::function<QByteArray()> &readStandardInput)
{
    Request request;
    request.action = earlyAction(arguments);
    if (request.action != Request::Action::Start)
        return request;

    // Options first, as they may stand anywhere before "--": --null applies to every "-".
    bool nulSeparated = false;
    // This pass only validates. A lone "-" is the standard-input marker, not an option. The first
    // unknown option ends parsing with no paths gathered.
    for (const QByteArray &argument : arguments) {
        if (argument == "--")
            break;
        if (argument == "--null") {
            nulSeparated = true;
        } else if (argument.startsWith('-') && argument != "-") {
            request.action = Request::Action::Error;
            request.error = QStringLiteral("unknown option '%1'")
                                    .arg(PathText::forDisplay(PathText::fromBytes(argument)));
            return request;
        }
    }

    // options stays true until the first "--"; after it, "--null" and "-" are taken as paths too.
    bool options = true;
    bool inputRead = false;
    for (const QByteArray &argument : arguments) {
        if (options && argument == "--") {
            options = false;
            continue;
        }
        if (options && argument == "--null")
            continue;
        // An empty argument names nothing and is skipped, even after "--".
        if (argument.isEmpty())
            continue;
        if (options && argument == "-") {
            // Standard input is read once; a second "-" finds it at its end.
            if (!inputRead) {
                inputRead = true;
                for (const QByteArray &line : splitInput(readStandardInput(), nulSeparated))
                    request.paths.append(absolutePath(line, currentFolder));
            }
            continue;
        }
        if (argument.left(5).compare("file:", Qt::CaseInsensitive) == 0) {
            // StrictMode makes malformed percent-encoding an invalid URL, which then lands in
            // ignored.
            const QUrl url = QUrl::fromEncoded(argument, QUrl::StrictMode);
            // A file of another host is not a file here.
            const bool local = url.isValid()
                    && (url.host().isEmpty()
                        || url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive)
                                == 0);
            const QString path = local ? PathText::fromFileUrl(url) : QString();
            // A URL that yields no path or a path with a NUL is listed in ignored and does not
            // fail the whole request.
            if (path.isEmpty() || path.contains(QChar(0))) {
                request.ignored.append(PathText::forDisplay(PathText::fromBytes(argument)));
                continue;
            }
            // An absolute decoded path is only cleaned. A relative one goes back to bytes and is
            // joined to currentFolder like a plain argument.
            request.paths.append(path.startsWith(QLatin1Char('/'))
                                         ? QDir::cleanPath(path)
                                         : absolutePath(PathText::toBytes(path), currentFolder));
            continue;
        }
        request.paths.append(absolutePath(argument, currentFolder));
    }
    return request;
}

QString CommandLine::helpText(const QString &programName)
{
    // arg fills both "%1" markers with programName.
    return QStringLiteral(
                   "Usage: %1 [--null] [--] [PATH | URL | -]...\n"
                   "Collects files and folders into a list. The paths given are taken in as one "
                   "drop of them\nonto the window would be; where the program already runs from "
                   "this folder, that window\ntakes them.\n"
                   "\n"
                   "  PATH       a file or folder; a relative one is taken from the current "
                   "folder\n"
                   "  URL        a file: URL, as file managers pass files\n"
                   "  -          the paths read from standard input, one per line\n"
                   "  --null     paths on standard input end with a NUL byte, as find -print0 "
                   "writes them\n"
                   "  --         ends the options: what follows are paths\n"
                   "  --help     prints this text\n"
                   "  --version  prints the version\n"
                   "\n"
                   "Example: find ~/Photos -name '*.jpg' -print0 | %1 --null -\n")
            .arg(programName);
}

QString CommandLine::versionText(const QString &programName)
{
    // Ends with a line break, so the caller can print it as it is.
    return programName + QLatin1Char(' ') + StatusText::versionText() + QLatin1Char('\n');
}
