// The window on a scaled screen (QT_SCALE_FACTOR 2 unless the environment sets another, such as
// 1.5): the layout keeps its device-independent rectangles, the window takes the scaled pixels,
// and the button images, the navigator's glyphs and the window icon are drawn for the screen's
// pixels rather than enlarged from small ones; no caption is cut off.
#include "FormFixture.h"
#include "list/TdxMemData.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// How many distinct grey levels the image's edges hold: an image drawn for its pixels has
// smooth antialiased edges at full resolution; one enlarged from a smaller image repeats each
// source pixel in blocks.
bool isBlockyEnlargement(const QImage &image, int factor)
{
    for (int y = 0; y + factor <= image.height(); y += factor)
        for (int x = 0; x + factor <= image.width(); x += factor)
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx)
                    if (image.pixel(x + dx, y + dy) != image.pixel(x, y))
                        return false;
    return true;
}

qreal scale()
{
    return qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
}

} // namespace

class TestScaling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutInDeviceIndependentPixels_data();
    void layoutInDeviceIndependentPixels();
    void imagesDrawnForTheScreensPixels();
    void captionsFit();
};

void TestScaling::layoutInDeviceIndependentPixels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("Panel1") << u"Panel1"_s << QRect(0, 0, 595, 38);
    QTest::newRow("Button2") << u"Button2"_s << QRect(3, 3, 80, 32);
    QTest::newRow("Button1") << u"Button1"_s << QRect(175, 3, 80, 32);
    QTest::newRow("CheckBox2") << u"CheckBox2"_s << QRect(464, 3, 130, 32);
    QTest::newRow("StatusBar1") << u"StatusBar1"_s << QRect(0, 317, 595, 19);
    QTest::newRow("cxNavigator1") << u"cxNavigator1"_s << QRect(3, 289, 589, 25);
    QTest::newRow("cxTreeView1") << u"cxTreeView1"_s << QRect(3, 41, 177, 242);
    QTest::newRow("cxGrid1") << u"cxGrid1"_s << QRect(193, 41, 399, 242);
}

void TestScaling::layoutInDeviceIndependentPixels()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(form->devicePixelRatioF(), scale());
    QCOMPARE(form->size(), QSize(595, 336));
    // The window's pixels are the scaled ones.
    const QPixmap shot = form->grab();
    QCOMPARE(shot.size(), QSize(qRound(595 * scale()), qRound(336 * scale())));
    auto *control = form->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(QRect(control->mapTo(form, QPoint(0, 0)), control->size()), rect);
}

void TestScaling::imagesDrawnForTheScreensPixels()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const qreal dpr = form->devicePixelRatioF();
    QList<QAbstractButton *> buttons;
    for (const char *name : {"Button2", "Button3", "Button1", "cxNavigator1First",
                             "cxNavigator1Next", "cxNavigator1Refresh", "cxNavigator1Post"})
        buttons.append(form->findChild<QAbstractButton *>(QString::fromLatin1(name)));
    for (QAbstractButton *button : std::as_const(buttons)) {
        QVERIFY(button);
        const QPixmap pixmap = button->icon().pixmap(button->iconSize(), dpr);
        QCOMPARE(pixmap.devicePixelRatio(), dpr);
        QCOMPARE(pixmap.size(), button->iconSize() * dpr);
        if (dpr == 2.0)
            QVERIFY2(!isBlockyEnlargement(pixmap.toImage(), 2), qPrintable(button->objectName()));
    }
    // The window icon offers pixels for twice its largest logical size in the title bar.
    const QPixmap icon = form->windowIcon().pixmap(QSize(32, 32), dpr);
    QCOMPARE(icon.size(), QSize(32, 32) * dpr);
    if (dpr == 2.0)
        QVERIFY(!isBlockyEnlargement(icon.toImage(), 2));
}

void TestScaling::captionsFit()
{
    FormFixture f;
    TForm1 *form = f.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    for (QAbstractButton *button : form->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        // The room the style gives the caption (after the box, or beside the image) must hold
        // the caption's text.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const bool box = qobject_cast<QCheckBox *>(button) != nullptr;
        const QRect room = button->style()->subElementRect(
                box ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
        int needed = button->fontMetrics().horizontalAdvance(button->text());
        if (!box && !button->icon().isNull())
            needed += button->iconSize().width() + 4;
        QVERIFY2(needed <= room.width(),
                 qPrintable(u"%1 needs %2 pixels, has %3"_s.arg(button->objectName())
                                    .arg(needed)
                                    .arg(room.width())));
    }
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestScaling test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaling.moc"
