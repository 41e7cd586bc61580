// SPDX-License-Identifier: GPL-3.0-or-later

#include "word/wordserver.h"

#include "platform/conversation/ddenames.h"
#include "platform/core/codepage.h"
#include "wordserveradaptor.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringDecoder>

#include <dlfcn.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

using DdeNames::NoConversation;
using DdeNames::NotProcessed;
using DdeNames::Refused;

// The transaction's data is the command's text and one zero byte; none when it
// is anything else.
std::optional<QString> commandText(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > WordServer::MaxTransactionBytes || !data.endsWith('\0'))
        return std::nullopt;
    const QByteArrayView text = QByteArrayView(data).chopped(1);
    if (text.contains('\0'))
        return std::nullopt;
    return CodePage().toText(text.toByteArray());
}

// A Clipboard poke's text; none for another item, an unknown format or bytes
// that are not what the format says. Item and format are names, which DDE and
// MIME compare without regard to case.
std::optional<QString> clipboardText(const QString& item, const QString& format,
                                     const QByteArray& data)
{
    if (item.compare(DdeNames::ClipboardItem, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (format.compare(DdeNames::Windows1252Text, Qt::CaseInsensitive) == 0)
        return CodePage().toText(data);
    if (format.compare(DdeNames::Utf8Text, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(data);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// libdbus stops reading a connection while the messages it has handed out
// come to 63 MiB or 4096 file descriptors, and reads on when enough are freed.
// QtDBus frees a call's message on the thread of the object that took it, from
// where that restart is lost: the server would never hear anyone again. One
// call of 64 MiB gets there, and so do the largest transactions waiting
// together. Without the limits the reading never stops; what the server does
// not keep it drops once it has answered. The setters are libdbus's own, for
// the connection that QtDBus lends out, found in the libdbus QtDBus loaded.
void neverStopReading(const QDBusConnection& bus)
{
    using SetLimit = void (*)(void* connection, long limit);
    void* connection = bus.internalPointer();
    if (!connection)
        return;
    for (const char* name :
         {"dbus_connection_set_max_received_size", "dbus_connection_set_max_received_unix_fds"}) {
        if (const auto set = reinterpret_cast<SetLimit>(::dlsym(RTLD_DEFAULT, name)))
            set(connection, std::numeric_limits<long>::max());
    }
}

} // namespace

WordServer::WordServer(CommandRunner& runner, QDBusConnection bus, QObject* parent)
    : QObject(parent), m_runner(runner), m_bus(std::move(bus)),
      m_clients(QString(), m_bus, QDBusServiceWatcher::WatchForUnregistration)
{
    new WordServerAdaptor(this);
    connect(&m_runner, &CommandRunner::finished, this, &WordServer::answer);
    connect(&m_clients, &QDBusServiceWatcher::serviceUnregistered, this, &WordServer::clientLeft);
}

WordServer::Start WordServer::start(const QString& service)
{
    if (!m_bus.isConnected() || !m_bus.registerObject(DdeNames::ObjectPath, this))
        return Start::Failed;
    neverStopReading(m_bus);
    const QString name = DdeNames::busNameFor(service);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        m_bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid())
        return Start::Failed;
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return Start::NameTaken;
    m_name = name;
    return Start::Serving;
}

void WordServer::stop()
{
    QList<qulonglong> open = m_conversations.keys();
    std::sort(open.begin(), open.end());
    for (qulonglong conversation : std::as_const(open))
        Q_EMIT Disconnected(conversation);
    m_conversations.clear();
    m_conversationsOf.clear();
    m_poked.clear();
    m_keptPokeBytes = 0;
    if (!m_name.isEmpty())
        m_bus.unregisterService(m_name);
    m_name.clear();
}

qulonglong WordServer::Connect(const QString& topic)
{
    // Word's own topic for commands is "System"; no topic means the same.
    if (!topic.isEmpty() && topic.compare(u"System"_s, Qt::CaseInsensitive) != 0) {
        sendErrorReply(Refused, u"No such topic"_s);
        return 0;
    }
    const QString client = message().service();
    int& count = m_conversationsOf[client];
    if (count >= MaxConversationsPerClient) {
        sendErrorReply(Refused, u"Too many conversations"_s);
        return 0;
    }
    if (count++ == 0)
        watchClient(client);
    const qulonglong conversation = m_nextConversation++;
    m_conversations.insert(conversation, client);
    // The word processor comes up while the client goes on.
    m_runner.prepare();
    return conversation;
}

void WordServer::Execute(qulonglong conversation, const QByteArray& data)
{
    if (!ownsConversation(conversation)) {
        sendErrorReply(NoConversation, u"No such conversation"_s);
        return;
    }
    const std::optional<QString> text = commandText(data);
    std::optional<QList<WordCommand>> commands;
    if (text)
        commands = parseWordCommands(*text);
    if (!commands || m_waiting.size() >= MaxWaitingTransactions) {
        sendErrorReply(NotProcessed, u"Not carried out"_s);
        return;
    }
    const qsizetype pokeBytes = attachPoke(conversation, *commands);
    setDelayedReply(true);
    const quint64 ticket = m_nextTicket++;
    m_waiting.insert(ticket, Waiting{message(), pokeBytes});
    m_queuedPokeBytes += pokeBytes;
    m_runner.run(ticket, std::move(*commands));
}

// A poke that is refused takes the conversation's older text with it: the
// paste that follows is this export's, and must not paste an earlier phrase.
void WordServer::Poke(qulonglong conversation, const QString& item, const QString& format,
                      const QByteArray& data)
{
    if (!ownsConversation(conversation)) {
        sendErrorReply(NoConversation, u"No such conversation"_s);
        return;
    }
    dropPoke(conversation);
    std::optional<QString> text;
    if (data.size() <= MaxPokeBytes &&
        m_keptPokeBytes + m_queuedPokeBytes + data.size() <= MaxKeptPokeBytes)
        text = clipboardText(item, format, data);
    if (!text) {
        sendErrorReply(NotProcessed, u"Not taken"_s);
        return;
    }
    m_poked.insert(conversation, Poked{std::move(*text), data.size()});
    m_keptPokeBytes += data.size();
}

// The first paste of the transaction takes the conversation's poked text;
// any later one has none left and pastes the system clipboard. Gives what
// the text taken weighed.
qsizetype WordServer::attachPoke(qulonglong conversation, QList<WordCommand>& commands)
{
    const auto poked = m_poked.find(conversation);
    if (poked == m_poked.end())
        return 0;
    for (WordCommand& command : commands) {
        if (auto* paste = std::get_if<EditPaste>(&command)) {
            const qsizetype bytes = poked->bytes;
            paste->text = std::move(poked->text);
            dropPoke(conversation);
            return bytes;
        }
    }
    return 0;
}

void WordServer::dropPoke(qulonglong conversation)
{
    if (const auto poked = m_poked.constFind(conversation); poked != m_poked.cend()) {
        m_keptPokeBytes -= poked->bytes;
        m_poked.erase(poked);
    }
}

void WordServer::Disconnect(qulonglong conversation)
{
    if (!ownsConversation(conversation))
        return;
    dropPoke(conversation);
    const QString client = m_conversations.take(conversation);
    if (--m_conversationsOf[client] == 0) {
        m_conversationsOf.remove(client);
        m_clients.removeWatchedService(client);
    }
}

// The bus tells of a client leaving only those who listen by then, and a
// client may be gone before its first Connect is taken in: asked after the
// listening has begun, the bus says whether it is still there.
void WordServer::watchClient(const QString& client)
{
    m_clients.addWatchedService(client);
    auto* owner =
        new QDBusPendingCallWatcher(m_bus.interface()->asyncCall(u"NameHasOwner"_s, client), this);
    connect(owner, &QDBusPendingCallWatcher::finished, this,
            [this, client](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<bool> present = *call;
                if (present.isValid() && !present.value())
                    clientLeft(client);
            });
}

bool WordServer::ownsConversation(qulonglong conversation) const
{
    const auto it = m_conversations.constFind(conversation);
    return it != m_conversations.cend() && *it == message().service();
}

// The runner is done with the batch and its text, carried out or not.
void WordServer::answer(quint64 ticket, bool carriedOut)
{
    const auto waiting = m_waiting.constFind(ticket);
    if (waiting == m_waiting.cend())
        return;
    const QDBusMessage call = waiting->call;
    m_queuedPokeBytes -= waiting->pokeBytes;
    m_waiting.erase(waiting);
    m_bus.send(carriedOut ? call.createReply()
                          : call.createErrorReply(NotProcessed, u"Not carried out"_s));
}

// Its conversations end with it; what it sent before is still carried out.
void WordServer::clientLeft(const QString& client)
{
    m_clients.removeWatchedService(client);
    m_conversationsOf.remove(client);
    m_conversations.removeIf([this, &client](const auto& entry) {
        if (entry.value() != client)
            return false;
        dropPoke(entry.key());
        return true;
    });
}
