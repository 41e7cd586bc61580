// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/mouserouter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QWidget>
#include <QWindow>

namespace {

bool isMouseEvent(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

bool isPress(const QEvent* event)
{
    return event->type() == QEvent::MouseButtonPress ||
           event->type() == QEvent::MouseButtonDblClick;
}

// What a spontaneous press does before the widget sees it: the first widget
// from the pressed one up to the window that takes the focus on a click gets
// it.
void giveClickFocus(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
            w->setFocus(Qt::MouseFocusReason);
            return;
        }
        if (w->isWindow())
            return;
    }
}

} // namespace

MouseRouter::MouseRouter(QWidget* window) : QObject(window), m_window(window)
{
    // On the application: the filter must see the event arrive at the window
    // and then its first delivery to a widget.
    qApp->installEventFilter(this);
}

MouseRouter::~MouseRouter()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool MouseRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (m_delivering || !m_window || !isMouseEvent(event))
        return false;
    if (watched->isWindowType()) {
        m_fresh = watched == m_window->windowHandle();
        return false;
    }
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (!m_fresh || !receiver)
        return false;
    m_fresh = false;
    if (receiver->window() != m_window || QApplication::activePopupWidget())
        return false;
    return route(receiver, static_cast<QMouseEvent*>(event));
}

bool MouseRouter::route(QWidget* receiver, QMouseEvent* event)
{
    const Qt::MouseButtons others = event->buttons() & ~event->button();
    if (event->type() == QEvent::MouseMove && event->buttons() == Qt::NoButton)
        return false; // no grab: Qt already sends it to the widget under the pointer
    if (isPress(event) && others == Qt::NoButton) {
        // The first button of a sequence; Qt sends it where the pointer is and
        // grabs the mouse for that widget.
        m_capture = event->button() == Qt::LeftButton ? receiver : nullptr;
        return false;
    }

    QWidget* target = m_capture ? m_capture.data() : underPointer(*event);
    if (isPress(event) && event->button() == Qt::LeftButton && !m_capture)
        m_capture = target;
    const bool leftUp =
        event->type() == QEvent::MouseButtonRelease && event->button() == Qt::LeftButton;
    if (leftUp || event->buttons() == Qt::NoButton)
        m_capture = nullptr;

    if (target == receiver)
        return false;
    if (target)
        deliver(target, *event);
    return true;
}

QWidget* MouseRouter::underPointer(const QMouseEvent& event) const
{
    const QPoint pos = m_window->mapFromGlobal(event.globalPosition()).toPoint();
    if (!m_window->rect().contains(pos))
        return nullptr;
    QWidget* child = m_window->childAt(pos);
    return child ? child : m_window.data();
}

void MouseRouter::deliver(QWidget* target, const QMouseEvent& event)
{
    const QPointF global = event.globalPosition();
    QMouseEvent copy(event.type(), target->mapFromGlobal(global), m_window->mapFromGlobal(global),
                     global, event.button(), event.buttons(), event.modifiers(),
                     event.pointingDevice());
    copy.setTimestamp(event.timestamp());
    if (isPress(&event))
        giveClickFocus(target);
    const QScopedValueRollback delivering(m_delivering, true);
    QCoreApplication::sendEvent(target, &copy);
}
