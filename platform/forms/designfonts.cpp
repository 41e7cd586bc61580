// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/designfonts.h"

#include <QColor>
#include <QVariant>
#include <QWidget>

namespace {

void applyTo(QWidget* widget)
{
    const QVariant pixels = widget->property("pixelSize");
    if (pixels.isValid()) {
        QFont font = widget->font();
        font.setPixelSize(pixels.toInt());
        widget->setFont(font);
    }
    const QVariant color = widget->property("textColor");
    if (color.isValid()) {
        widget->setPalette(withTextColor(widget->palette(), color.value<QColor>()));
    }
    const QVariant background = widget->property("backgroundColor");
    if (background.isValid()) {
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
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(group, role, color);
    }
    return palette;
}

void applyDesignFonts(QWidget* root)
{
    applyTo(root);
    const auto children = root->findChildren<QWidget*>();
    for (QWidget* child : children)
        applyTo(child);
}
