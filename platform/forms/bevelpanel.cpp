// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/bevelpanel.h"

#include "platform/forms/accessiblefactory.h"
#include "platform/forms/glyphpainter.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace {

// A panel that holds controls is a frame around them; one that holds none
// shows a caption, and a screen reader reads it as a label: by its accessible
// name where it has one (a glyph says little), else by its caption.
class AccessiblePanel : public QAccessibleWidget {
public:
    explicit AccessiblePanel(BevelPanel* panel) : QAccessibleWidget(panel, QAccessible::Border) {}

    QAccessible::Role role() const override
    {
        return isCaption() ? QAccessible::StaticText : QAccessible::Border;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && isCaption() && widget()->accessibleName().isEmpty())
            return panel()->text();
        return QAccessibleWidget::text(t);
    }

private:
    BevelPanel* panel() const { return static_cast<BevelPanel*>(widget()); }
    bool isCaption() const
    {
        return panel()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
    }
};

} // namespace

BevelPanel::BevelPanel(QWidget* parent) : QFrame(parent)
{
    installAccessibleFactory<BevelPanel, AccessiblePanel>();
    setAutoFillBackground(true);
}

void BevelPanel::setOuterBevel(Bevel bevel)
{
    m_outer = bevel;
    update();
}

void BevelPanel::setInnerBevel(Bevel bevel)
{
    m_inner = bevel;
    update();
}

void BevelPanel::setSingleBorder(bool on)
{
    m_border = on;
    update();
}

void BevelPanel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
    if (accessibleName().isEmpty()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void BevelPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect r = rect().adjusted(0, 0, -1, -1);
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    auto drawBevel = [&](Bevel bevel) {
        if (bevel == None)
            return;
        const QColor topLeft = bevel == Raised ? light : shadow;
        const QColor bottomRight = bevel == Raised ? shadow : light;
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        r.adjust(1, 1, -1, -1);
    };
    if (m_border) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(r);
        r.adjust(1, 1, -1, -1);
    }
    drawBevel(m_outer);
    drawBevel(m_inner);
    if (!m_text.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        // A one-character caption is a code's glyph (the extended window's
        // preview): right to left, Qt would show a bracket's mirror.
        if (m_text.size() == 1)
            painter.setLayoutDirection(Qt::LeftToRight);
        if (m_text.size() == 1 &&
            GlyphPainter::faceOf(font(), m_text.at(0), r) != GlyphPainter::Face::Text)
            GlyphPainter::drawFace(&painter, font(), m_text.at(0), r);
        else
            painter.drawText(r, Qt::AlignCenter, m_text);
    }
}
