// Small files in tests: their content, written and read whole, and a folder's names.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <ftw.h>
#include <stdio.h>

namespace TestFiles {

// The whole content, or "(missing)" where the file cannot be read.
inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Writes the content, replacing the file's; fails the test where it cannot.
inline void writeContent(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

// The names in a folder, hidden ones included, sorted.
inline QStringList entriesOf(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                                               | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// Removes the folder with everything in it by their bytes: QTemporaryDir cannot remove names
// that are not UTF-8. True when nothing is left.
inline bool removeTree(const QByteArray &folder)
{
    const auto removeOne = [](const char *path, const struct stat *, int, struct FTW *) {
        return ::remove(path);
    };
    return ::nftw(folder.constData(), removeOne, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

} // namespace TestFiles
