// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/activation.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

ActivationRecord::ActivationRecord() = default;

ActivationRecord& ActivationRecord::instance()
{
    static QPointer<ActivationRecord> record;
    if (!record) {
        record = new ActivationRecord;
        record->setParent(qApp);
    }
    return *record;
}

void ActivationRecord::setHandler(QWidget* window, std::function<void()> onActivate)
{
    if (!m_handlers.contains(window)) {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this, window] { m_handlers.remove(window); });
    }
    m_handlers.insert(window, std::move(onActivate));
}

int ActivationRecord::showModal(QDialog* dialog)
{
    dialog->installEventFilter(this);
    m_modals.append({dialog, m_current});
    // The handler runs when exec() shows the dialog (see eventFilter), not
    // when the window system activates it: that may come late or not at all.
    if (dialog->isVisible())
        enter(dialog);
    const int result = dialog->exec();
    leaveModal(dialog);
    // Not every window system gives the focus back to the window below (a bare
    // X server does not); the record already names it, so nothing runs.
    const QPointer<QWidget> below = m_current;
    if (below && below->isVisible() && !below->isMinimized())
        below->activateWindow();
    return result;
}

void ActivationRecord::reset()
{
    m_current = nullptr;
    m_modals.clear();
}

bool ActivationRecord::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    switch (event->type()) {
    case QEvent::WindowActivate:
        // A dialog closed before the window system got round to activating
        // it may still be told it is active; it no longer counts.
        if (widget->isVisible() && m_handlers.contains(widget))
            enter(widget);
        break;
    case QEvent::Show:
        if (!m_modals.isEmpty() && m_modals.last().dialog == widget)
            enter(widget);
        break;
    case QEvent::Hide:
        // The record goes back as soon as the dialog is closed: the window
        // below may be activated before exec() returns. A spontaneous hide is
        // the window system's (the program minimised), not a close.
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && !event->spontaneous())
            leaveModal(dialog);
        break;
    default:
        break;
    }
    return false;
}

void ActivationRecord::enter(QWidget* window)
{
    if (m_current == window)
        return;
    m_current = window;
    const auto handler = m_handlers.value(window);
    if (handler)
        handler();
}

void ActivationRecord::leaveModal(QDialog* dialog)
{
    for (qsizetype i = m_modals.size() - 1; i >= 0; --i) {
        if (m_modals.at(i).dialog == dialog) {
            m_current = m_modals.at(i).below;
            m_modals.remove(i, m_modals.size() - i);
            return;
        }
    }
}
