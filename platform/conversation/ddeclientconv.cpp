// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/conversation/ddeclientconv.h"

#include "ddeserverproxy.h"
#include "platform/conversation/ddenames.h"
#include "platform/conversation/detachedprogram.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The longest a connect waits for the bus and then the server to answer.
constexpr int ConnectBoundMs = 2000;
// How long a connect that gave up still listens for the server's answer.
constexpr int LateGrantMs = 25000;
// How often a launch looks whether the started program is still there.
constexpr int ExitPollMs = 20;

QDBusConnection sessionBus()
{
    return QDBusConnection::sessionBus();
}

int remainingMs(const QDeadlineTimer& deadline)
{
    return int(std::max<qint64>(deadline.remainingTime(), 1));
}

// Lets the event loop run until the call has its answer or the deadline has
// passed: windows repaint meanwhile, user input waits. True if it answered.
bool waitForReply(const QDBusPendingCall& call, const QDeadlineTimer& deadline)
{
    if (call.isFinished())
        return true;
    QEventLoop loop;
    // A watcher on a call that has just finished still reports it, from the
    // loop, so the loop cannot miss the answer.
    QDBusPendingCallWatcher answer(call);
    QObject::connect(&answer, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(remainingMs(deadline));
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return call.isFinished();
}

// Answers the owner's unique name, or the error NameHasNoOwner.
QDBusPendingCall askOwner(const QDBusConnection& bus, const QString& name, int timeoutMs)
{
    QDBusMessage ask =
        QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                       u"org.freedesktop.DBus"_s, u"GetNameOwner"_s);
    ask << name;
    return bus.asyncCall(ask, timeoutMs);
}

// Only the contract's answer grants a conversation: one id, not 0. An answer
// with more values than that is not one.
bool isGrant(const QDBusPendingReply<qulonglong>& reply)
{
    return reply.isValid() && reply.reply().signature() == u"t"_s && reply.value() != 0;
}

// Runs the loop until the name has an owner, the program has exited or the
// time is up, whichever comes first.
void waitForServer(const QDBusServiceWatcher& arrival, const QString& name,
                   const DetachedProgram& program, int timeoutMs)
{
    if (program.hasExited())
        return;
    QEventLoop loop;
    QObject::connect(&arrival, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    // The program may have taken the name before the watch was in place.
    QDBusPendingCallWatcher owner(askOwner(arrival.connection(), name, timeoutMs));
    QObject::connect(&owner, &QDBusPendingCallWatcher::finished, &loop,
                     [&loop](QDBusPendingCallWatcher* call) {
                         if (!call->isError())
                             loop.quit();
                     });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, &program] {
        if (program.hasExited())
            loop.quit();
    });
    poll.start(ExitPollMs);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

DdeClientConv::DdeClientConv(QString service, QObject* parent)
    : QObject(parent), m_service(std::move(service))
{
}

DdeClientConv::~DdeClientConv()
{
    blockSignals(true);
    closeLink();
}

bool DdeClientConv::openLink()
{
    if (isOpen() || m_opening)
        return false;
    if (m_service.isEmpty())
        return false;
    const QScopedValueRollback opening(m_opening, true);
    watchServiceOwner();
    if (connectToService())
        return true;
    if (m_serviceApplication.isEmpty() && m_service.isEmpty())
        return false;
    return launchServiceApplication() && connectToService();
}

void DdeClientConv::closeLink()
{
    if (isOpen()) {
        // Nothing waits for the reply: the server may be busy or gone.
        m_server->Disconnect(m_conversation);
        markClosed();
    }
    m_service.clear();
}

bool DdeClientConv::pokeData(const QString& item, const QString& format, const QByteArray& data)
{
    if (!isOpen() || m_waiting || !sessionBus().isConnected())
        return false;
    m_server->setTimeout(m_executeTimeout);
    auto* answer =
        new QDBusPendingCallWatcher(m_server->Poke(m_conversation, item, format, data), this);
    connect(answer, &QDBusPendingCallWatcher::finished, answer, &QObject::deleteLater);
    return true;
}

