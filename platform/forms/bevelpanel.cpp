#include "bevelpanel.h"

#include "glyphpainter.h"

#include <QPainter>

BevelPanel::BevelPanel(QWidget* parent) : QFrame(parent)
{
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
        if (m_text.size() == 1 &&
            GlyphPainter::faceOf(font(), m_text.at(0)) != GlyphPainter::Face::Text)
            GlyphPainter::drawFace(&painter, font(), m_text.at(0), r);
        else
            painter.drawText(r, Qt::AlignCenter, m_text);
    }
}
