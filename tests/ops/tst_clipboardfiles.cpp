// Files on the clipboard without a window: what each format holds, and what Show in File
// Manager hands to the desktop for an entry.
#include "TestFiles.h"
#include "ops/ClipboardFiles.h"
#include "ops/DragOut.h"
#include "ops/FileManagerItem.h"
#include "platform/PathText.h"

#include <QDir>
#include <QMimeData>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes a file (or, with a trailing "/", a folder) from the bytes of its path, which need not
// be UTF-8; returns the path's text.
QString makeFromBytes(const QByteArray &bytes)
{
    if (bytes.endsWith('/')) {
        if (::mkdir(bytes.chopped(1).constData(), 0755) != 0)
            return QString();
        return PathText::fromBytes(bytes.chopped(1));
    }
    const int fd = ::open(bytes.constData(), O_CREAT | O_WRONLY | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return QString();
    ::close(fd);
    return PathText::fromBytes(bytes);
}

// The bytes of the local path a file URL's encoded form names.
QByteArray pathBytesOf(const QByteArray &encodedUrl)
{
    return encodedUrl.startsWith("file://") ? QByteArray::fromPercentEncoding(encodedUrl.mid(7))
                                            : QByteArray("(not a file URL) " + encodedUrl);
}

} // namespace

class TestClipboardFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFormatHoldsThePathsInTheOrderGiven();
    void noPathsMakeNoData();
    void aMissingPathMakesNoData();
    void itemAndItsFolder_data();
    void itemAndItsFolder();
};

void TestClipboardFiles::everyFormatHoldsThePathsInTheOrderGiven()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray base = QFile::encodeName(dir.path()) + '/';
    const auto removed = qScopeGuard([&base] { TestFiles::removeTree(base); });
    // Names that break a URL written by hand, and bytes that are not UTF-8, in a folder too.
    const QList<QByteArray> names = {"z last.txt", "#1 100%?.txt", "caf\xE9/", "caf\xE9/\xFF.txt",
                                     "\xC3\xA9t\xC3\xA9.txt"};
    QStringList paths;
    for (const QByteArray &name : names) {
        const QString path = makeFromBytes(base + name);
        QVERIFY2(!path.isEmpty(), name.constData());
        paths.append(path);
    }
    const std::unique_ptr<QMimeData> data = ClipboardFiles::makeClipboardData(paths);
    QVERIFY(data);
    for (const char *format : {"text/uri-list", "x-special/gnome-copied-files", "text/plain"})
        QVERIFY2(data->hasFormat(QLatin1String(format)), format);

    // The same URLs a drag-out carries.
    QCOMPARE(data->urls(), DragOut::MakeShellDataObject(QString(), paths)->urls());
    // GTK's list: "copy", then one URL per line, every one naming the path's very bytes and
    // holding no blank, no line end and no byte beyond ASCII.
    const QList<QByteArray> lines =
            data->data(QStringLiteral("x-special/gnome-copied-files")).split('\n');
    QCOMPARE(lines.size(), paths.size() + 1);
    QCOMPARE(lines.constFirst(), QByteArray("copy"));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QByteArray &url = lines[i + 1];
        QCOMPARE(pathBytesOf(url), PathText::toBytes(paths[i]));
        for (const char c : url)
            QVERIFY2(c > ' ' && c < 0x7F, url.constData());
        QCOMPARE(url, data->urls()[i].toEncoded());
    }
    // The text: the paths as the grid shows them, one per line.
    QStringList shown;
    for (const QString &path : paths)
        shown.append(PathText::forDisplay(path));
    QCOMPARE(data->text(), shown.join(QLatin1Char('\n')));
    QVERIFY(data->text().contains(QStringLiteral("/caf\uFFFD/\uFFFD.txt")));
    QVERIFY(data->text().contains(QString::fromUtf8("/\xC3\xA9t\xC3\xA9.txt")));
}

