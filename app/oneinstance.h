// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// One keyboard per session. The keyboard that runs owns a bus name of its own
// on the session bus (not one of the word processor conversation's), and a
// later start asks it over the bus to show itself and then ends without
// having read or written anything. A keyboard on its way out gives the name
// up and refuses to show itself, so that it never takes a start with it; a
// start that finds no keyboard willing to show itself goes on as the program
// and waits in the bus's queue for the name.

#include <QDBusContext>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace KeyboardNames {

inline const QString BusName = QStringLiteral("org.orvalis.Keyboard");
inline const QString ObjectPath = QStringLiteral("/org/orvalis/Keyboard");
inline const QString Interface = QStringLiteral("org.orvalis.Keyboard");
// How a keyboard on its way out refuses Show.
inline const QString Ending = QStringLiteral("org.orvalis.Keyboard.Error.Ending");

} // namespace KeyboardNames

class OneInstance : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvalis.Keyboard")
public:
    explicit OneInstance(QObject* parent = nullptr);
    ~OneInstance() override;

    // Offers Show on the session bus and asks for the name, behind any
    // keyboard that has it. With askRunning, a keyboard that has the name is
    // asked to show itself: true when it did, and this start is to end.
    // False otherwise (no bus, no other keyboard, or one that did not
    // answer, or refused): this start goes on as the program.
    bool start(bool askRunning);

    // The window that Show brings back. Until there is one, Show does
    // nothing and succeeds: the window is about to be shown anyway.
    void setWindow(QWidget* window) { m_window = window; }

    // The program is on its way out: the name is given up at once and Show
    // is refused from now on.
    void end();
    bool isEnding() const { return m_ending; }

    // Un-minimises, raises and activates the window. Wayland has no request
    // that takes a window out of minimised, and weston none that activates
    // one: there a window that is not active is mapped afresh, shown
    // normal, which brings it in front (not while a modal window of ours
    // is open, which would go with it).
    static void bringBack(QWidget* window);

public Q_SLOTS:
    Q_SCRIPTABLE void Show();

Q_SIGNALS:
    // A later start asked this keyboard to show itself, and it did.
    void shown();

private:
    QPointer<QWidget> m_window;
    bool m_registered = false;
    bool m_ending = false;
};
