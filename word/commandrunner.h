// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/conversation/wordcommand.h"
#include "word/wordprocessor.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Carries commands out on a thread of its own, one batch at a time in the
// order they were handed over, so that a word processor that takes its time
// never holds up the bus. The word processor is made on that thread, when it
// is first needed.
//
// Word's insertion point keeps the font of the last font command, and a paste
// takes that font: the runner keeps it for the word processor.
class CommandRunner : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<WordProcessor>()>;

    explicit CommandRunner(Factory factory, QObject* parent = nullptr);
    ~CommandRunner() override;

    // Both return at once; finished() tells the outcome of a run later.
    void prepare();
    void run(quint64 ticket, QList<WordCommand> commands);

    // Ends the thread once the batch in hand is done, and drops the batches
    // still waiting; false when that batch is still running after the wait.
    bool stop(QDeadlineTimer deadline = QDeadlineTimer::Forever);

Q_SIGNALS:
    // From the runner's thread.
    void finished(quint64 ticket, bool carriedOut);

private:
    WordProcessor& processor();
    bool carryOut(const WordCommand& command);
    void post(std::function<void()> work);

    Factory m_factory;
    QThread m_thread;
    QObject* m_context = nullptr;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_preparing = false;
    // Only touched on the runner's thread.
    std::unique_ptr<WordProcessor> m_processor;
    std::optional<FontCommand> m_font;
};
