// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QDialog;
class QWidget;

// The program's record of which of its windows holds the focus. A window's
// activation handler runs only when the focus enters it while the record names
// another window or none. A modal window takes the record while it is shown
// (its handler runs on each opening) and gives it back when it closes, so the
// window below it is not "activated" again: the main window's handler runs
// exactly once per run.
//
// Only registered windows (setHandler) and dialogs shown through showModal
// take the record. Any other window of the process (a font dialog, a message
// box, a help window) and other programs leave it alone, so coming back from
// them runs nothing. Register a window before it is first shown.
class ActivationRecord : public QObject {
    Q_OBJECT
public:
    static ActivationRecord& instance();

    void setHandler(QWidget* window, std::function<void()> onActivate);
    QWidget* current() const { return m_current; }

    // Shows the dialog modally under the rules above and returns its result.
    // The dialog's handler (if it has one) runs as the dialog is shown, and
    // when it closes the window below is activated again.
    int showModal(QDialog* dialog);

    // Forgets the record (tests start each case from "no window").
    void reset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Modal {
        QPointer<QDialog> dialog;
        QPointer<QWidget> below;
    };

    ActivationRecord();
    void enter(QWidget* window);
    void leaveModal(QDialog* dialog);

    QPointer<QWidget> m_current;
    QHash<QWidget*, std::function<void()>> m_handlers;
    QList<Modal> m_modals;
};
