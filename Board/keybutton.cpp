#include "keybutton.h"

#include <QKeyEvent>
#include <QMouseEvent>

KeyButton::KeyButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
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
