// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

// A word processor stand-in for the conversation tests: it serves the DDE
// server interface under the bus name of one service, logs every call it gets
// and misbehaves on request.
class TestPeer : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    struct Options {
        QString service;
        QString logFile;
        // Gets the number of open conversations, one line each time it changes.
        QString openLogFile;
        bool hangConnect = false;
        bool refuseConnect = false;
        bool zeroConversation = false;
        bool hangExecute = false;
        bool refuseExecute = false;
        bool noPoke = false;
        bool noName = false;
        bool noObject = false;
        bool forgeOwnerChange = false;
        // Empty: the contract's answer.
        QString connectReply;
        QString executeReply;
        // "own", "unknown" or a conversation id.
        QString floodIds;
        // 0: never.
        int disconnectAfter = 0;
        int quitAfter = 0;
        int dieAfter = 0;
        int ownDelayMs = 0;
        int connectDelayMs = 0;
        int flood = 0;
        int floodDelayMs = 0;
    };

    explicit TestPeer(Options options, QObject* parent = nullptr);

    // Serves the object at once and takes the bus name after the delay.
    bool start();

public Q_SLOTS:
    qulonglong Connect(const QString& topic);
    void Execute(qulonglong conversation, const QByteArray& data);
    void Poke(qulonglong conversation, const QString& item, const QString& format,
              const QByteArray& data);
    void Disconnect(qulonglong conversation);

Q_SIGNALS:
    void Disconnected(qulonglong conversation);

private:
    void log(const QString& line);
    void ownName();
    qulonglong grant();
    void open(qulonglong conversation);
    void close(qulonglong conversation);
    void logOpenCount();
    void answerConnectWrongly(qulonglong conversation);
    void answerExecuteWrongly();
    void afterExecute(qulonglong conversation);
    void floodFrom(qulonglong conversation);
    void forgeNameLoss();
    [[noreturn]] void die();
    void quit();

    Options m_options;
    QFile m_log;
    QFile m_openLog;
    QSet<qulonglong> m_open;
    qulonglong m_next = 1;
    int m_executes = 0;
    // Calls that are never answered stay here, so that their callers wait.
    QList<QDBusMessage> m_unanswered;
};
