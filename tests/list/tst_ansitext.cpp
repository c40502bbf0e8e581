// FileName's 8-bit storage: conversion, the NUL cut, and paths kept whole up to the system's
// limit or not at all.
#include "list/AnsiText.h"
#include "list/TdxMemData.h"
#include "platform/AppError.h"

#include <QTest>

#include <optional>

// Covers three ways in: converting a string to stored bytes and back, taking bytes read from a
// file, and inserting a path into the table.
class TestAnsiText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storesAndWidens_data();
    void storesAndWidens();
    void bytesReadFromAFile_data();
    void bytesReadFromAFile();
    void tableKeepsPathsWholeOrRefusesThem_data();
    void tableKeepsPathsWholeOrRefusesThem();
};

void TestAnsiText::storesAndWidens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");

    const QString e = QString(QChar(0x00E9)); // é, two bytes in UTF-8
    QTest::newRow("plain") << QStringLiteral("/home/ann/a.txt") << QByteArray("/home/ann/a.txt");
    QTest::newRow("empty") << QString() << QByteArray();
    // The expected stored bytes are the UTF-8 encoding, so é is stored as two bytes.
    QTest::newRow("non-ascii") << QStringLiteral("/tmp/") + e << QByteArray("/tmp/\xc3\xa9");
    // Conversion stops at the first NUL character, so "cd" is not stored.
    QTest::newRow("cut at NUL") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")
                                << QByteArray("ab");
    QTest::newRow("exactly 1024") << QString(1024, QLatin1Char('x')) << QByteArray(1024, 'x');
    // toStored puts no limit at 1024: 1025 characters are stored whole.
    QTest::newRow("1025 kept whole") << QString(1025, QLatin1Char('x')) << QByteArray(1025, 'x');
    // é takes bytes 1024 and 1025, and the expected bytes show it kept whole rather than cut
    // between them.
    QTest::newRow("character across byte 1024")
            << QString(1023, QLatin1Char('x')) + e << QByteArray(1023, 'x') + "\xc3\xa9";
    // A character outside the BMP is four bytes.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    // 4091 ASCII bytes plus a four-byte character make exactly 4095 bytes.
    QTest::newRow("four-byte character at the end of 4095 bytes")
            << QString(4091, QLatin1Char('x')) + clef << QByteArray(4091, 'x') + "\xF0\x9D\x84\x9E";
    // toStored converts any length. Only fromFile and the table refuse names longer than 4095
    // bytes.
    QTest::newRow("beyond 4095 bytes, converted whole all the same")
            << QString(5000, QLatin1Char('x')) << QByteArray(5000, 'x');
}

void TestAnsiText::storesAndWidens()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    const QByteArray got = AnsiText::toStored(text);
    QCOMPARE(got, stored);
    // The comparison is against fromUtf8(stored) and not text, because in the NUL row the
    // characters after the NUL are gone.
    QCOMPARE(AnsiText::fromStored(got), QString::fromUtf8(stored));
}

void TestAnsiText::bytesReadFromAFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QByteArray>("kept");
    // fromFile returns the bytes before the first NUL, or nothing at all when that part is too
    // long.
    QTest::newRow("as is") << QByteArray("abc") << true << QByteArray("abc");
    QTest::newRow("first NUL") << QByteArray("ab\0cd", 5) << true << QByteArray("ab");
    // A NUL at the start still gives a value, an empty one, and not nullopt.
    QTest::newRow("leading NUL") << QByteArray("\0cd", 3) << true << QByteArray();
    QTest::newRow("1025 bytes, whole") << QByteArray(1025, 'z') << true << QByteArray(1025, 'z');
    QTest::newRow("4095 bytes, whole") << QByteArray(4095, 'z') << true << QByteArray(4095, 'z');
    // 4096 bytes with no NUL are refused: there is no value at all, not the first 4095 bytes.
    QTest::newRow("4096 bytes: none") << QByteArray(4096, 'z') << false << QByteArray();
    QTest::newRow("5000 bytes: none") << QByteArray(5000, 'z') << false << QByteArray();
    // The limit applies to the part before the first NUL. Here that part is 4095 bytes long, so it
    // is kept although the input is 5000 bytes.
    QTest::newRow("5000 bytes with a NUL after 4095")
            << QByteArray(4095, 'z') + QByteArray(905, '\0') << true << QByteArray(4095, 'z');
}

void TestAnsiText::bytesReadFromAFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, taken);
    QFETCH(QByteArray, kept);
    const std::optional<QByteArrayView> got = AnsiText::fromFile(bytes);
    QCOMPARE(got.has_value(), taken);
    // kept is only checked when there is a value, because dereferencing nullopt is not allowed.
    if (taken)
        QCOMPARE(*got, kept);
}

void TestAnsiText::tableKeepsPathsWholeOrRefusesThem_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("kept");

    const QString e = QString(QChar(0x00E9));
    // Builds a path of exactly bytes UTF-8 bytes ending in last. It starts with "/", pads with
    // 'p', and puts a '/' whenever the size is a multiple of 200. pathOf(4096, e) pads to 4094
    // characters and then adds é: 4095 characters, 4096 bytes.
    const auto pathOf = [](qsizetype bytes, QString last = QString()) {
        QString path = QStringLiteral("/");
        // path.size() counts UTF-16 units but last counts UTF-8 bytes. The padding is all ASCII,
        // so units and bytes are the same there.
        while (path.size() + last.toUtf8().size() < bytes)
            path += path.size() % 200 == 0 ? QLatin1Char('/') : QLatin1Char('p');
        return path + last;
    };
    QTest::newRow("1024 bytes") << pathOf(1024) << true;
    QTest::newRow("1025 bytes") << pathOf(1025) << true;
    QTest::newRow("2000 bytes") << pathOf(2000) << true;
    QTest::newRow("4095 bytes") << pathOf(4095) << true;
    QTest::newRow("4096 bytes") << pathOf(4096) << false;
    // 4095 characters, but é takes two bytes.
    QTest::newRow("4096 bytes in 4095 characters") << pathOf(4096, e) << false;
    QTest::newRow("70000 bytes") << pathOf(70000) << false;
}

void TestAnsiText::tableKeepsPathsWholeOrRefusesThem()
{
    QFETCH(QString, path);
    QFETCH(bool, kept);

    TdxMemData table;
    table.open();
    // One existing row, so a refused insert can be checked to leave the count and the current row
    // as they were.
    table.insertRecord(1, QStringLiteral("/before"), 32);
    QString error;
    // The refusal comes as an AppError. Catching it turns the outcome into a message that both
    // branches compare.
    try {
        table.insertRecord(2, path, 32);
    } catch (const AppError &e) {
        error = e.message();
    }
    if (kept) {
        QCOMPARE(error, QString());
        QCOMPARE(table.recordCount(), 2);
        QCOMPARE(table.fileNameOfCurrent(), path);
        // fileName holds the stored UTF-8 bytes, so its size is the byte count. For a path ending
        // in é that is one more than the character count.
        QCOMPARE(table.currentRow()->fileName.size(), path.toUtf8().size());
    } else {
        QCOMPARE(error,
                 QStringLiteral("Cannot add \"") + path + QStringLiteral("\". File name too long"));
        // Nothing of it is stored, and the table is as it was.
        QCOMPARE(table.recordCount(), 1);
        QCOMPARE(table.fileNameOfCurrent(), QStringLiteral("/before"));
        // After the refused insert the table's state is Browse.
        QCOMPARE(table.state(), TdxMemData::State::Browse);
    }
}

QTEST_GUILESS_MAIN(TestAnsiText)
#include "tst_ansitext.moc"
