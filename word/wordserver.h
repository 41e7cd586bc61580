// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/conversation/ddenames.h"
#include "word/commandrunner.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QObject>
#include <QString>

// The word processor's side of the DDE conversation on the session bus: it
// grants conversations, takes execute transactions and hands what it parsed
// to the command runner, and answers each transaction once it has been
// carried out, so that the bus is never held up.
//
// A conversation belongs to the bus connection that opened it: no other
// client can execute on it, poke it or end it.
//
// A client pokes the Clipboard item with the text it has just put on the
// clipboard, since on Wayland the office may never see that clipboard. The
// next paste command of the same conversation takes the newest such text,
// and only one paste takes it: the text travels with the command to the
// runner, so exports queued while the office starts paste their own texts.
// Such a text still weighs on the pokes' limit while its paste waits in the
// runner's queue, until the paste has been carried out or not: an office
// that is held up cannot make the server hoard the pokes of many pastes.
class WordServer : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    // What one client or all of them may have in hand at a time.
    static constexpr int MaxConversationsPerClient = 1000;
    static constexpr int MaxWaitingTransactions = 20000;
    // Far above the longest command the program sends.
    static constexpr int MaxTransactionBytes = 4096;
    // One Clipboard poke, and in all the pokes kept for pastes yet to come
    // with the texts of the pastes that wait to be carried out.
    static constexpr qsizetype MaxPokeBytes = 16 * 1024 * 1024;
    static constexpr qsizetype MaxKeptPokeBytes = 64 * 1024 * 1024;

    WordServer(CommandRunner& runner, QDBusConnection bus, QObject* parent = nullptr);

    enum class Start { Serving, NameTaken, Failed };
    // Serves the object, then takes the service's bus name.
    Start start(const QString& service = DdeNames::Service);
    // Ends every conversation, telling its client, and gives the name up.
    void stop();

    qsizetype conversationCount() const { return m_conversations.size(); }
    qsizetype keptPokeBytes() const { return m_keptPokeBytes; }
    qsizetype queuedPokeBytes() const { return m_queuedPokeBytes; }

public Q_SLOTS:
    qulonglong Connect(const QString& topic);
    void Execute(qulonglong conversation, const QByteArray& data);
    void Poke(qulonglong conversation, const QString& item, const QString& format,
              const QByteArray& data);
    void Disconnect(qulonglong conversation);

Q_SIGNALS:
    void Disconnected(qulonglong conversation);

private:
    void watchClient(const QString& client);
    bool ownsConversation(qulonglong conversation) const;
    void answer(quint64 ticket, bool carriedOut);
    void clientLeft(const QString& client);
    qsizetype attachPoke(qulonglong conversation, QList<WordCommand>& commands);
    void dropPoke(qulonglong conversation);

    CommandRunner& m_runner;
    QDBusConnection m_bus;
    QString m_name;
    QDBusServiceWatcher m_clients;
    // Conversation id to the unique bus name of its client.
    QHash<qulonglong, QString> m_conversations;
    QHash<QString, int> m_conversationsOf;
    // The newest Clipboard text of each conversation that no paste has taken
    // yet, and what those texts weigh as they came, in bytes.
    struct Poked {
        QString text;
        qsizetype bytes = 0;
    };
    QHash<qulonglong, Poked> m_poked;
    qsizetype m_keptPokeBytes = 0;
    qulonglong m_nextConversation = 1;
    // Each transaction the runner has yet to carry out, with the poked text
    // its paste took, in bytes as it came, and those texts in all.
    struct Waiting {
        QDBusMessage call;
        qsizetype pokeBytes = 0;
    };
    QHash<quint64, Waiting> m_waiting;
    qsizetype m_queuedPokeBytes = 0;
    quint64 m_nextTicket = 1;
};
