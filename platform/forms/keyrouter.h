// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

// Key events of one window, delivered as the program's handlers expect them:
//  - key preview: the window's key-down and key-up handlers see every key of
//    every control in the window before the control's own handlers do;
//  - a control's key handlers run next, and a key-down handler may change the
//    key; the control then processes the changed key (a key changed to
//    VirtualKey::None is not processed at all);
//  - a key held down gives repeated key-downs and a single key-up (the
//    auto-repeat releases are dropped);
//  - reserved shortcuts (the menu's) reach their actions from every control,
//    also where a text widget would claim the key for itself (Ctrl+X).
//
// Shortcuts are matched by Qt before any key event is delivered, so a key that
// triggers an action (a menu item's shortcut, Alt+letter on a menu bar item)
// never reaches the handlers; its release does, as with Windows menus. Qt's
// QMenuBar runs an item without a submenu at once on Alt+its letter and opens
// an item's submenu on Alt+its letter, so menu bar mnemonics need nothing here
// as long as the bar is drawn by Qt (setNativeMenuBar(false)). While a menu is
// open it has the keys and the handlers see none; the open list of a combo box
// counts as part of the box.
//
// The window creates one router (it is the router's parent), then:
//   router->setPreview(FormKeyDown, FormKeyUp);
//   router->setControlHandlers(phraseBox, OutputMemo1KeyDown, OutputMemo1KeyUp);
//   router->reserveShortcut(action->shortcut());  // every menu shortcut
//   router->consumeShortcut(Qt::Key_F1);          // a key bound to a menu title
class KeyRouter : public QObject {
    Q_OBJECT
public:
    // key: the virtual-key code (VirtualKey), passed by reference. The sender
    // is the window for the preview and the control for a control's handlers.
    using Handler = std::function<void(QObject* sender, quint16& key, Qt::KeyboardModifiers shift)>;

    explicit KeyRouter(QWidget* window);
    ~KeyRouter() override;

    void setPreview(Handler keyDown, Handler keyUp);
    // The control that receives the key events: for an editable combo box the
    // box itself, not its line edit.
    void setControlHandlers(QWidget* control, Handler keyDown, Handler keyUp);
    // A single key combination that no control of the window may claim for
    // itself, so that Qt gives it to the shortcut (a QAction's) that has it.
    void reserveShortcut(const QKeySequence& shortcut);
    // Reserves the key and gives it a window-wide shortcut that does nothing:
    // the key is consumed before the preview and the controls see it.
    void consumeShortcut(const QKeySequence& shortcut);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Handlers {
        Handler keyDown;
        Handler keyUp;
    };

    bool isReserved(const QKeyEvent& event) const;
    bool leaveToShortcut(QObject* watched, QKeyEvent* event);
    bool route(QObject* watched, QKeyEvent* event);
    void runHandlers(bool down, QWidget* control, quint16& key, Qt::KeyboardModifiers shift);
    QWidget* owner(QWidget* receiver) const;
    void resend(QWidget* receiver, const QKeyEvent& event, quint16 key);

    QPointer<QWidget> m_window;
    Handlers m_preview;
    QHash<QWidget*, Handlers> m_controls;
    QList<QKeySequence> m_reserved;
    bool m_resending = false;
};
