// Paths as bytes: the text they are carried as, back to the same bytes, shown with U+FFFD,
// and in and out of file URLs.
#include "platform/PathText.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTest>

using namespace Qt::StringLiterals;

// Each slot pair named X_data and X is a data-driven test: QtTest runs X once for each row added
// in X_data, and QFETCH in X reads that row's columns by name.
class TestPathText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bytesAndText_data();
    void bytesAndText();
    void everyByteStringComesBack();
    void textWithoutBytes();
    void fileUrls_data();
    void fileUrls();
    void urlsThatAreNotLocalFiles();
};

// Each row gives raw bytes, the text fromBytes must make of them, and what forDisplay shows for
// that text. Valid UTF-8 decodes as usual, and each byte outside it becomes the lone low surrogate
// U+DC00 plus the byte, which forDisplay shows as U+FFFD.
void TestPathText::bytesAndText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QChar bad = QChar::ReplacementCharacter;
    const auto escape = [](int byte) { return QChar(char16_t(0xDC00 + byte)); };
    QTest::newRow("ASCII") << QByteArray("/a/b c") << u"/a/b c"_s << u"/a/b c"_s;
    QTest::newRow("UTF-8, two to four bytes")
            << QByteArray("/\xC3\xA9/\xE2\x82\xAC/\xF0\x9F\x98\x80")
            << QString::fromUtf8("/\xC3\xA9/\xE2\x82\xAC/\xF0\x9F\x98\x80")
            << QString::fromUtf8("/\xC3\xA9/\xE2\x82\xAC/\xF0\x9F\x98\x80");
    // 0xE9 on its own is not UTF-8, so it becomes U+DC00 + 0xE9 = U+DCE9, and toBytes turns that
    // back into the single byte 0xE9.
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xE9") << u"caf"_s + escape(0xE9)
                                  << u"caf"_s + bad;
    QTest::newRow("lone continuation byte")
            << QByteArray("a\x80z") << u"a"_s + escape(0x80) + u"z"_s << u"a"_s + bad + u"z"_s;
    // An incomplete sequence is not treated as one error: each of its bytes gets its own escape
    // and its own U+FFFD, so every byte survives the round trip.
    QTest::newRow("cut sequence at the end")
            << QByteArray("a\xE2\x82") << u"a"_s + escape(0xE2) + escape(0x82)
            << u"a"_s + bad + bad;
    QTest::newRow("cut sequence before ASCII")
            << QByteArray("\xE2\x82z") << QString(escape(0xE2)) + escape(0x82) + u"z"_s
            << QString(bad) + bad + u"z"_s;
    // Sequences that have the right shape but are not allowed in UTF-8 are escaped byte by byte,
    // like any other invalid input.
    QTest::newRow("overlong slash")
            << QByteArray("\xC0\xAF") << QString(escape(0xC0)) + escape(0xAF) << QString(bad) + bad;
    QTest::newRow("encoded surrogate")
            << QByteArray("\xED\xB2\x80") << QString(escape(0xED)) + escape(0xB2) + escape(0x80)
            << QString(bad) + bad + bad;
    QTest::newRow("beyond U+10FFFF")
            << QByteArray("\xF4\x90\x80\x80")
            << QString(escape(0xF4)) + escape(0x90) + escape(0x80) + escape(0x80)
            << QString(bad) + bad + bad + bad;
    QTest::newRow("FF and FE") << QByteArray("\xFF\xFE") << QString(escape(0xFF)) + escape(0xFE)
                               << QString(bad) + bad;
    QTest::newRow("valid around invalid")
            << QByteArray("\xC3\xA9\xE9\xC3\xA9") << u"\u00E9"_s + escape(0xE9) + u"\u00E9"_s
            << u"\u00E9"_s + bad + u"\u00E9"_s;
    // A byte-order mark is ordinary text here and is kept as U+FEFF, not dropped, so all three
    // bytes come back.
    QTest::newRow("byte-order mark at the start")
            << QByteArray("\xEF\xBB\xBFx") << u"\uFEFFx"_s << u"\uFEFFx"_s;
    QTest::newRow("byte-order mark after an invalid byte")
            << QByteArray("\xFF\xEF\xBB\xBF") << QString(escape(0xFF)) + u"\uFEFF"_s
            << QString(bad) + u"\uFEFF"_s;
    QTest::newRow("empty") << QByteArray() << QString() << QString();
}

void TestPathText::bytesAndText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // Each row checks three things: the decoding, that encoding succeeds and gives back exactly
    // the same bytes, and the display form.
    QCOMPARE(PathText::fromBytes(bytes), text);
    QByteArray back;
    QVERIFY(PathText::toBytes(text, &back));
    QCOMPARE(back, bytes);
    QCOMPARE(PathText::forDisplay(text), shown);
}

