// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/maphelper.h"

#include "meaning/maphelperprotocol.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace Qt::StringLiterals;

namespace MapHelper {

namespace {

using namespace MapHelperProtocol;

// How long a wait goes on before it looks at the deadline and the cancel
// flag again.
constexpr int Slice = 100;
// Idle helpers kept for the next requests; a thread that finds none starts
// one, and the ones beyond these end once their request is answered.
constexpr std::size_t KeptIdle = 2;
// The runs of one request: a text of any length goes in requests of about
// this much, each with its own deadline.
constexpr qsizetype RequestBytes = 1 << 20;
constexpr std::size_t RequestRuns = 65536;
constexpr int SocketBytes = 1 << 20;

struct Outcome {
    enum Kind {
        Answered,
        Gone,     // the helper had ended before it took the request
        Ended,    // it died on the request (a signal, or an exit)
        TimedOut, // killed at the deadline
        Cancelled,
        NotStarted,
    };
    Kind kind = Answered;
    QByteArray answer;
    int signal = 0; // Ended by a signal
    int status = 0; // Ended by an exit
    QString why;    // NotStarted
};

class Process {
public:
    static std::unique_ptr<Process> start(const QString& program, QString* why)
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
            *why = qt_error_string(errno);
            return nullptr;
        }
        // The helper's end becomes its standard input and output; one that is
        // already 0 or 1 (a program started with them closed) is moved away
        // first, or dup2 would keep its close-on-exec flag.
        int theirs = fds[1];
        if (theirs <= STDERR_FILENO) {
            theirs = ::fcntl(fds[1], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            ::close(fds[1]);
        }
        const int ours = fds[0];
        ::fcntl(ours, F_SETFL, ::fcntl(ours, F_GETFL) | O_NONBLOCK);
        // Room for a block of text and its answer at once, so that a long
        // conversion is not a thousand small waits.
        for (int end : {ours, theirs}) {
            for (int option : {SO_SNDBUF, SO_RCVBUF})
                ::setsockopt(end, SOL_SOCKET, option, &SocketBytes, sizeof SocketBytes);
        }

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, theirs, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, theirs, STDOUT_FILENO);
        // posix_spawn, not fork: the program has threads, and the child
        // runs nothing of ours before the helper's own main.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t plain;
        sigemptyset(&plain);
        for (int signal :
             {SIGPIPE, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
            sigaddset(&plain, signal);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &plain);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        const QByteArray path = QFile::encodeName(program);
        char* argv[] = {const_cast<char*>(path.constData()), nullptr};
        pid_t pid = 0;
        const int failed =
            ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(theirs);
        if (failed != 0) {
            ::close(ours);
            *why = program + u": "_s + qt_error_string(failed);
            return nullptr;
        }
        return std::unique_ptr<Process>(new Process(pid, ours));
    }

    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process()
    {
        ::close(m_fd);
        if (m_pid > 0) {
            // An idle helper ends at the end of its input; one that does not
            // at once is killed, so that nothing is left behind.
            if (!waitFor(QDeadlineTimer(200)))
                kill();
        }
    }

    // A helper that ended while idle is no helper to ask.
    bool isRunning()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == 0)
            return true;
        m_pid = 0;
        return false;
    }

    Outcome exchange(const QByteArray& message, const QDeadlineTimer& deadline,
                     const std::atomic_bool* cancel)
    {
        // The frame's length, then the message as it is: a text's runs are
        // not copied once more.
        const QByteArray prefix = lengthOf(message);
        const qsizetype total = prefix.size() + message.size();
        qsizetype sent = 0;
        while (sent < total) {
            if (const auto stop = wait(POLLOUT, deadline, cancel))
                return *stop;
            const bool header = sent < prefix.size();
            const char* from =
                header ? prefix.constData() + sent : message.constData() + (sent - prefix.size());
            const qsizetype left = header ? prefix.size() - sent : total - sent;
            const ssize_t done =
                ::send(m_fd, from, std::size_t(left), MSG_NOSIGNAL | (header ? MSG_MORE : 0));
            if (done < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                return ended(sent == 0);
            }
            sent += done;
        }
        char header[4];
        if (const auto stop = receive(header, 4, deadline, cancel))
            return *stop;
        const auto* size = reinterpret_cast<const uchar*>(header);
        const quint32 length = quint32(size[0]) | quint32(size[1]) << 8 | quint32(size[2]) << 16 |
                               quint32(size[3]) << 24;
        if (length > MaxFrameBytes) {
            kill();
            return {Outcome::Ended, {}, 0, 0, {}};
        }
        Outcome answered;
        answered.answer.resize(qsizetype(length));
        if (const auto stop = receive(answered.answer.data(), length, deadline, cancel))
            return *stop;
        return answered;
    }

