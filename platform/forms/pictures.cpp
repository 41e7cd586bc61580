// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/pictures.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The largest side of a picture drawn, in device pixels.
constexpr int MaxSide = 4096;

// Each device pixel takes the picture pixel it falls in: a picture pixel
// becomes a block of whole device pixels, one or two wide at 1.5.
QImage repeated(const QImage& picture, QSize size)
{
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    QImage result(size, QImage::Format_ARGB32);
    if (result.isNull())
        return result; // too large to allocate
    for (int y = 0; y < size.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(
            source.constScanLine(int(qint64(y) * source.height() / size.height())));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            out[x] = in[qint64(x) * source.width() / size.width()];
    }
    return result;
}

class Picture {
public:
    explicit Picture(const QString& path) : m_path(path), m_bitmap(path)
    {
        if (!path.endsWith(u".xpm"_s))
            return;
        const QImage fine(path.chopped(4) + u".png"_s);
        if (!fine.isNull() && !m_bitmap.isNull() && fine.width() % m_bitmap.width() == 0 &&
            fine.size() == m_bitmap.size() * (fine.width() / m_bitmap.width()))
            m_fine = fine;
    }

    const QString& path() const { return m_path; }
    QSize size() const { return m_bitmap.size(); }
    bool isNull() const { return m_bitmap.isNull(); }

    QImage drawn(QSize size) const
    {
        if (size.isEmpty())
            return {};
        if (size == m_bitmap.size())
            return m_bitmap;
        if (!m_fine.isNull())
            return m_fine.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (size.width() > m_bitmap.width())
            return repeated(m_bitmap, size);
        return m_bitmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

private:
    QString m_path;
    QImage m_bitmap;
    QImage m_fine;
};

QImage inColour(QImage image, const QColor& colour)
{
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    painter.end();
    return image;
}

class PictureEngine final : public QIconEngine {
public:
    PictureEngine(const QString& path, std::optional<QColor> tint) : m_picture(path), m_tint(tint)
    {
    }

    QIconEngine* clone() const override { return new PictureEngine(*this); }
    QString key() const override { return u"OrvalisPicture"_s; }
    bool isNull() override { return m_picture.isNull(); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {m_picture.size()}; }

    // The picture's shape within `size`; a size that differs from it only by
    // rounding (6 x 4 at 1.25 is asked for as 8 x 5) is drawn as asked.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const QSize fitted = m_picture.size().scaled(size, Qt::KeepAspectRatio);
        if (size.width() - fitted.width() <= 1 && size.height() - fitted.height() <= 1)
            return size;
        return fitted;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels already: QIcon::pixmap() multiplies by the
    // ratio before it asks.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        if (m_picture.isNull())
            return {};
        const QSize drawnSize = actualSize(size, mode, QIcon::Off);
        // No screen asks for more; a larger size would only try the
        // allocator (and abort a sanitizer build).
        if (drawnSize.width() > MaxSide || drawnSize.height() > MaxSide)
            return {};
        const QString cacheKey = u"orvalis-picture:%1:%2x%3:%4:%5"_s.arg(m_picture.path())
                                     .arg(drawnSize.width())
                                     .arg(drawnSize.height())
                                     .arg(int(mode))
                                     .arg(m_tint ? m_tint->rgba() : 0, 0, 16);
        QPixmap result;
        if (!QPixmapCache::find(cacheKey, &result)) {
            QImage image = m_picture.drawn(drawnSize);
            if (m_tint)
                image = inColour(image, *m_tint);
            result = QPixmap::fromImage(image);
            if (!m_tint && mode != QIcon::Normal && qobject_cast<QApplication*>(qApp)) {
                QStyleOption option;
                option.palette = QApplication::palette();
                result = QApplication::style()->generatedIconPixmap(mode, result, &option);
            }
            QPixmapCache::insert(cacheKey, result);
        }
        result.setDevicePixelRatio(scale);
        return result;
    }

private:
    Picture m_picture;
    std::optional<QColor> m_tint;
};

} // namespace

namespace Pictures {

QIcon icon(const QString& path)
{
    return QIcon(new PictureEngine(path, std::nullopt));
}

QIcon tinted(const QString& path, const QColor& colour)
{
    return QIcon(new PictureEngine(path, colour));
}

QCursor cursor(const QString& path, QPoint hotSpot, qreal devicePixelRatio)
{
    const Picture picture(path);
    if (picture.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(picture.drawn(picture.size() * devicePixelRatio));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return QCursor(pixmap, hotSpot.x(), hotSpot.y());
}

} // namespace Pictures