bool DdeClientConv::executeMacro(const QByteArray& command, bool wait)
{
    if (!isOpen() || m_waiting)
        return false;
    if (!sessionBus().isConnected())
        return false;
    const qsizetype end = command.indexOf('\0');
    QByteArray data = end < 0 ? command : command.left(end);
    data.append('\0');

    m_waiting = wait;
    m_server->setTimeout(m_executeTimeout);
    auto* completion = new QDBusPendingCallWatcher(m_server->Execute(m_conversation, data), this);
    connect(completion, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                m_waiting = false;
                Q_EMIT transactionCompleted();
            });
    return true;
}

// The name must have an owner, and the owner must grant a conversation, all
// within the connect's bound.
bool DdeClientConv::connectToService()
{
    const QDBusConnection bus = sessionBus();
    if (!bus.isConnected())
        return false;
    const QDeadlineTimer deadline(ConnectBoundMs);
    const QDBusPendingReply<QString> owner =
        askOwner(bus, DdeNames::busNameFor(m_service), remainingMs(deadline));
    if (!waitForReply(owner, deadline) || owner.isError())
        return false;

    DdeServerProxy* server = serverAt(owner.value());
    // The call outlives the bound, so that a late grant is seen and ended.
    server->setTimeout(LateGrantMs);
    const QDBusPendingReply<qulonglong> granted = server->Connect(QString());
    if (!waitForReply(granted, deadline)) {
        endLateGrant(granted, owner.value());
        return false;
    }
    if (!isGrant(granted))
        return false;
    m_owner = owner.value();
    m_conversation = granted.value();
    return true;
}

// The command line is split like a shell's, but no shell runs it.
bool DdeClientConv::launchServiceApplication()
{
    const QDBusConnection bus = sessionBus();
    const QString name = DdeNames::busNameFor(m_service);
    // In place before the start, so that the program cannot come up unseen.
    const QDBusServiceWatcher arrival(name, bus, QDBusServiceWatcher::WatchForRegistration);
    const std::optional<DetachedProgram> program =
        DetachedProgram::start(m_serviceApplication.isEmpty() ? m_service : m_serviceApplication);
    if (!program)
        return false;
    if (bus.isConnected())
        waitForServer(arrival, name, *program, m_launchTimeout);
    return true;
}

// Addressed to the owner's unique name: the conversation belongs to the
// connection that granted it, and a proxy for a unique name has no owner to
// look up (for a well-known name it would ask the bus and block until it
// answered).
DdeServerProxy* DdeClientConv::serverAt(const QString& owner)
{
    if (m_server && m_server->service() == owner)
        return m_server;
    delete m_server;
    m_server = new DdeServerProxy(owner, DdeNames::ObjectPath, sessionBus(), this);
    // Subscribing waits for the bus (not the server) once, just after the bus
    // has answered.
    connect(m_server, &DdeServerProxy::Disconnected, this, [this](qulonglong conversation) {
        if (isOpen() && conversation == m_conversation)
            markClosed();
    });
    return m_server;
}

// A server that grants the conversation after the connect gave up would hold
// it for good, since nobody else knows its id: it is ended once granted.
void DdeClientConv::endLateGrant(const QDBusPendingCall& call, const QString& owner)
{
    auto* answer = new QDBusPendingCallWatcher(call, this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this, owner](QDBusPendingCallWatcher* late) {
                late->deleteLater();
                const QDBusPendingReply<qulonglong> granted = *late;
                // A server that hands out one id twice may have granted it anew.
                if (!isGrant(granted) || (owner == m_owner && granted.value() == m_conversation))
                    return;
                QDBusMessage end = QDBusMessage::createMethodCall(
                    owner, DdeNames::ObjectPath,
                    QLatin1StringView(DdeServerProxy::staticInterfaceName()), u"Disconnect"_s);
                end << granted.value();
                sessionBus().send(end);
            });
}

void DdeClientConv::watchServiceOwner()
{
    if (m_ownerWatch)
        return;
    m_ownerWatch = new QDBusServiceWatcher(DdeNames::busNameFor(m_service), sessionBus(),
                                           QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_ownerWatch, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (isOpen() && newOwner != m_owner)
                    markClosed();
            });
}

void DdeClientConv::markClosed()
{
    m_conversation = 0;
    m_owner.clear();
    Q_EMIT conversationClosed();
}
