// SPDX-License-Identifier: GPL-3.0-or-later

#include "testpeer.h"

#include "ddeserveradaptor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTimer>

#include <cstdlib>
#include <limits>

using namespace Qt::StringLiterals;

TestPeer::TestPeer(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_log(m_options.logFile),
      m_openLog(m_options.openLogFile)
{
    new DdeServerAdaptor(this);
}

bool TestPeer::start()
{
    if (!m_options.logFile.isEmpty() && !m_log.open(QIODevice::Append | QIODevice::Text))
        return false;
    if (!m_options.openLogFile.isEmpty() && !m_openLog.open(QIODevice::Append | QIODevice::Text))
        return false;
    logOpenCount();
    if (!m_options.noObject &&
        !QDBusConnection::sessionBus().registerObject(u"/org/orvalis/DDE"_s, this))
        return false;
    if (!m_options.noName)
        QTimer::singleShot(m_options.ownDelayMs, this, &TestPeer::ownName);
    if (m_options.flood > 0 && m_options.floodDelayMs > 0)
        QTimer::singleShot(m_options.floodDelayMs, this, [this] { floodFrom(0); });
    return true;
}

void TestPeer::ownName()
{
    if (!QDBusConnection::sessionBus().registerService(m_options.service))
        std::exit(2);
}

qulonglong TestPeer::Connect(const QString& topic)
{
    log(u"Connect \"%1\""_s.arg(topic));
    if (m_options.hangConnect) {
        setDelayedReply(true);
        m_unanswered.append(message());
        return 0;
    }
    if (m_options.refuseConnect) {
        sendErrorReply(u"org.orvalis.DDE.Error.Refused"_s, u"Not today"_s);
        return 0;
    }
    if (m_options.zeroConversation)
        return 0;
    if (m_options.connectReply == u"largest"_s) {
        m_next = std::numeric_limits<qulonglong>::max();
    } else if (!m_options.connectReply.isEmpty()) {
        answerConnectWrongly(m_next);
        return 0;
    }
    if (m_options.connectDelayMs > 0) {
        // The conversation is the peer's from the moment it answers.
        setDelayedReply(true);
        QTimer::singleShot(m_options.connectDelayMs, this, [this, call = message()] {
            QDBusConnection::sessionBus().send(call.createReply(QVariant::fromValue(grant())));
        });
        return 0;
    }
    return grant();
}

void TestPeer::Execute(qulonglong conversation, const QByteArray& data)
{
    log(u"Execute %1 %2"_s.arg(conversation).arg(QString::fromLatin1(data.toHex())));
    if (!m_open.contains(conversation)) {
        sendErrorReply(u"org.orvalis.DDE.Error.NoConversation"_s, u"No such conversation"_s);
        return;
    }
    if (m_options.hangExecute) {
        setDelayedReply(true);
        m_unanswered.append(message());
        return;
    }
    if (!m_options.executeReply.isEmpty())
        answerExecuteWrongly();
    else if (m_options.refuseExecute)
        sendErrorReply(u"org.orvalis.DDE.Error.NotProcessed"_s, u"Not carried out"_s);
    afterExecute(conversation);
}

void TestPeer::Poke(qulonglong conversation, const QString& item, const QString& format,
                    const QByteArray& data)
{
    log(u"Poke %1 %2 %3 %4"_s.arg(conversation)
            .arg(item, format, QString::fromLatin1(data.toHex())));
    if (m_options.noPoke)
        sendErrorReply(QDBusError::UnknownMethod, u"No such method"_s);
    else if (!m_open.contains(conversation))
        sendErrorReply(u"org.orvalis.DDE.Error.NoConversation"_s, u"No such conversation"_s);
}

void TestPeer::Disconnect(qulonglong conversation)
{
    log(u"Disconnect %1"_s.arg(conversation));
    close(conversation);
}

qulonglong TestPeer::grant()
{
    const qulonglong conversation = m_next++;
    open(conversation);
    return conversation;
}

void TestPeer::open(qulonglong conversation)
{
    m_open.insert(conversation);
    logOpenCount();
}

void TestPeer::close(qulonglong conversation)
{
    if (m_open.remove(conversation))
        logOpenCount();
}

void TestPeer::logOpenCount()
{
    if (!m_openLog.isOpen())
        return;
    m_openLog.write(QByteArray::number(m_open.size()) + '\n');
    m_openLog.flush();
}

// A string, -1, two ids or nothing: none of them grants a conversation.
void TestPeer::answerConnectWrongly(qulonglong conversation)
{
    QVariantList values;
    if (m_options.connectReply == u"string"_s)
        values = {QString::number(conversation)};
    else if (m_options.connectReply == u"negative"_s)
        values = {qlonglong(-1)};
    else if (m_options.connectReply == u"several"_s)
        values = {QVariant::fromValue(conversation), QVariant::fromValue(conversation + 1)};
    setDelayedReply(true);
    connection().send(message().createReply(values));
}

void TestPeer::answerExecuteWrongly()
{
    if (m_options.executeReply == u"foreign-error"_s) {
        sendErrorReply(u"com.example.Word.Error.Busy"_s, u"Busy"_s);
        return;
    }
    setDelayedReply(true);
    connection().send(message().createReply(QVariantList{u"done"_s, 7u}));
}

void TestPeer::afterExecute(qulonglong conversation)
{
    ++m_executes;
    if (m_executes == 1 && m_options.flood > 0 && m_options.floodDelayMs == 0)
        floodFrom(conversation);
    if (m_executes == m_options.disconnectAfter) {
        close(conversation);
        Q_EMIT Disconnected(conversation);
    }
    if (m_executes == m_options.dieAfter)
        die();
    // Once the reply to this call is out.
    if (m_executes == m_options.quitAfter)
        QTimer::singleShot(0, this, &TestPeer::quit);
}

// Flooding its own conversation ends it: the first signal is the true one.
void TestPeer::floodFrom(qulonglong conversation)
{
    if (m_options.forgeOwnerChange) {
        forgeNameLoss();
        return;
    }
    const bool own = m_options.floodIds.isEmpty() || m_options.floodIds == u"own"_s;
    const bool unknown = m_options.floodIds == u"unknown"_s;
    if (own)
        close(conversation);
    for (int i = 0; i < m_options.flood; ++i) {
        if (own)
            Q_EMIT Disconnected(conversation);
        else if (unknown)
            Q_EMIT Disconnected(m_next + 1000 + qulonglong(i));
        else
            Q_EMIT Disconnected(m_options.floodIds.toULongLong());
    }
    log(u"Flooded %1"_s.arg(m_options.flood));
}

// What the bus says when the service's name loses its owner, said by someone
// else.
void TestPeer::forgeNameLoss()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage forged = QDBusMessage::createSignal(
        u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s, u"NameOwnerChanged"_s);
    forged << m_options.service << bus.interface()->serviceOwner(m_options.service).value()
           << QString();
    for (int i = 0; i < m_options.flood; ++i)
        bus.send(forged);
    log(u"Flooded %1"_s.arg(m_options.flood));
}

// Answers the call it is in, then goes without a word: no Disconnected, no
// reply to anything after. The reply is out once the bus has answered a call
// made after it.
void TestPeer::die()
{
    if (!isDelayedReply()) {
        setDelayedReply(true);
        connection().send(message().createReply());
    }
    connection().interface()->serviceOwner(u"org.freedesktop.DBus"_s);
    std::_Exit(3);
}

void TestPeer::quit()
{
    for (qulonglong conversation : std::as_const(m_open))
        Q_EMIT Disconnected(conversation);
    m_open.clear();
    logOpenCount();
    QDBusConnection::sessionBus().unregisterService(m_options.service);
    QCoreApplication::quit();
}

void TestPeer::log(const QString& line)
{
    if (!m_log.isOpen())
        return;
    m_log.write(line.toUtf8() + '\n');
    m_log.flush();
}
