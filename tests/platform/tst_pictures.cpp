// SPDX-License-Identifier: GPL-3.0-or-later
// The program's pictures at every screen scale: pixel art in whole device
// pixels, geometry from its fine drawing, the greyed look and the cursor.
#include "platform/forms/pictures.h"

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QSet<QRgb> colours(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> result;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            result.insert(argb.pixel(x, y));
    return result;
}

bool hasPartialOpacity(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (const int alpha = qAlpha(argb.pixel(x, y)); alpha > 0 && alpha < 255)
                return true;
    return false;
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pixelArtInWholeDevicePixels_data();
    void pixelArtInWholeDevicePixels();
    void geometryFromItsFineDrawing_data();
    void geometryFromItsFineDrawing();
    void tintedKeepsTheOpacity_data();
    void tintedKeepsTheOpacity();
    void cursorForTheScreen_data();
    void cursorForTheScreen();
    void missingPicture();
    void sizesOutOfReach();

private:
    void addRatios();

    QTemporaryDir m_dir;
    QString m_art;   // 6 x 4, every pixel a colour of its own, (0, 0) transparent
    QString m_shape; // 8 x 8 red, with a fine drawing 8 times as large in blue
    QImage m_artImage;
};

void TestPictures::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_artImage = QImage(6, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            m_artImage.setPixel(x, y, qRgb(40 * x, 60 * y, 200));
    m_artImage.setPixel(0, 0, qRgba(0, 0, 0, 0));
    m_art = m_dir.filePath(u"art.xpm"_s);
    QVERIFY(m_artImage.save(m_art, "XPM"));
    m_artImage = QImage(m_art).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(colours(m_artImage).size(), 24);

    QImage bitmap(8, 8, QImage::Format_ARGB32);
    bitmap.fill(Qt::red);
    m_shape = m_dir.filePath(u"shape.xpm"_s);
    QVERIFY(bitmap.save(m_shape, "XPM"));
    // The left half filled; the right half a triangle whose slope a reduction
    // smooths.
    QImage fine(64, 64, QImage::Format_ARGB32);
    fine.fill(Qt::transparent);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (x < 32 || x - 32 < y / 2)
                fine.setPixel(x, y, qRgb(0, 0, 255));
    QVERIFY(fine.save(m_dir.filePath(u"shape.png"_s), "PNG"));
}

void TestPictures::addRatios()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("as drawn") << 1.0;
    QTest::newRow("one and a quarter") << 1.25;
    QTest::newRow("one and a half") << 1.5;
    QTest::newRow("twice") << 2.0;
    QTest::newRow("three times") << 3.0;
}

void TestPictures::pixelArtInWholeDevicePixels_data()
{
    addRatios();
}

// Every picture pixel becomes a block of whole device pixels, as wide as the
// ratio rounded down or up, in its own colour: nothing blended, nothing lost.
void TestPictures::pixelArtInWholeDevicePixels()
{
    QFETCH(qreal, ratio);
    const QPixmap pixmap = Pictures::icon(m_art).pixmap(QSize(6, 4), ratio);
    QCOMPARE(pixmap.size(), QSize(6, 4) * ratio);
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(colours(image), colours(m_artImage));
    const int narrow = int(std::floor(ratio));
    const int wide = int(std::ceil(ratio));
    for (QRgb colour : colours(m_artImage)) {
        QRect block;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == colour) {
                    block |= QRect(x, y, 1, 1);
                    ++count;
                }
        QCOMPARE(count, block.width() * block.height());
        QVERIFY2(block.width() == narrow || block.width() == wide,
                 qPrintable(u"%1"_s.arg(block.width())));
        QVERIFY2(block.height() == narrow || block.height() == wide,
                 qPrintable(u"%1"_s.arg(block.height())));
    }
}

void TestPictures::geometryFromItsFineDrawing_data()
{
    addRatios();
}

// At its own size the picture is its bitmap; at any other the fine drawing
// reduced: straight edges on whole device pixels stay sharp, the slope is
// smoothed.
void TestPictures::geometryFromItsFineDrawing()
{
    QFETCH(qreal, ratio);
    const QPixmap pixmap = Pictures::icon(m_shape).pixmap(QSize(8, 8), ratio);
    QCOMPARE(pixmap.size(), QSize(8, 8) * ratio);
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    if (ratio == 1.0) {
        QCOMPARE(colours(image), QSet<QRgb>{qRgb(255, 0, 0)});
        return;
    }
    QVERIFY(hasPartialOpacity(image));
    const int half = int(4 * ratio);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < half; ++x)
            QCOMPARE(image.pixel(x, y), qRgb(0, 0, 255));
}

void TestPictures::tintedKeepsTheOpacity_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QIcon::Mode>("mode");
    QTest::newRow("disabled, as drawn") << 1.0 << QIcon::Disabled;
    QTest::newRow("disabled, twice") << 2.0 << QIcon::Disabled;
    QTest::newRow("disabled, one and a half") << 1.5 << QIcon::Disabled;
    QTest::newRow("normal, twice") << 2.0 << QIcon::Normal;
}

void TestPictures::tintedKeepsTheOpacity()
{
    QFETCH(qreal, ratio);
    QFETCH(QIcon::Mode, mode);
    const QColor grey(120, 120, 120);
    const QImage plain = Pictures::icon(m_art)
                             .pixmap(QSize(6, 4), ratio)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    const QImage tinted = Pictures::tinted(m_art, grey)
                              .pixmap(QSize(6, 4), ratio, mode)
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(tinted.size(), plain.size());
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb pixel = tinted.pixel(x, y);
            QCOMPARE(qAlpha(pixel), qAlpha(plain.pixel(x, y)));
            if (qAlpha(pixel) > 0)
                QCOMPARE(QColor(pixel).rgb(), grey.rgb());
        }
}

void TestPictures::cursorForTheScreen_data()
{
    addRatios();
}

void TestPictures::cursorForTheScreen()
{
    QFETCH(qreal, ratio);
    const QCursor cursor = Pictures::cursor(m_art, QPoint(1, 2), ratio);
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QCOMPARE(cursor.hotSpot(), QPoint(1, 2));
    QCOMPARE(cursor.pixmap().size(), QSize(6, 4) * ratio);
    QCOMPARE(cursor.pixmap().devicePixelRatio(), ratio);
    QCOMPARE(colours(cursor.pixmap().toImage()), colours(m_artImage));
}

void TestPictures::missingPicture()
{
    const QString missing = m_dir.filePath(u"missing.xpm"_s);
    QVERIFY(Pictures::icon(missing).isNull());
    QVERIFY(Pictures::icon(missing).pixmap(QSize(16, 16), 2.0).isNull());
    QVERIFY(Pictures::tinted(missing, Qt::gray).pixmap(QSize(16, 16)).isNull());
    QCOMPARE(Pictures::cursor(missing, QPoint(0, 0), 2.0).shape(), Qt::ArrowCursor);
}

// A size no screen asks for draws nothing rather than failing; a huge one
// is not even tried.
void TestPictures::sizesOutOfReach()
{
    const QIcon icon = Pictures::icon(m_art);
    QVERIFY(icon.pixmap(QSize(0, 0)).isNull());
    QVERIFY(icon.pixmap(QSize(-4, 6)).isNull());
    QVERIFY(icon.pixmap(QSize(1 << 20, 1 << 20)).isNull());
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