private:
    Process(pid_t pid, int fd) : m_pid(pid), m_fd(fd) {}

    std::optional<Outcome> wait(short events, const QDeadlineTimer& deadline,
                                const std::atomic_bool* cancel)
    {
        for (;;) {
            if (cancel && cancel->load()) {
                kill();
                return Outcome{Outcome::Cancelled, {}, 0, 0, {}};
            }
            if (deadline.hasExpired()) {
                kill();
                return Outcome{Outcome::TimedOut, {}, 0, 0, {}};
            }
            pollfd ready{m_fd, events, 0};
            const int got =
                ::poll(&ready, 1, int(std::min<qint64>(deadline.remainingTime(), Slice)));
            if (got > 0)
                return std::nullopt;
            if (got < 0 && errno != EINTR)
                return ended(false);
        }
    }

    std::optional<Outcome> receive(char* data, std::size_t size, const QDeadlineTimer& deadline,
                                   const std::atomic_bool* cancel)
    {
        std::size_t got = 0;
        while (got < size) {
            if (const auto stop = wait(POLLIN, deadline, cancel))
                return stop;
            const ssize_t done = ::recv(m_fd, data + got, size - got, 0);
            if (done < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (done <= 0)
                return ended(false);
            got += std::size_t(done);
        }
        return std::nullopt;
    }

    // The helper closed its end: it has died, or is dying. gone: before it
    // took any of the request.
    Outcome ended(bool gone)
    {
        Outcome outcome{gone ? Outcome::Gone : Outcome::Ended, {}, 0, 0, {}};
        int status = 0;
        if (!waitFor(QDeadlineTimer(1000), &status)) {
            kill();
            return outcome;
        }
        if (WIFSIGNALED(status))
            outcome.signal = WTERMSIG(status);
        else if (WIFEXITED(status))
            outcome.status = WEXITSTATUS(status);
        return outcome;
    }

    bool waitFor(const QDeadlineTimer& deadline, int* status = nullptr)
    {
        int ignored = 0;
        for (;;) {
            const pid_t done = ::waitpid(m_pid, status ? status : &ignored, WNOHANG);
            if (done == m_pid || (done < 0 && errno != EINTR)) {
                m_pid = 0;
                return true;
            }
            if (deadline.hasExpired())
                return false;
            const timespec pause{0, 2'000'000};
            ::nanosleep(&pause, nullptr);
        }
    }

    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = 0;
    }

    pid_t m_pid;
    int m_fd;
};

QString defaultProgram()
{
    const QString self = QFile::symLinkTarget(u"/proc/self/exe"_s);
    return QDir::cleanPath(QFileInfo(self).absolutePath() + u"/../libexec/orvalis/maphelper"_s);
}

// The helpers, for every thread of the program; never destroyed, since a
// reading may still be under way on another thread when the program ends
// (the helpers end at the end of their input, or when they see the program
// gone).
class Pool {
public:
    static Pool& instance()
    {
        static auto* pool = new Pool;
        return *pool;
    }

    QString program()
    {
        const std::lock_guard lock(m_mutex);
        if (m_program.isEmpty())
            m_program = defaultProgram();
        return m_program;
    }

    void setProgram(const QString& path)
    {
        std::vector<std::unique_ptr<Process>> old;
        {
            const std::lock_guard lock(m_mutex);
            m_program = path;
            old.swap(m_idle);
        }
    }

