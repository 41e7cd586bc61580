#include "meaning/mapreader.h"

#include "meaning/filedescriptor.h"
#include "meaning/usermap.h"
#include "platform/core/regularfile.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace MapReader {

namespace {

QByteArray serialized(const UserMap& map)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << map.error() << map.compiledTable();
    const auto readings = MapProbe::readAll(map);
    for (const auto& reading : readings) {
        out << reading.has_value();
        if (!reading)
            continue;
        out << reading->text << qint32(reading->otherForms.size());
        for (const MapProbe::OtherForm& form : reading->otherForms)
            out << form.where << form.text;
    }
    return data;
}

bool deserialize(const QByteArray& data, Result& result)
{
    QDataStream in(data);
    in >> result.error >> result.table;
    for (auto& reading : result.readings) {
        bool present = false;
        in >> present;
        if (!present)
            continue;
        MapProbe::Reading value;
        qint32 forms = 0;
        in >> value.text >> forms;
        for (qint32 i = 0; i < forms && in.status() == QDataStream::Ok; ++i) {
            MapProbe::OtherForm form;
            in >> form.where >> form.text;
            value.otherForms.append(form);
        }
        reading = std::move(value);
    }
    return in.status() == QDataStream::Ok && in.atEnd();
}

// Reads the child's answer until it closes the pipe; false past the deadline.
bool readAnswer(int fd, QByteArray& data, const QDeadlineTimer& deadline)
{
    char buffer[65536];
    while (true) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(qMin<qint64>(deadline.remainingTime(), 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            if (deadline.hasExpired())
                return false;
            continue;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return true;
        data.append(buffer, got);
    }
}

} // namespace

// The file is read here, before the child is forked, so it must not block:
// RegularFile takes nothing but a regular file.
Result readInChild(const QString& path, int deadlineMs)
{
    QString why;
    const std::optional<QByteArray> data = RegularFile::read(path, &why);
    if (!data)
        return {QFileInfo(path).fileName(), u"cannot be read: "_s + why, {}, {}};
    return readInChild(*data, path.endsWith(u".map"_s), QFileInfo(path).fileName(), deadlineMs);
}

Result readInChild(const QByteArray& data, bool source, const QString& fileName, int deadlineMs)
{
    Result result{fileName, {}, {}, {}};
    int fds[2];
    if (::pipe(fds) != 0) {
        result.error = u"cannot be read: no pipe for TECkit's process"_s;
        return result;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // Only TECkit and plain Qt Core values here, and _exit: nothing of
        // the parent's (its threads, its atexit handlers) runs in the child.
        // A crash is the child's plain death by its signal, even where a
        // sanitizer or a crash reporter has a handler for it.
        struct sigaction plain = {};
        plain.sa_handler = SIG_DFL;
        for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            ::sigaction(signal, &plain, nullptr);
        ::close(fds[0]);
        const UserMap map =
            source ? UserMap::fromSource(data, fileName) : UserMap::fromCompiled(data, fileName);
        ::_exit(FileDescriptor::writeAll(fds[1], serialized(map)) ? 0 : 1);
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        result.error = u"cannot be read: no process for TECkit"_s;
        return result;
    }
    QByteArray answer;
    const bool inTime = readAnswer(fds[0], answer, QDeadlineTimer(deadlineMs));
    ::close(fds[0]);
    if (!inTime)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!inTime) {
        result.error = u"TECkit did not finish reading it in %1 s"_s.arg(deadlineMs / 1000.0);
    } else if (WIFSIGNALED(status)) {
        result.error = u"TECkit crashed on it (signal %1)"_s.arg(WTERMSIG(status));
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !deserialize(answer, result)) {
        result = {fileName, u"TECkit's process gave no answer"_s, {}, {}};
    }
    return result;
}

} // namespace MapReader
