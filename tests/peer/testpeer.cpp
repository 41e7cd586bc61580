#include "testpeer.h"

#include "ddeserveradaptor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>

#include <cstdlib>

using namespace Qt::StringLiterals;

TestPeer::TestPeer(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_log(m_options.logFile)
{
    new DdeServerAdaptor(this);
}

bool TestPeer::start()
{
    if (!m_options.logFile.isEmpty() && !m_log.open(QIODevice::Append | QIODevice::Text))
        return false;
    if (!QDBusConnection::sessionBus().registerObject(u"/org/orvalis/DDE"_s, this))
        return false;
    QTimer::singleShot(m_options.ownDelayMs, this, &TestPeer::ownName);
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
    m_open.insert(m_next);
    return m_next++;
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
    if (m_options.refuseExecute)
        sendErrorReply(u"org.orvalis.DDE.Error.NotProcessed"_s, u"Not carried out"_s);
    afterExecute(conversation);
}

void TestPeer::Disconnect(qulonglong conversation)
{
    log(u"Disconnect %1"_s.arg(conversation));
    m_open.remove(conversation);
}

void TestPeer::afterExecute(qulonglong conversation)
{
    ++m_executes;
    if (m_executes == m_options.disconnectAfter) {
        m_open.remove(conversation);
        Q_EMIT Disconnected(conversation);
    }
    // Once the reply to this call is out.
    if (m_executes == m_options.quitAfter)
        QTimer::singleShot(0, this, &TestPeer::quit);
}

void TestPeer::quit()
{
    for (qulonglong conversation : std::as_const(m_open))
        Q_EMIT Disconnected(conversation);
    m_open.clear();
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
