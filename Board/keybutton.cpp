#include "keybutton.h"

#include "glyphpainter.h"

#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <optional>

namespace {

// The character of a face written as keyCaption writes it: two spaces, the
// character (an ampersand doubled), two spaces.
std::optional<QChar> faceCharacter(const QString& caption)
{
    QString face = caption.trimmed();
    if (face == u"&&")
        face = QStringLiteral("&");
    if (face.size() != 1 || caption.size() < 5 || face.at(0).isSurrogate())
        return std::nullopt;
    return face.at(0);
}

} // namespace

KeyButton::KeyButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
}

void KeyButton::paintEvent(QPaintEvent* event)
{
    const std::optional<QChar> face = faceCharacter(text());
    if (!face || GlyphPainter::faceOf(font(), *face) == GlyphPainter::Face::Text) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    GlyphPainter::drawFace(&painter, font(), *face,
                           style()->subElementRect(QStyle::SE_PushButtonContents, &option, this));
}

void KeyButton::mousePressEvent(QMouseEvent* event)
{
    Q_EMIT mousePressed(event->button());
    if (event->button() == Qt::LeftButton)
        QPushButton::mousePressEvent(event);
}

// A double press is a press: the second press of a quick pair must switch the
// layout and click the key like the first one.
void KeyButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void KeyButton::mouseReleaseEvent(QMouseEvent* event)
{
    Q_EMIT mouseReleased(event->button());
    if (event->button() == Qt::LeftButton)
        QPushButton::mouseReleaseEvent(event);
}
