#include "keybutton.h"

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
