// SPDX-License-Identifier: GPL-3.0-or-later

#include "Board/keybutton.h"

#include "platform/forms/glyphpainter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The character of a face written as keyCaption writes it: two spaces, the
// character (an ampersand doubled), two spaces.
std::optional<QChar> faceCharacter(const QString& caption)
{
    QString face = caption.trimmed();
    if (face == u"&&")
        face = u"&"_s;
    if (face.size() != 1 || caption.size() < 5 || face.at(0).isSurrogate())
        return std::nullopt;
    return face.at(0);
}

} // namespace

KeyButton::KeyButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setLayoutDirection(Qt::LeftToRight);
}

// A key is a key of a real keyboard, whatever the interface's direction. A
// right-to-left one (-reverse, a Hebrew translation, at start or later) would
// have Qt's text layout draw a bracket caption as its mirror, "(" as ")",
// while the key types its own code; and Qt's painter takes the application's
// direction, not the key's. So the key is drawn left to right throughout, as
// it always is.
void KeyButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setLayoutDirection(Qt::LeftToRight);
    QStyleOptionButton option;
    initStyleOption(&option);
    const std::optional<QChar> face = faceCharacter(text());
    // The caption is centred in the contents; all of the key can be seen.
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (!face ||
        GlyphPainter::faceOf(font(), *face, contents, rect()) == GlyphPainter::Face::Text) {
        painter.drawControl(QStyle::CE_PushButton, option);
        return;
    }
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    GlyphPainter::drawFace(&painter, font(), *face, contents, rect());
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

void KeyButton::keyPressEvent(QKeyEvent* event)
{
    QPushButton::keyPressEvent(event);
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && isDown())
        m_heldFromKeyboard = true;
}

// The click moves the focus to the phrase box before it has chosen the code
// to type, so the hold ends only once the click is done.
void KeyButton::keyReleaseEvent(QKeyEvent* event)
{
    const bool space = event->key() == Qt::Key_Space && !event->isAutoRepeat();
    m_releasing = space;
    QPushButton::keyReleaseEvent(event);
    m_releasing = false;
    if (space)
        endKeyboardHold();
}

// A key left some other way while held never clicks.
void KeyButton::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    if (!m_releasing)
        endKeyboardHold();
}

void KeyButton::endKeyboardHold()
{
    if (!m_heldFromKeyboard)
        return;
    m_heldFromKeyboard = false;
    Q_EMIT keyboardHoldEnded();
}
