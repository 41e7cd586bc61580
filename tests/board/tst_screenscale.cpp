// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's pictures on a scaled screen: each drawn in the screen's
// own pixels, never a small bitmap stretched. The test runs once for each
// scale that tests/CMakeLists.txt gives it in QT_SCALE_FACTOR, and plain.
#include "About/aboutbox.h"
#include "Board/keybutton.h"
#include "Board/orvalis.h"
#include "Ext/extendform.h"
#include "mainwindow.h"
#include "platform/core/settings.h"

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

QImage argb(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

QSet<QRgb> colours(const QImage& image)
{
    QSet<QRgb> result;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            result.insert(image.pixel(x, y));
    return result;
}

// Where the picture's opaque pixels are painted, unchanged, in the widget's
// grab; none if nowhere (a picture stretched by the painter is nowhere).
std::optional<QPoint> paintedAt(const QImage& grab, const QImage& picture)
{
    for (int top = 0; top + picture.height() <= grab.height(); ++top)
        for (int left = 0; left + picture.width() <= grab.width(); ++left) {
            bool same = true;
            for (int y = 0; same && y < picture.height(); ++y)
                for (int x = 0; same && x < picture.width(); ++x) {
                    const QRgb pixel = picture.pixel(x, y);
                    same = qAlpha(pixel) < 255 ||
                           QColor(grab.pixel(left + x, top + y)).rgb() == QColor(pixel).rgb();
                }
            if (same)
                return QPoint(left, top);
        }
    return std::nullopt;
}

int opaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y));
    return count / 255;
}

} // namespace

class TestScreenScale : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void toolBarPictures_data();
    void toolBarPictures();
    void keyFaces_data();
    void keyFaces();
    void handCursor();
    void aboutBoxPicture();
    void okButtons();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TOrvalis> m_main;
    qreal m_ratio = 1.0;
};

void TestScreenScale::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    StoredSettings defaults;
    defaults.exportFontName = u"Liberation Sans"_s;
    m_main = showMainWindow(defaults);
    QVERIFY(m_main);
    m_ratio = m_main->devicePixelRatio();
    const qreal asked = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                            ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                            : 1.0;
    QCOMPARE(m_ratio, asked);
}

void TestScreenScale::toolBarPictures_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("picture");
    QTest::newRow("Export Phrase") << u"SpeedButton2"_s << u":/toolbar/export.xpm"_s;
    QTest::newRow("Clear Edit Box") << u"SpeedButton3"_s << u":/toolbar/clear.xpm"_s;
    QTest::newRow("Link") << u"SpeedButton1"_s << u":/toolbar/link.xpm"_s;
    QTest::newRow("Extended Character Set") << u"SpeedButton4"_s << u":/toolbar/extended.xpm"_s;
    QTest::newRow("Help") << u"SpeedButton8"_s << u":/toolbar/help.xpm"_s;
    QTest::newRow("Exit") << u"SpeedButton7"_s << u":/toolbar/exit.xpm"_s;
}

// Pixel art: every picture pixel in whole device pixels of its own colour,
// and painted so.
void TestScreenScale::toolBarPictures()
{
    QFETCH(QString, button);
    QFETCH(QString, picture);
    auto* tool = m_main->findChild<QToolButton*>(button);
    QVERIFY(tool);
    const QPixmap pixmap = tool->icon().pixmap(tool->iconSize(), m_ratio);
    QCOMPARE(pixmap.size(), tool->iconSize() * m_ratio);
    QCOMPARE(pixmap.devicePixelRatio(), m_ratio);
    const QImage drawn = argb(pixmap);
    QCOMPARE(colours(drawn), colours(QImage(picture).convertToFormat(QImage::Format_ARGB32)));
    QVERIFY(paintedAt(argb(tool->grab()), drawn));
}

void TestScreenScale::keyFaces_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("picture");
    QTest::newRow("Backspace") << 14 << u":/keys/backspace.xpm"_s;
    QTest::newRow("Tab") << 15 << u":/keys/tab.xpm"_s;
    QTest::newRow("Enter") << 41 << u":/keys/enter.xpm"_s;
    QTest::newRow("left Shift") << 42 << u":/keys/shift.xpm"_s;
    QTest::newRow("right Shift") << 53 << u":/keys/shift.xpm"_s;
}

