// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A signal subscription (QDBusConnection::connect, QDBusServiceWatcher) sends
// its match rule to the bus without waiting for the bus to take it. A signal
// sent from another connection in the meantime is not delivered. The bus
// handles one connection's messages in order, so once a call sent after the
// subscriptions is answered, the bus has them.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

namespace busorder {

inline bool subscriptionsInPlace(const QDBusConnection& bus)
{
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    return bus.call(ping).type() == QDBusMessage::ReplyMessage;
}

} // namespace busorder
