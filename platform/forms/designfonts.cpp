// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/designfonts.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr QPalette::ColorRole TextRoles[] = {QPalette::WindowText, QPalette::Text,
                                             QPalette::ButtonText};

void applyFont(QWidget* widget)
{
    const QVariant pixels = widget->property("pixelSize");
    if (pixels.isValid()) {
        QFont font = widget->font();
        font.setPixelSize(pixels.toInt());
        widget->setFont(font);
    }
}

void applyColors(QWidget* widget, bool designed)
{
    const QVariant color = widget->property("textColor");
    if (color.isValid())
        widget->setPalette(withDesignedTextColor(widget, color.value<QColor>()));
    // A designed fill under another palette would be the one light patch of
    // a dark window, under that palette's light text.
    const QVariant background = widget->property("backgroundColor");
    if (background.isValid()) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window,
                         designed ? background.value<QColor>()
                                  : QApplication::palette(widget).color(QPalette::Window));
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
}

// The colours only: by the time the palette changes, the program may have
// given a control a font of its own (the phrase box takes the export font).
void applyColorsToTree(QWidget* root)
{
    const bool designed = keepsDesignedColors(QGuiApplication::palette());
    applyColors(root, designed);
    const auto children = root->findChildren<QWidget*>();
    for (QWidget* child : children)
        applyColors(child, designed);
}

// Qt tells a new application palette to the windows alone; their controls
// only inherit it.
class PaletteFollower : public QObject {
public:
    PaletteFollower(QWidget* widget, std::function<void()> apply)
        : QObject(widget), m_window(widget->window()), m_apply(std::move(apply))
    {
        m_window->installEventFilter(this);
    }
    ~PaletteFollower() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::ApplicationPaletteChange)
            m_apply();
        return false;
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_apply;
};

} // namespace

QPalette withTextColor(QPalette palette, const QColor& color)
{
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        for (auto role : TextRoles)
            palette.setColor(group, role, color);
    }
    return palette;
}

QPalette withDesignedTextColor(const QWidget* widget, const QColor& color)
{
    if (keepsDesignedColors(QGuiApplication::palette()))
        return withTextColor(widget->palette(), color);
    // The palette's own text colours, set as the design's would be, so that
    // none of the design's stays from an earlier call or from a parent.
    const QPalette theme = QApplication::palette(widget);
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        for (auto role : TextRoles)
            palette.setColor(group, role, theme.color(group, role));
    }
    return palette;
}

bool keepsDesignedColors(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    const double windowLight = relativeLuminance(window);
    if (windowLight < relativeLuminance(text))
        return false;
    const bool extremeWindow = windowLight >= 0.95 || windowLight <= 0.01;
    return !(extremeWindow && contrastRatio(window, text) >= 15.0);
}

double relativeLuminance(const QColor& color)
{
    auto linear = [](float channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void applyDesignFonts(QWidget* root)
{
    applyFont(root);
    const auto children = root->findChildren<QWidget*>();
    for (QWidget* child : children)
        applyFont(child);
    applyColorsToTree(root);
    followPalette(root, [root] { applyColorsToTree(root); });
}

void followPalette(QWidget* widget, std::function<void()> apply)
{
    new PaletteFollower(widget, std::move(apply));
}