    // The request's answer from a helper; a helper that turns out to have
    // ended while idle is replaced once.
    Outcome ask(const QByteArray& message, const QDeadlineTimer& deadline,
                const std::atomic_bool* cancel)
    {
        for (int attempt = 0;; ++attempt) {
            QString why;
            std::unique_ptr<Process> process = take(&why);
            if (!process)
                return {Outcome::NotStarted, {}, 0, 0, why};
            Outcome outcome = process->exchange(message, deadline, cancel);
            if (outcome.kind == Outcome::Gone && attempt == 0)
                continue;
            if (outcome.kind == Outcome::Gone)
                outcome.kind = Outcome::Ended;
            if (outcome.kind == Outcome::Answered)
                give(std::move(process));
            return outcome;
        }
    }

private:
    std::unique_ptr<Process> take(QString* why)
    {
        QString path;
        {
            const std::lock_guard lock(m_mutex);
            while (!m_idle.empty()) {
                std::unique_ptr<Process> process = std::move(m_idle.back());
                m_idle.pop_back();
                if (process->isRunning())
                    return process;
            }
            if (m_program.isEmpty())
                m_program = defaultProgram();
            path = m_program;
        }
        return Process::start(path, why);
    }

    void give(std::unique_ptr<Process> process)
    {
        const std::lock_guard lock(m_mutex);
        if (m_idle.size() < KeptIdle)
            m_idle.push_back(std::move(process));
    }

    std::mutex m_mutex;
    QString m_program;
    std::vector<std::unique_ptr<Process>> m_idle;
};

std::atomic<quint64> nextId{1};

QString seconds(qint64 ms)
{
    return QString::number(double(ms) / 1000.0);
}

// A map converted in the helpers: the one that read it keeps it, another is
// given its table first.
class HelperMap final : public MapConverter {
public:
    HelperMap(quint64 id, QString fileName, QByteArray table)
        : m_id(id), m_fileName(std::move(fileName)), m_table(std::move(table))
    {
    }

    QString fileName() const override { return m_fileName; }

    void setReport(std::function<void(const QString&)> report)
    {
        const std::lock_guard lock(m_mutex);
        m_report = std::move(report);
    }

    std::vector<std::optional<std::u32string>> convertRuns(const std::vector<QByteArray>& runs,
                                                           QString* failure) const override
    {
        std::vector<std::optional<std::u32string>> texts;
        texts.reserve(runs.size());
        std::size_t first = 0;
        while (first < runs.size() && !m_broken.load()) {
            ConvertRequest request{m_id, {}};
            qsizetype bytes = 0;
            std::size_t next = first;
            while (next < runs.size() && request.runs.size() < RequestRuns &&
                   (request.runs.empty() || bytes + runs[next].size() <= RequestBytes)) {
                bytes += runs[next].size();
                request.runs.push_back(runs[next++]);
            }
            QString why;
            std::optional<ConvertAnswer> answer = convert(request, bytes, &why);
            if (!answer) {
                fail(why, failure);
                break;
            }
            for (auto& text : answer->texts)
                texts.push_back(std::move(text));
            first = next;
        }
        texts.resize(runs.size());
        if (m_broken.load())
            std::fill(texts.begin(), texts.end(), std::nullopt);
        return texts;
    }

private:
    std::optional<ConvertAnswer> convert(const ConvertRequest& request, qsizetype bytes,
                                         QString* why) const
    {
        const qint64 allowed = ConvertDeadlineMs + bytes * 1000 / (1 << 20);
        const QByteArray message = encode(request);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const QDeadlineTimer deadline(allowed);
            const Outcome outcome = Pool::instance().ask(message, deadline, nullptr);
            if (outcome.kind != Outcome::Answered) {
                *why = whyFailed(outcome, allowed);
                return std::nullopt;
            }
            std::optional<ConvertAnswer> answer =
                decodeConvertAnswer(outcome.answer, request.runs.size());
            if (!answer) {
                *why = u"the map helper gave no answer converting text with it"_s;
                return std::nullopt;
            }
            if (answer->status == Status::Done)
                return answer;
            // A helper that has not seen the map: it is given the table, and
            // is asked again (the same helper, if it is idle still).
            const Outcome loaded =
                Pool::instance().ask(encode(LoadRequest{m_id, m_fileName, m_table}),
                                     QDeadlineTimer(ReadDeadlineMs), nullptr);
            if (loaded.kind != Outcome::Answered) {
                *why = whyFailed(loaded, ReadDeadlineMs);
                return std::nullopt;
            }
            const std::optional<QString> error = decodeLoaded(loaded.answer);
            if (!error || !error->isEmpty()) {
                *why =
                    u"the map helper cannot load it again: "_s + (error ? *error : u"no answer"_s);
                return std::nullopt;
            }
        }
        *why = u"the map helper keeps forgetting it"_s;
        return std::nullopt;
    }

    static QString whyFailed(const Outcome& outcome, qint64 allowed)
    {
        switch (outcome.kind) {
        case Outcome::TimedOut:
            return u"TECkit did not finish converting text with it in %1 s"_s.arg(seconds(allowed));
        case Outcome::NotStarted:
            return u"the map helper cannot be started (%1)"_s.arg(outcome.why);
        case Outcome::Ended:
        case Outcome::Gone:
            return outcome.signal
                       ? u"TECkit crashed converting text with it (signal %1)"_s.arg(outcome.signal)
                       : u"the map helper ended converting text with it (exit status %1)"_s.arg(
                             outcome.status);
        case Outcome::Cancelled:
        case Outcome::Answered:
            break;
        }
        return u"the map helper gave no answer converting text with it"_s;
    }

    void fail(const QString& why, QString* failure) const
    {
        if (m_broken.exchange(true))
            return;
        if (failure)
            *failure = why;
        std::function<void(const QString&)> report;
        {
            const std::lock_guard lock(m_mutex);
            report = m_report;
        }
        if (report)
            report(why);
    }

    quint64 m_id;
    QString m_fileName;
    QByteArray m_table;
    mutable std::atomic_bool m_broken{false};
    mutable std::mutex m_mutex;
    std::function<void(const QString&)> m_report;
};

} // namespace

