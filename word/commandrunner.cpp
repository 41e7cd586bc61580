// SPDX-License-Identifier: GPL-3.0-or-later

#include "word/commandrunner.h"

using namespace Qt::StringLiterals;

CommandRunner::CommandRunner(Factory factory, QObject* parent)
    : QObject(parent), m_factory(std::move(factory)), m_context(new QObject)
{
    m_thread.setObjectName(u"word processor"_s);
    m_context->moveToThread(&m_thread);
    // On the runner's thread, where the word processor was made.
    connect(
        &m_thread, &QThread::finished, m_context, [this] { m_processor.reset(); },
        Qt::DirectConnection);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

CommandRunner::~CommandRunner()
{
    stop();
}

void CommandRunner::prepare()
{
    // One waiting preparation does for any number of connects.
    if (m_preparing.exchange(true))
        return;
    post([this] {
        m_preparing = false;
        processor().prepare();
    });
}

void CommandRunner::run(quint64 ticket, QList<WordCommand> commands)
{
    post([this, ticket, commands = std::move(commands)] {
        bool carriedOut = true;
        for (const WordCommand& command : commands) {
            if (!carryOut(command)) {
                carriedOut = false;
                break;
            }
        }
        Q_EMIT finished(ticket, carriedOut);
    });
}

bool CommandRunner::stop(QDeadlineTimer deadline)
{
    m_stopping = true;
    m_thread.quit();
    return m_thread.wait(deadline);
}

void CommandRunner::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(
        m_context,
        [this, work = std::move(work)] {
            if (!m_stopping)
                work();
        },
        Qt::QueuedConnection);
}

WordProcessor& CommandRunner::processor()
{
    if (!m_processor)
        m_processor = m_factory();
    return *m_processor;
}

bool CommandRunner::carryOut(const WordCommand& command)
{
    if (const auto* font = std::get_if<FontCommand>(&command)) {
        m_font = *font;
        return processor().setFont(*font);
    }
    return processor().paste(m_font, std::get<EditPaste>(command).text);
}
