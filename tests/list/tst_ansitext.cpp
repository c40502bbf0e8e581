// FileName's 8-bit storage: conversion, the NUL cut and the 1024-byte cut.
#include "list/AnsiText.h"
#include "list/TdxMemData.h"

#include <QTest>

class TestAnsiText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storesAndWidens_data();
    void storesAndWidens();
    void cutsBytesReadFromAFile_data();
    void cutsBytesReadFromAFile();
    void tableKeepsTheConvertedText();
};

void TestAnsiText::storesAndWidens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");

    const QString e = QString(QChar(0x00E9)); // é, two bytes in UTF-8
    QTest::newRow("plain") << QStringLiteral("/home/ann/a.txt") << QByteArray("/home/ann/a.txt");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("non-ascii") << QStringLiteral("/tmp/") + e << QByteArray("/tmp/\xc3\xa9");
    QTest::newRow("cut at NUL") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")
                                << QByteArray("ab");
    QTest::newRow("exactly 1024") << QString(1024, QLatin1Char('x')) << QByteArray(1024, 'x');
    QTest::newRow("1025 cut to 1024") << QString(1025, QLatin1Char('x')) << QByteArray(1024, 'x');
    // 1023 ASCII bytes and a two-byte character: the character would end at byte 1025.
    QTest::newRow("no half character")
            << QString(1023, QLatin1Char('x')) + e << QByteArray(1023, 'x');
    QTest::newRow("character ends at the limit") << QString(1022, QLatin1Char('x')) + e
                    + QStringLiteral("y") << QByteArray(1022, 'x') + "\xc3\xa9";
    // A character outside the BMP is four bytes.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    QTest::newRow("four-byte character straddling")
            << QString(1021, QLatin1Char('x')) + clef << QByteArray(1021, 'x');
}

void TestAnsiText::storesAndWidens()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    const QByteArray got = AnsiText::toStored(text);
    QCOMPARE(got, stored);
    QVERIFY(got.size() <= AnsiText::MaxStoredBytes);
    QCOMPARE(AnsiText::fromStored(got), QString::fromUtf8(stored));
}

void TestAnsiText::cutsBytesReadFromAFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("kept");
    QTest::newRow("as is") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("first NUL") << QByteArray("ab\0cd", 5) << QByteArray("ab");
    QTest::newRow("leading NUL") << QByteArray("\0cd", 3) << QByteArray();
    QTest::newRow("long") << QByteArray(5000, 'z') << QByteArray(1024, 'z');
}

void TestAnsiText::cutsBytesReadFromAFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, kept);
    QCOMPARE(AnsiText::cutStored(bytes), kept);
}

void TestAnsiText::tableKeepsTheConvertedText()
{
    // Every reader sees the stored text, never the text passed in.
    TdxMemData table;
    table.open();
    const QString longPath = QStringLiteral("/") + QString(2000, QLatin1Char('p'));
    table.insertRecord(1, longPath, 32);
    QCOMPARE(table.fileNameOfCurrent().size(), 1024);
    QCOMPARE(table.fileNameOfCurrent(), longPath.left(1024));
}

QTEST_GUILESS_MAIN(TestAnsiText)
#include "tst_ansitext.moc"