void TestPathText::everyByteStringComesBack()
{
    // Short strings of bytes biased towards the ones UTF-8 is made of.
    QRandomGenerator random(20261212);
    // The alphabet mixes lead bytes, continuation bytes and bytes never valid in UTF-8, so random
    // strings often hold partial or malformed sequences; its size of 17 is passed explicitly.
    const QByteArray alphabet("a/\x80\xBF\xC2\xC3\xDF\xE0\xE2\xED\xEF\xF0\xF4\xF5\xFF\xA0\x90", 17);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        // Lengths run from 0 to 8, and three bytes in four are drawn from the alphabet, one in
        // four from all 256 values.
        const int length = random.bounded(9);
        for (int i = 0; i < length; ++i)
            bytes += random.bounded(4) == 0 ? char(random.bounded(256))
                                            : alphabet[random.bounded(int(alphabet.size()))];
        const QString text = PathText::fromBytes(bytes);
        QByteArray back;
        QVERIFY(PathText::toBytes(text, &back));
        // On a mismatch the input is printed as hex, since the bytes need not be printable.
        if (back != bytes)
            QFAIL(qPrintable(u"not the same bytes again: "_s
                             + QString::fromLatin1(bytes.toHex(' '))));
        // Valid UTF-8 is decoded as Qt decodes it, a byte-order mark included.
        if (QByteArrayView(bytes).isValidUtf8())
            QCOMPARE(text,
                     QStringDecoder(QStringConverter::Utf8,
                                    QStringConverter::Flag::ConvertInitialBom)(bytes)
                             .
                             operator QString());
    }
}

void TestPathText::textWithoutBytes()
{
    // A lone surrogate that stands for no byte: no bytes name it.
    QByteArray bytes("unchanged");
    // Only escapes of bytes 0x80 to 0xFF stand for bytes. U+D800 is a high surrogate, and U+DC7F
    // would mean byte 0x7F, which is ASCII and never escaped, so toBytes refuses both.
    QVERIFY(!PathText::toBytes(u"a"_s + QChar(0xD800) + u"b"_s, &bytes));
    QVERIFY(!PathText::toBytes(u"a"_s + QChar(0xDC7F), &bytes));
    // A refused conversion leaves the output array as it was.
    QCOMPARE(bytes, QByteArray("unchanged"));
    // The one-argument form has no way to report failure and writes '?' for a character that has
    // no bytes.
    QCOMPARE(PathText::toBytes(u"a"_s + QChar(0xD800)), QByteArray("a?"));
    QCOMPARE(PathText::forDisplay(u"a"_s + QChar(0xD800)), u"a\uFFFD"_s);
}

void TestPathText::fileUrls_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("plain") << QByteArray("/home/ann/a.txt");
    QTest::newRow("characters URLs reserve") << QByteArray("/x/#1 ?a=b&c%20;d+e");
    QTest::newRow("UTF-8") << QByteArray("/d/\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80");
    QTest::newRow("not UTF-8") << QByteArray("/d/caf\xE9/\xFF\xED\xB2\x80");
    QTest::newRow("root") << QByteArray("/");
}

void TestPathText::fileUrls()
{
    QFETCH(QByteArray, path);
    const QString text = PathText::fromBytes(path);
    const QUrl url = PathText::toFileUrl(text);
    QVERIFY(url.isValid());
    QVERIFY(url.isLocalFile());
    QCOMPARE(QByteArray::fromPercentEncoding(url.toEncoded().sliced(7)), path);
    QCOMPARE(PathText::fromFileUrl(url), text);
    // As a file manager writes it, and with a host that is this machine.
    const QByteArray encoded = path.toPercentEncoding("/");
    // Slashes stay unencoded, as other programs write such URLs. An empty host and localhost must
    // both read as the same local path.
    QCOMPARE(PathText::fromFileUrl(QUrl::fromEncoded("file://" + encoded)), text);
    QCOMPARE(PathText::fromFileUrl(QUrl::fromEncoded("file://localhost" + encoded)), text);
    // For valid UTF-8, the same as Qt's own.
    if (QByteArrayView(path).isValidUtf8())
        QCOMPARE(url, QUrl::fromLocalFile(text));
}

void TestPathText::urlsThatAreNotLocalFiles()
{
    // URLs that are not file URLs, and the empty URL, give a null string.
    QCOMPARE(PathText::fromFileUrl(QUrl(u"https://example.org/a"_s)), QString());
    QCOMPARE(PathText::fromFileUrl(QUrl()), QString());
    // A file URL with another host is turned into a path of two slashes followed by the host, not
    // refused.
    QCOMPARE(PathText::fromFileUrl(QUrl(u"file://server/share/a"_s)), u"//server/share/a"_s);
}

QTEST_GUILESS_MAIN(TestPathText)
#include "tst_pathtext.moc"
