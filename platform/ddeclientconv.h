#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The program's client conversation with the word processor: one service, an
// empty topic, execute commands only.
//
// This build carries no transport yet: the conversation never connects, so
// every execute is refused and the program exports to the clipboard only.
class DdeClientConv : public QObject {
    Q_OBJECT
public:
    explicit DdeClientConv(QString service, QObject* parent = nullptr);
    ~DdeClientConv() override;

    const QString& ddeService() const { return m_service; }
    const QString& ddeTopic() const { return m_topic; }
    const QString& serviceApplication() const { return m_serviceApplication; }
    void setServiceApplication(const QString& commandLine) { m_serviceApplication = commandLine; }

    bool isOpen() const { return m_open; }
    bool openLink();
    void closeLink();
    bool executeMacro(const QByteArray& command, bool wait);

private:
    QString m_service;
    QString m_topic;
    QString m_serviceApplication;
    bool m_open = false;
};
