// The card a drag-out shows under the pointer: the count and the first entry's name, elided to
// a fixed width, drawn for the screen's scale.
#include "platform/PathText.h"
#include "window/DragImage.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

using namespace Qt::StringLiterals;

class TestDragImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lines_data();
    void lines();
    void drawnForTheScreensScale_data();
    void drawnForTheScreensScale();
};

void TestDragImage::lines_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("firstPath");
    QTest::addColumn<QString>("countLine");
    QTest::addColumn<QString>("nameLine"); // empty: elided, checked by width
    QTest::newRow("one file") << 1 << u"/home/anna/a.jpg"_s << u"1 entry"_s << u"a.jpg"_s;
    QTest::newRow("many") << 3 << u"/home/anna/Urlaub"_s << u"3 entries"_s << u"Urlaub"_s;
    QTest::newRow("the root") << 2 << u"/"_s << u"2 entries"_s << u"/"_s;
    QTest::newRow("a trailing slash") << 2 << u"/data/dir/"_s << u"2 entries"_s << u"dir"_s;
    QTest::newRow("a byte that is not UTF-8") << 1 << u"/x/"_s + PathText::fromBytes("caf\xE9.txt")
                                              << u"1 entry"_s << u"caf\uFFFD.txt"_s;
    QTest::newRow("a name too long") << 100000 << u"/x/"_s + QString(300, u'n') + u".jpg"_s
                                     << u"100000 entries"_s << QString();
}

void TestDragImage::lines()
{
    QFETCH(int, count);
    QFETCH(QString, firstPath);
    QFETCH(QString, countLine);
    QFETCH(QString, nameLine);
    const QFontMetrics metrics(QApplication::font());
    const QStringList lines = DragImage::lines(count, firstPath, metrics);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), countLine);
    if (!nameLine.isEmpty()) {
        QCOMPARE(lines.at(1), nameLine);
    } else {
        // Elided in the middle: its start and its extension stay.
        QVERIFY(metrics.horizontalAdvance(lines.at(1)) <= DragImage::MaxTextWidth);
        QVERIFY(lines.at(1).startsWith(u"nnn"_s));
        QVERIFY(lines.at(1).endsWith(u".jpg"_s));
        QVERIFY(lines.at(1).contains(QChar(0x2026)));
    }
}

void TestDragImage::drawnForTheScreensScale_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("1") << 1.0;
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("2") << 2.0;
}

void TestDragImage::drawnForTheScreensScale()
{
    QFETCH(qreal, scale);
    const QString path = u"/home/anna/a rather long file name of a photo.jpg"_s;
    const QPixmap plain =
            DragImage::make(2, path, QApplication::font(), QApplication::palette(), 1.0);
    const QPixmap scaled =
            DragImage::make(2, path, QApplication::font(), QApplication::palette(), scale);
    QVERIFY(!scaled.isNull());
    QCOMPARE(scaled.devicePixelRatio(), scale);
    // The same size on the screen, with the screen's pixels in it.
    QCOMPARE(scaled.deviceIndependentSize().toSize(), plain.size());
    QCOMPARE(scaled.width(), qCeil(plain.width() * scale));
    // Wide enough for the name, never wider than the elided line and its margins.
    QVERIFY(plain.width() > QFontMetrics(QApplication::font()).horizontalAdvance(u"a rather"_s));
    QVERIFY(plain.width() <= DragImage::MaxTextWidth + 40);
    // Drawn: the card is not blank, and its corner stays clear.
    const QImage image = scaled.toImage();
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
}

QTEST_MAIN(TestDragImage)
#include "tst_dragimage.moc"
