// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The companion's server in a test process: a word processor that only notes
// what it is asked to do, and clients on bus connections of their own, so
// that every call goes through the bus daemon.
#include "word/commandrunner.h"
#include "word/wordprocessor.h"
#include "word/wordserver.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

namespace wordtest {

using namespace Qt::StringLiterals;

// Wide enough that no test runs out of pastes unless it holds them up.
constexpr int GateWide = 1000000;

const QString serviceName = u"org.orvalis.DDE.Winword"_s;
const QString objectPath = u"/org/orvalis/DDE"_s;
const QString interfaceName = u"org.orvalis.DDE.Server"_s;
const QString done = u"done"_s;
const QString notProcessed = u"org.orvalis.DDE.Error.NotProcessed"_s;
const QString noConversation = u"org.orvalis.DDE.Error.NoConversation"_s;
const QString refused = u"org.orvalis.DDE.Error.Refused"_s;

// What the word processor was asked to do, noted across threads.
struct Journal {
    QMutex mutex;
    QStringList lines;
    bool pasteSucceeds = true;
    // Acquired by every paste, so that a test can hold pastes up.
    QSemaphore pasteGate{GateWide};

    void note(const QString& line)
    {
        QMutexLocker lock(&mutex);
        lines << line;
    }
    QStringList taken()
    {
        QMutexLocker lock(&mutex);
        return lines;
    }
    // What was carried out: every Connect has the word processor prepared,
    // and connects close together share one preparation.
    QStringList work()
    {
        QStringList carriedOut = taken();
        carriedOut.removeAll(QStringLiteral("prepare"));
        return carriedOut;
    }
    void clear()
    {
        QMutexLocker lock(&mutex);
        lines.clear();
        pasteSucceeds = true;
    }
};

// The name as it came, so that a test sees every character of it.
QString describe(const std::optional<FontCommand>& font)
{
    if (!font)
        return u"-"_s;
    return font->name + u' ' + (font->points ? QString::number(*font->points) : u"-"_s);
}

class NotingProcessor : public WordProcessor {
public:
    explicit NotingProcessor(Journal& journal) : m_journal(journal) {}

    bool prepare() override
    {
        m_journal.note(u"prepare"_s);
        return true;
    }
    bool setFont(const FontCommand& font) override
    {
        m_journal.note(u"font "_s + describe(font));
        return true;
    }
    // A paste of a poked text notes it after a colon.
    bool paste(const std::optional<FontCommand>& font, const std::optional<QString>& text) override
    {
        m_journal.pasteGate.acquire();
        m_journal.note(u"paste "_s + describe(font) + (text ? u": "_s + *text : QString()));
        return m_journal.pasteSucceeds;
    }

private:
    Journal& m_journal;
};

QByteArray transaction(const QByteArray& command)
{
    return command + '\0';
}

// A client on a bus connection of its own.
class Client {
public:
    explicit Client(const QString& name)
        : m_name(name), m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name))
    {
    }
    ~Client() { leave(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // A call of 64 MiB takes its time in a sanitizer build on a busy machine;
    // a server that stopped answering still shows, as "no answer".
    static constexpr int AnswerMs = 60000;

    QDBusConnection& bus() { return m_bus; }

    // Gone from the bus at once, whatever is still on its way. The
    // connection closes with its last handle.
    void leave()
    {
        if (m_name.isEmpty())
            return;
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(m_name);
        m_name.clear();
    }

    QDBusPendingCall call(const QString& method, const QVariantList& arguments,
                          const QString& interface = interfaceName)
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(serviceName, objectPath, interface, method);
        message.setArguments(arguments);
        return m_bus.asyncCall(message, AnswerMs);
    }
    QDBusPendingCall connectCall(const QString& topic = QString())
    {
        return call(u"Connect"_s, {topic});
    }
    qulonglong connect(const QString& topic = QString()) { return granted(connectCall(topic)); }
    QDBusPendingCall execute(qulonglong conversation, const QByteArray& data)
    {
        return call(u"Execute"_s, {QVariant::fromValue(conversation), data});
    }
    QDBusPendingCall poke(qulonglong conversation, const QByteArray& data,
                          const QString& format = u"text/plain;charset=windows-1252"_s,
                          const QString& item = u"Clipboard"_s)
    {
        return call(u"Poke"_s, {QVariant::fromValue(conversation), item, format, data});
    }
    QDBusPendingCall disconnect(qulonglong conversation)
    {
        return call(u"Disconnect"_s, {QVariant::fromValue(conversation)});
    }

    // Lets the server's side of this process run until the reply is in, and
    // not a moment longer: some tests wait for thousands.
    static bool finish(const QDBusPendingCall& call)
    {
        if (call.isFinished())
            return true;
        QDBusPendingCallWatcher watcher(call);
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(AnswerMs, &loop, &QEventLoop::quit);
        loop.exec();
        return call.isFinished();
    }
    static QString outcome(const QDBusPendingCall& call)
    {
        if (!finish(call))
            return u"no answer"_s;
        return call.isError() ? call.error().name() : done;
    }
    // The conversation a Connect was granted; 0 for a refusal.
    static qulonglong granted(const QDBusPendingCall& call)
    {
        QDBusPendingReply<qulonglong> reply = call;
        if (!finish(reply) || reply.isError())
            return 0;
        return reply.value();
    }

private:
    QString m_name;
    QDBusConnection m_bus;
};

// The companion's server on this process's session bus connection, over the
// noting word processor.
struct NotingServer {
    Journal journal;
    std::unique_ptr<CommandRunner> runner;
    std::unique_ptr<WordServer> server;

    WordServer::Start start()
    {
        journal.clear();
        runner = std::make_unique<CommandRunner>(
            [this] { return std::make_unique<NotingProcessor>(journal); });
        server = std::make_unique<WordServer>(*runner, QDBusConnection::sessionBus());
        return server->start();
    }
    void stop()
    {
        journal.pasteGate.release(GateWide - journal.pasteGate.available());
        server->stop();
        QDBusConnection::sessionBus().unregisterObject(objectPath);
        runner->stop(QDeadlineTimer(5000));
        server.reset();
        runner.reset();
    }
};

} // namespace wordtest
