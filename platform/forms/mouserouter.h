// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>

class QMouseEvent;
class QWidget;
class QWindow;

// Mouse events of one window, delivered the way the keyboard's case switch
// expects them:
//  - a left-button press captures the mouse for the pressed control until the
//    left button goes up: everything in between goes to that control, as Qt
//    does anyway;
//  - the other buttons capture nothing: while only they are held, every press,
//    move and release goes to the control under the pointer. A right button
//    held on one key and released over another is released on the other key;
//    a left click on a second key while the right button is held clicks that
//    second key. A release outside the window's controls reaches none of them.
//
// Qt grabs the mouse for the widget that got the first press of any button;
// the router takes over the events that this grab would misdeliver and sends
// them to the widget they belong to. A rerouted press gives the focus as a
// click does.
class MouseRouter : public QObject {
    Q_OBJECT
public:
    explicit MouseRouter(QWidget* window);
    ~MouseRouter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool route(QWidget* receiver, QMouseEvent* event);
    QWidget* underPointer(const QMouseEvent& event) const;
    void deliver(QWidget* target, const QMouseEvent& event);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_capture;
    // Set when the window has been given a mouse event and its first delivery
    // to a widget is still to come; later deliveries of that event are its
    // propagation to parent widgets.
    bool m_fresh = false;
    bool m_delivering = false;
};