// Geometry: the bitmap at scale 1, elsewhere drawn smooth at the size (a
// stretched bitmap has no partly covered pixels), covering as much of the
// face as the bitmap does; greyed at every size, and painted so.
void TestScreenScale::keyFaces()
{
    QFETCH(int, key);
    QFETCH(QString, picture);
    KeyButton* button = m_main->key(key);
    const QPixmap pixmap = button->icon().pixmap(button->iconSize(), m_ratio, QIcon::Disabled);
    QCOMPARE(pixmap.size(), button->iconSize() * m_ratio);
    const QImage drawn = argb(pixmap);
    const QImage bitmap = QImage(picture).convertToFormat(QImage::Format_ARGB32);
    const QRgb grey = button->palette().color(QPalette::Disabled, QPalette::ButtonText).rgb();
    bool smooth = false;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb pixel = drawn.pixel(x, y);
            // A partly covered pixel's colour is only as exact as its alpha.
            if (qAlpha(pixel) == 255)
                QCOMPARE(QColor(pixel).rgb(), grey);
            smooth = smooth || (qAlpha(pixel) > 0 && qAlpha(pixel) < 255);
        }
    if (m_ratio == 1.0) {
        QVERIFY(!smooth);
        QCOMPARE(opaquePixels(drawn), opaquePixels(bitmap));
    } else {
        QVERIFY(smooth);
        const qreal covered = opaquePixels(drawn) / (m_ratio * m_ratio);
        QVERIFY2(qAbs(covered - opaquePixels(bitmap)) < 0.1 * opaquePixels(bitmap),
                 qPrintable(u"%1 of %2"_s.arg(covered).arg(opaquePixels(bitmap))));
    }
    QVERIFY(paintedAt(argb(button->grab()), drawn));
}

// The hand in the screen's pixels, the fingertip still the hot spot.
void TestScreenScale::handCursor()
{
    const QCursor hand = m_main->key(1)->cursor();
    QCOMPARE(hand.shape(), Qt::BitmapCursor);
    QCOMPARE(hand.hotSpot(), QPoint(0, 0));
    QCOMPARE(hand.pixmap().size(), QSize(32, 32) * m_ratio);
    QCOMPARE(hand.pixmap().devicePixelRatio(), m_ratio);
    QCOMPARE(colours(argb(hand.pixmap())),
             colours(QImage(u":/MYCURSOR.xpm"_s).convertToFormat(QImage::Format_ARGB32)));
}

void TestScreenScale::aboutBoxPicture()
{
    TAboutBox about;
    const QPixmap picture = about.findChild<QLabel*>(u"Image1"_s)->pixmap();
    QCOMPARE(picture.deviceIndependentSize(), QSizeF(32, 32));
    QCOMPARE(picture.size(), QSize(32, 32) * m_ratio);
    QCOMPARE(colours(argb(picture)),
             colours(QImage(u":/MAINICON.xpm"_s).convertToFormat(QImage::Format_ARGB32)));
}

// The OK buttons of the About box and the extended character set window.
void TestScreenScale::okButtons()
{
    TAboutBox about;
    TExtendForm extended;
    const QSet<QRgb> ok = colours(QImage(u":/ok.xpm"_s).convertToFormat(QImage::Format_ARGB32));
    for (QWidget* window : std::initializer_list<QWidget*>{&about, &extended}) {
        auto* button = window->findChild<QPushButton*>(u"BitBtn1"_s);
        const QPixmap pixmap = button->icon().pixmap(button->iconSize(), m_ratio);
        QCOMPARE(pixmap.size(), button->iconSize() * m_ratio);
        QCOMPARE(colours(argb(pixmap)), ok);
        QVERIFY(paintedAt(argb(button->grab()), argb(pixmap)));
    }
}

QTEST_MAIN(TestScreenScale)
#include "tst_screenscale.moc"
