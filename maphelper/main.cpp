// SPDX-License-Identifier: GPL-3.0-or-later
// The map helper: every TECkit compile, reading and whole-text conversion of
// a map the user gave runs here, away from the program, which starts this
// helper, speaks to it over its standard input and output
// (MapHelperProtocol) and kills it when it passes a request's deadline. A
// crash here costs the program the request, never the phrase.
#include "meaning/maphelperprotocol.h"
#include "meaning/mapprobe.h"
#include "meaning/usermap.h"

#include <QByteArray>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace MapHelperProtocol;
using namespace Qt::StringLiterals;

namespace {

// Maps kept for conversions, the most recently read last; one that is
// forgotten is loaded again by the program when it asks for it.
constexpr std::size_t KeptMaps = 16;

bool readAll(int fd, char* data, std::size_t size, bool* atEnd)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t done = ::read(fd, data + got, size - got);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            *atEnd = got == 0;
            return false;
        }
        got += std::size_t(done);
    }
    return true;
}

bool writeAll(int fd, const QByteArray& data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t done = ::write(fd, data.constData() + sent, std::size_t(data.size() - sent));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        sent += done;
    }
    return true;
}

// The next request; none at the end of the input, which is where the
// program closes it (or dies).
std::optional<QByteArray> nextRequest(bool* atEnd)
{
    char header[4];
    if (!readAll(STDIN_FILENO, header, 4, atEnd))
        return std::nullopt;
    *atEnd = false;
    const auto* size = reinterpret_cast<const uchar*>(header);
    const quint32 length =
        quint32(size[0]) | quint32(size[1]) << 8 | quint32(size[2]) << 16 | quint32(size[3]) << 24;
    if (length > MaxFrameBytes)
        return std::nullopt;
    QByteArray message(qsizetype(length), Qt::Uninitialized);
    bool ignored = false;
    if (!readAll(STDIN_FILENO, message.data(), length, &ignored))
        return std::nullopt;
    return message;
}

// A program that dies without closing our input (it is killed while we
// convert, or a TECkit loop keeps us from reading) must not leave us
// running: we end once we are another process's child.
void endWithTheProgram()
{
    const pid_t parent = ::getppid();
    std::thread([parent] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (::getppid() != parent)
                ::_exit(0);
        }
    }).detach();
}

// TECkit's compiler takes memory with the number of rules; a helper that
// would take the machine's is stopped by an allocation that fails, which the
// program sees as a crash. The sanitizers reserve far more address space
// than this, so they go without.
void limitMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    return;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return;
#endif
#endif
    const rlim_t limit = rlim_t(2) << 30;
    rlimit current{};
    if (::getrlimit(RLIMIT_AS, &current) == 0 &&
        (current.rlim_cur == RLIM_INFINITY || current.rlim_cur > limit)) {
        current.rlim_cur = limit;
        ::setrlimit(RLIMIT_AS, &current);
    }
}

class Maps {
public:
    void keep(quint64 id, std::shared_ptr<const UserMap> map)
    {
        m_maps[id] = std::move(map);
        m_order.push_back(id);
        while (m_order.size() > KeptMaps) {
            m_maps.erase(m_order.front());
            m_order.pop_front();
        }
    }
    const UserMap* find(quint64 id) const
    {
        const auto it = m_maps.find(id);
        return it == m_maps.end() ? nullptr : it->second.get();
    }

private:
    std::map<quint64, std::shared_ptr<const UserMap>> m_maps;
    std::deque<quint64> m_order;
};

std::optional<QByteArray> answer(const QByteArray& message, Maps& maps)
{
    const std::optional<Kind> kind = kindOf(message);
    if (!kind)
        return std::nullopt;
    switch (*kind) {
    case Kind::Read: {
        const std::optional<ReadRequest> request = decodeReadRequest(message);
        if (!request)
            return std::nullopt;
        auto map = std::make_shared<const UserMap>(
            request->source ? UserMap::fromSource(request->data, request->fileName)
                            : UserMap::fromCompiled(request->data, request->fileName));
        ReadAnswer read{map->error(), map->compiledTable(), MapProbe::readAll(*map)};
        if (map->isUsable())
            maps.keep(request->id, std::move(map));
        return encode(read);
    }
    case Kind::Load: {
        const std::optional<LoadRequest> request = decodeLoadRequest(message);
        if (!request)
            return std::nullopt;
        auto map = std::make_shared<const UserMap>(
            UserMap::fromCompiled(request->table, request->fileName));
        if (!map->isUsable())
            return encodeLoaded(map->error().isEmpty() ? u"TECkit cannot use it"_s : map->error());
        maps.keep(request->id, std::move(map));
        return encodeLoaded({});
    }
    case Kind::Convert: {
        const std::optional<ConvertRequest> request = decodeConvertRequest(message);
        if (!request)
            return std::nullopt;
        ConvertAnswer converted;
        const UserMap* map = maps.find(request->id);
        if (!map) {
            converted.status = Status::NotLoaded;
            return encode(converted);
        }
        converted.texts = map->convertRuns(request->runs);
        return encode(converted);
    }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        std::fprintf(stderr,
                     "%s: Orvalis's map helper takes no arguments: Orvalis starts it and speaks "
                     "to it on its standard input and output.\n",
                     argv[0]);
        return 2;
    }
    // A crash is the helper's plain death by its signal, which the program
    // names, even where a sanitizer or a crash reporter has put a handler of
    // its own on it.
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        ::sigaction(signal, &plain, nullptr);
    endWithTheProgram();
    limitMemory();
    Maps maps;
    for (;;) {
        bool atEnd = false;
        const std::optional<QByteArray> request = nextRequest(&atEnd);
        if (!request)
            return atEnd ? 0 : 1;
        const std::optional<QByteArray> reply = answer(*request, maps);
        // A request we cannot read is the program's fault or a stranger's:
        // nothing is answered, and the program sees us end.
        if (!reply)
            return 1;
        if (!writeAll(STDOUT_FILENO, lengthOf(*reply)) || !writeAll(STDOUT_FILENO, *reply))
            return 1;
    }
}
