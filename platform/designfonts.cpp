#include "designfonts.h"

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
        QPalette palette = widget->palette();
        const QColor c = color.value<QColor>();
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(group, role, c);
        }
        widget->setPalette(palette);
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

void applyDesignFonts(QWidget* root)
{
    applyTo(root);
    const auto children = root->findChildren<QWidget*>();
    for (QWidget* child : children)
        applyTo(child);
}
