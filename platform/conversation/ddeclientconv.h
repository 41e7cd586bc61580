// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class DdeServerProxy;
class QDBusPendingCall;
class QDBusServiceWatcher;

// The program's client conversation with the word processor: one service, an
// empty topic, execute and poke transactions.
//
// The conversation runs over the session bus: the service S is served by the
// bus name DdeNames::busNameFor(S). Nothing here waits long for a server: a connect
// waits at most two seconds for its answer, a launch at most the launch
// timeout for the started program to come up, and an execute is sent without
// waiting at all. While opening waits the windows repaint, but user input
// waits until it is done.
class DdeClientConv : public QObject {
    Q_OBJECT
public:
    explicit DdeClientConv(QString service, QObject* parent = nullptr);
    ~DdeClientConv() override;

    const QString& ddeService() const { return m_service; }
    // The conversation asks for no topic in particular.
    QString ddeTopic() const { return QString(); }
    const QString& serviceApplication() const { return m_serviceApplication; }
    void setServiceApplication(const QString& commandLine) { m_serviceApplication = commandLine; }

    bool isOpen() const { return m_conversation != 0; }
    // Set by an execute with the wait flag and cleared when a transaction
    // completes; while it is set every execute is refused.
    bool isWaiting() const { return m_waiting; }

    // Connects, launching the service application once when the service does
    // not answer. Returns false when the conversation was already open.
    bool openLink();
    void closeLink();
    // Sends the command text (without a terminator; the first zero byte, if
    // any, ends it) and returns at once. The outcome is never reported.
    bool executeMacro(const QByteArray& command, bool wait);
    // Hands the server data for an item, in the named format, and returns at
    // once. The answer is never reported: a server that knows no pokes just
    // says so, and nothing changes for it.
    bool pokeData(const QString& item, const QString& format, const QByteArray& data);

    // How long a launch waits for the started program to offer the service.
    void setLaunchTimeout(int ms) { m_launchTimeout = ms; }
    // After this long without a reply an execute counts as completed.
    void setExecuteTimeout(int ms) { m_executeTimeout = ms; }

Q_SIGNALS:
    // An execute's reply came, whatever it said, or its time ran out.
    void transactionCompleted();
    // The conversation went from open to closed, by closeLink or because the
    // server ended it.
    void conversationClosed();

private:
    bool connectToService();
    bool launchServiceApplication();
    DdeServerProxy* serverAt(const QString& owner);
    void endLateGrant(const QDBusPendingCall& call, const QString& owner);
    void watchServiceOwner();
    void markClosed();

    QString m_service;
    QString m_serviceApplication;

    quint64 m_conversation = 0;
    bool m_waiting = false;
    bool m_opening = false;
    // The connection that granted the conversation; the conversation ends when
    // the bus name passes from it.
    QString m_owner;
    DdeServerProxy* m_server = nullptr;
    QDBusServiceWatcher* m_ownerWatch = nullptr;

    int m_launchTimeout = 10000;
    int m_executeTimeout = 25000;
};
