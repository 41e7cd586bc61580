// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/keyrouter.h"

#include "platform/forms/virtualkey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace {

constexpr Qt::KeyboardModifiers ShortcutModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The widget that Qt delivers a key event to first; as long as the key is
// not accepted it then goes on to that widget's parents.
QWidget* firstReceiver()
{
    if (QWidget* grabber = QWidget::keyboardGrabber())
        return grabber;
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

bool isFirstDelivery(const QWidget* receiver)
{
    const QWidget* first = firstReceiver();
    return receiver == first || (!first && receiver->isWindow());
}

// The text that a changed key would have typed, for the keys whose text a
// control needs (a text box inserts the text, not the key).
QString textOf(quint16 key, Qt::KeyboardModifiers shift)
{
    if (shift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    if (key >= VirtualKey::KeyA && key < VirtualKey::KeyA + 26) {
        const QChar letter(u'a' + (key - VirtualKey::KeyA));
        return shift & Qt::ShiftModifier ? QString(letter.toUpper()) : QString(letter);
    }
    if (key >= VirtualKey::Key0 && key < VirtualKey::Key0 + 10 && !(shift & Qt::ShiftModifier))
        return QString(QChar(u'0' + (key - VirtualKey::Key0)));
    switch (key) {
    case VirtualKey::Space:
        return u" "_s;
    case VirtualKey::Tab:
        return u"\t"_s;
    case VirtualKey::Return:
        return u"\r"_s;
    default:
        return {};
    }
}

} // namespace

KeyRouter::KeyRouter(QWidget* window) : QObject(window), m_window(window)
{
    // On the application, not the window: the preview must see a key before
    // the control it is sent to.
    qApp->installEventFilter(this);
}

KeyRouter::~KeyRouter()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void KeyRouter::setPreview(Handler keyDown, Handler keyUp)
{
    m_preview = {std::move(keyDown), std::move(keyUp)};
}

void KeyRouter::setControlHandlers(QWidget* control, Handler keyDown, Handler keyUp)
{
    if (!m_controls.contains(control))
        connect(control, &QObject::destroyed, this,
                [this, control] { m_controls.remove(control); });
    m_controls.insert(control, {std::move(keyDown), std::move(keyUp)});
}

void KeyRouter::reserveShortcut(const QKeySequence& shortcut)
{
    if (!shortcut.isEmpty() && !m_reserved.contains(shortcut))
        m_reserved.append(shortcut);
}

void KeyRouter::consumeShortcut(const QKeySequence& shortcut)
{
    auto* consumer = new QShortcut(shortcut, m_window);
    consumer->setContext(Qt::WindowShortcut);
    reserveShortcut(shortcut);
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        return leaveToShortcut(watched, static_cast<QKeyEvent*>(event));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return route(watched, static_cast<QKeyEvent*>(event));
    default:
        return false;
    }
}

bool KeyRouter::isReserved(const QKeyEvent& event) const
{
    const QKeyCombination pressed(event.modifiers() & ShortcutModifiers, Qt::Key(event.key()));
    for (const QKeySequence& shortcut : m_reserved) {
        if (shortcut.count() == 1 && shortcut[0] == pressed)
            return true;
    }
    return false;
}

// Before a key press is delivered Qt offers it to the focused widget as a
// ShortcutOverride; a widget that accepts it (a text box accepts Ctrl+X, its
// Cut key) gets the key instead of the shortcut. The override is kept from
// every widget of the window, so it stays unaccepted and Qt triggers the
// shortcut.
bool KeyRouter::leaveToShortcut(QObject* watched, QKeyEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !owner(widget) || !isReserved(*event))
        return false;
    event->ignore();
    return true;
}

bool KeyRouter::route(QObject* watched, QKeyEvent* event)
{
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (m_resending || !receiver || !isFirstDelivery(receiver))
        return false;
    QWidget* control = owner(receiver);
    if (!control)
        return false;
    const bool down = event->type() == QEvent::KeyPress;
    if (!down && event->isAutoRepeat())
        return false;
    const quint16 original = VirtualKey::fromEvent(*event);
    if (original == VirtualKey::None)
        return false;

    quint16 key = original;
    const QPointer<QWidget> target(receiver);
    runHandlers(down, control, key, event->modifiers());
    if (!target)
        return true; // a handler closed the control
    if (key == original)
        return false;
    if (key != VirtualKey::None)
        resend(target, *event, key);
    event->accept();
    return true;
}

void KeyRouter::runHandlers(bool down, QWidget* control, quint16& key, Qt::KeyboardModifiers shift)
{
    const QPointer<QWidget> sender(control);
    // Copies, as a handler may set new handlers.
    const Handlers preview = m_preview;
    if (const Handler& run = down ? preview.keyDown : preview.keyUp)
        run(m_window, key, shift);
    if (key == VirtualKey::None || !sender)
        return;
    const Handlers own = m_controls.value(sender);
    if (const Handler& run = down ? own.keyDown : own.keyUp)
        run(sender, key, shift);
}

// The control a key event belongs to: the receiver itself when it lies in the
// window; for the list of a combo box, which Qt shows as a window of its own,
// the combo box. A menu's popup is not part of the window: the menu has the
// keys while it is open.
QWidget* KeyRouter::owner(QWidget* receiver) const
{
    for (QWidget* widget = receiver; widget;) {
        QWidget* top = widget->window();
        if (top == m_window)
            return widget;
        if (top->windowType() != Qt::Popup || qobject_cast<QMenu*>(top))
            return nullptr;
        widget = top->parentWidget();
    }
    return nullptr;
}

void KeyRouter::resend(QWidget* receiver, const QKeyEvent& event, quint16 key)
{
    QKeyEvent replacement(event.type(), VirtualKey::toQtKey(key), event.modifiers(),
                          textOf(key, event.modifiers()), event.isAutoRepeat(), event.count());
    const QScopedValueRollback resending(m_resending, true);
    QCoreApplication::sendEvent(receiver, &replacement);
}
