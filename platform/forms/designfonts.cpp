#include "platform/forms/designfonts.h"

#include <QApplication>
#include <QColor>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr QPalette::ColorRole TextRoles[] = {QPalette::WindowText, QPalette::Text,
                                             QPalette::ButtonText};

void applyTo(QWidget* widget, bool designed)
{
    const QVariant pixels = widget->property("pixelSize");
    if (pixels.isValid()) {
        QFont font = widget->font();
        font.setPixelSize(pixels.toInt());
        widget->setFont(font);
    }
    const QVariant color = widget->property("textColor");
    if (color.isValid())
        widget->setPalette(withDesignedTextColor(widget, color.value<QColor>()));
    // A designed fill under another palette would be the one light patch of
    // a dark window, under that palette's light text.
    const QVariant background = widget->property("backgroundColor");
    if (background.isValid() && designed) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, background.value<QColor>());
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
}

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
    const bool designed = keepsDesignedColors(QGuiApplication::palette());
    applyTo(root, designed);
    const auto children = root->findChildren<QWidget*>();
    for (QWidget* child : children)
        applyTo(child, designed);
}
