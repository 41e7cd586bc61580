// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/oneinstance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// A keyboard that is up answers within milliseconds; one still starting
// answers once its event loop runs (the link's first wait included). One
// that does not answer in this time counts as not running.
constexpr int ShowTimeoutMs = 20000;

} // namespace

OneInstance::OneInstance(QObject* parent) : QObject(parent) {}

OneInstance::~OneInstance()
{
    end();
    if (m_registered)
        QDBusConnection::sessionBus().unregisterObject(KeyboardNames::ObjectPath);
}

bool OneInstance::start(bool askRunning)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // The object first, so that a start that finds the name ours finds Show.
    m_registered = bus.registerObject(KeyboardNames::ObjectPath, KeyboardNames::Interface, this,
                                      QDBusConnection::ExportScriptableSlots);
    const auto claim = bus.interface()->registerService(
        KeyboardNames::BusName, QDBusConnectionInterface::QueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!claim.isValid() || claim.value() != QDBusConnectionInterface::ServiceQueued || !askRunning)
        return false;
    // Asked of the owner's unique name: should the name pass to us meanwhile,
    // the call must not come back to ourselves.
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(KeyboardNames::BusName);
    if (!owner.isValid() || owner.value().isEmpty() || owner.value() == bus.baseService())
        return false;
    const QDBusMessage reply =
        bus.call(QDBusMessage::createMethodCall(owner.value(), KeyboardNames::ObjectPath,
                                                KeyboardNames::Interface, u"Show"_s),
                 QDBus::Block, ShowTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return false;
    // We end: out of the queue now rather than when the connection goes.
    end();
    return true;
}

void OneInstance::end()
{
    if (m_ending)
        return;
    m_ending = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface())
        bus.interface()->unregisterService(KeyboardNames::BusName);
}

void OneInstance::Show()
{
    if (m_ending) {
        sendErrorReply(KeyboardNames::Ending, u"This keyboard is on its way out."_s);
        return;
    }
    if (m_window)
        bringBack(m_window);
    Q_EMIT shown();
}

void OneInstance::bringBack(QWidget* window)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (QGuiApplication::platformName().startsWith(u"wayland"_s)) {
        // Hiding the window would hide a modal window of ours with it, in
        // the middle of its exec().
        if (!window->isActiveWindow() && !modal) {
            window->hide();
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->show();
        }
    } else {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
    }
    window->raise();
    window->activateWindow();
    // A modal window of ours stays on top of the window it belongs to.
    if (modal && modal != window) {
        modal->raise();
        modal->activateWindow();
    }
}