QString program()
{
    return Pool::instance().program();
}

void setProgram(const QString& path)
{
    Pool::instance().setProgram(path);
}

Reading read(const QByteArray& data, bool source, const QString& fileName, int deadlineMs,
             const std::atomic_bool* cancel)
{
    Reading reading;
    if (cancel && cancel->load()) {
        reading.error = u"its reading was stopped"_s;
        return reading;
    }
    const quint64 id = nextId++;
    const Outcome outcome = Pool::instance().ask(encode(ReadRequest{id, source, fileName, data}),
                                                 QDeadlineTimer(deadlineMs), cancel);
    switch (outcome.kind) {
    case Outcome::Answered:
        break;
    case Outcome::TimedOut:
        reading.error = u"TECkit did not finish reading it in %1 s"_s.arg(seconds(deadlineMs));
        return reading;
    case Outcome::Cancelled:
        reading.error = u"its reading was stopped"_s;
        return reading;
    case Outcome::NotStarted:
        reading.error = u"the map helper cannot be started (%1)"_s.arg(outcome.why);
        return reading;
    case Outcome::Ended:
    case Outcome::Gone:
        reading.error = outcome.signal
                            ? u"TECkit crashed on it (signal %1)"_s.arg(outcome.signal)
                            : u"the map helper ended on it (exit status %1)"_s.arg(outcome.status);
        return reading;
    }
    std::optional<ReadAnswer> answer = decodeReadAnswer(outcome.answer);
    if (!answer) {
        reading.error = u"the map helper gave no answer"_s;
        return reading;
    }
    reading.error = answer->error;
    if (!reading.error.isEmpty() || answer->table.isEmpty()) {
        if (reading.error.isEmpty())
            reading.error = u"the map helper gave no table"_s;
        return reading;
    }
    reading.readings = std::move(answer->readings);
    reading.table = answer->table;
    reading.converter = std::make_shared<HelperMap>(id, fileName, std::move(answer->table));
    return reading;
}

void onFailure(const MapConverter& converter, std::function<void(const QString& message)> report)
{
    if (const auto* map = dynamic_cast<const HelperMap*>(&converter))
        const_cast<HelperMap*>(map)->setReport(std::move(report));
}

} // namespace MapHelper