void TestClipboardFiles::noPathsMakeNoData()
{
    QVERIFY(!ClipboardFiles::makeClipboardData({}));
}

void TestClipboardFiles::aMissingPathMakesNoData()
{
    QTemporaryDir dir;
    const QString there = dir.filePath(QStringLiteral("there.txt"));
    QVERIFY(QFile(there).open(QIODevice::WriteOnly));
    const QString gone = dir.filePath(QStringLiteral("gone.txt"));
    try {
        ClipboardFiles::makeClipboardData({there, gone, there});
        QFAIL("a missing path made clipboard data");
    } catch (const DragOut::PathError &error) {
        QCOMPARE(error.message(), QStringLiteral("No such file or directory"));
        QCOMPARE(error.path(), gone);
    }
}

void TestClipboardFiles::itemAndItsFolder_data()
{
    // Bytes below the test folder; the entry's path is relative to the test folder when
    // "relative" is set (the current folder is the test folder then).
    QTest::addColumn<QByteArray>("make");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QByteArray>("item"); // below the test folder; empty for an error
    QTest::addColumn<QByteArray>("folder");
    QTest::newRow("a file") << QByteArray("sub/") << QByteArray("sub/a b#.txt") << false
                            << QByteArray("sub/a b#.txt") << QByteArray("sub");
    QTest::newRow("a folder") << QByteArray("sub/") << QByteArray("sub") << false
                              << QByteArray("sub") << QByteArray("");
    QTest::newRow("a folder with a trailing separator")
            << QByteArray("sub/") << QByteArray("sub/") << false << QByteArray("sub/")
            << QByteArray("");
    QTest::newRow("names that are not UTF-8")
            << QByteArray("caf\xE9/") << QByteArray("caf\xE9/\xFF.txt") << false
            << QByteArray("caf\xE9/\xFF.txt") << QByteArray("caf\xE9");
    QTest::newRow("relative") << QByteArray("sub/") << QByteArray("sub/r.txt") << true
                              << QByteArray("sub/r.txt") << QByteArray("sub");
    QTest::newRow("missing") << QByteArray("sub/") << QByteArray("sub/gone.txt") << false
                             << QByteArray() << QByteArray();
}

void TestClipboardFiles::itemAndItsFolder()
{
    QFETCH(QByteArray, make);
    QFETCH(QByteArray, entry);
    QFETCH(bool, relative);
    QFETCH(QByteArray, item);
    QFETCH(QByteArray, folder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray base = QFile::encodeName(dir.path());
    const auto removed = qScopeGuard([&base] { TestFiles::removeTree(base); });
    QVERIFY(!makeFromBytes(base + '/' + make).isEmpty());
    if (!item.isEmpty() && !item.endsWith('/') && item != make.chopped(1))
        QVERIFY(!makeFromBytes(base + '/' + item).isEmpty());
    const QString before = QDir::currentPath();
    if (relative)
        QVERIFY(QDir::setCurrent(dir.path()));
    const QString path = PathText::fromBytes(relative ? entry : base + '/' + entry);
    try {
        const FileManagerItem::Item shown = FileManagerItem::itemFor(path);
        QDir::setCurrent(before);
        QVERIFY2(!item.isEmpty(), "a missing entry was handed over");
        QCOMPARE(pathBytesOf(shown.item.toEncoded()), base + '/' + item);
        QCOMPARE(pathBytesOf(shown.folder.toEncoded()),
                 folder.isEmpty() ? base : base + '/' + folder);
    } catch (const DragOut::PathError &error) {
        QDir::setCurrent(before);
        QVERIFY2(item.isEmpty(), qPrintable(error.message()));
        QCOMPARE(error.message(), QStringLiteral("No such file or directory"));
        QCOMPARE(error.path(), path);
    }
}

QTEST_GUILESS_MAIN(TestClipboardFiles)
#include "tst_clipboardfiles.moc"
