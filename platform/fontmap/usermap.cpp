#include "usermap.h"

#include "regularfile.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <teckit/TECkit_Compiler.h>
#include <teckit/TECkit_Engine.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

struct UserMap::Converter {
    QByteArray table;
    TECkit_Converter handle = nullptr;
    ~Converter()
    {
        if (handle)
            TECkit_DisposeConverter(handle);
    }
};

namespace {

// The word separator of the "before a space" form; a map's '#' (the end of
// the text) is the end of the buffer converted.
constexpr char Space = 0x20;
// Enough context letters to find one that keeps its form around any code;
// more only cost time on maps without letters.
constexpr int ContextLetters = 4;

void collectError(void* user, const char* message, const char* param, UInt32 line)
{
    auto* messages = static_cast<QStringList*>(user);
    // The words of TECkit's own compiler tool, so that a user who runs
    // teckit_compile on the file sees the same message.
    QString text = QString::fromUtf8(message);
    if (param)
        text += u": \""_s + QString::fromUtf8(param) + u'"';
    messages->append(text + u" at line "_s + QString::number(line));
}

QString fromPoints(const std::u32string& points)
{
    return QString::fromUcs4(points.data(), qsizetype(points.size()));
}

bool isSingleLetter(const std::optional<std::u32string>& points)
{
    if (!points || points->size() != 1)
        return false;
    const char32_t point = (*points)[0];
    return point <= 0x10FFFF && QChar::isLetter(point);
}

struct Cut {
    std::u32string middle;
    bool unique = false;
};

// full = head + middle + tail and base = head + tail, for some split of base;
// none when the neighbours' output changed with the code between them.
std::optional<Cut> cut(const std::u32string& full, const std::u32string& base)
{
    if (full.size() < base.size())
        return std::nullopt;
    const std::size_t extra = full.size() - base.size();
    std::optional<Cut> found;
    for (std::size_t head = 0; head <= base.size(); ++head) {
        if (full.compare(0, head, base, 0, head) != 0)
            break;
        if (full.compare(head + extra, std::u32string::npos, base, head) != 0)
            continue;
        if (found) {
            found->unique = false;
            return found;
        }
        found = Cut{full.substr(head, extra), true};
    }
    return found;
}

QByteArray bytesOf(std::initializer_list<uchar> codes)
{
    QByteArray bytes;
    for (uchar code : codes)
        bytes.append(char(code));
    return bytes;
}

} // namespace

UserMap::UserMap() = default;

UserMap UserMap::load(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QString why;
    const std::optional<QByteArray> data = RegularFile::read(path, &why);
    if (!data) {
        UserMap map;
        map.m_fileName = name;
        map.m_error = u"cannot be read: "_s + why;
        return map;
    }
    return path.endsWith(u".map"_s) ? fromSource(*data, name) : fromCompiled(*data, name);
}

std::optional<QByteArray> UserMap::compile(const QByteArray& source, QString* error)
{
    QStringList messages;
    QByteArray text = source; // TECkit_Compile takes a writable buffer
    Byte* table = nullptr;
    UInt32 length = 0;
    const TECkit_Status status = TECkit_Compile(text.data(), UInt32(text.size()), 1, collectError,
                                                &messages, &table, &length);
    if (status != kStatus_NoError || !table) {
        if (table)
            TECkit_DisposeCompiled(table);
        if (error) {
            *error = messages.isEmpty() ? u"TECkit cannot compile it (status %1)"_s.arg(status)
                                        : messages.join(u'\n');
        }
        return std::nullopt;
    }
    QByteArray compiled(reinterpret_cast<const char*>(table), qsizetype(length));
    TECkit_DisposeCompiled(table);
    return compiled;
}

UserMap UserMap::fromSource(const QByteArray& source, const QString& fileName)
{
    QString error;
    if (const std::optional<QByteArray> table = compile(source, &error))
        return fromCompiled(*table, fileName);
    UserMap map;
    map.m_fileName = fileName;
    map.m_error = error;
    return map;
}

UserMap UserMap::fromCompiled(const QByteArray& table, const QString& fileName)
{
    UserMap map;
    map.m_fileName = fileName;
    auto converter = std::make_shared<Converter>();
    converter->table = table;
    Byte* data = reinterpret_cast<Byte*>(converter->table.data());
    const auto size = UInt32(converter->table.size());
    // A map written Unicode to bytes reads bytes in its reverse direction.
    TECkit_Status status =
        TECkit_CreateConverter(data, size, 1, kForm_Bytes, kForm_UTF32LE, &converter->handle);
    if (status == kStatus_InvalidForm)
        status =
            TECkit_CreateConverter(data, size, 0, kForm_Bytes, kForm_UTF32LE, &converter->handle);
    if (status != kStatus_NoError) {
        converter->handle = nullptr;
        map.m_error = status == kStatus_InvalidForm
                          ? u"it does not map bytes to Unicode"_s
                          : u"TECkit cannot use it as a compiled map (status %1)"_s.arg(status);
        return map;
    }
    map.m_converter = std::move(converter);
    return map;
}

QByteArray UserMap::compiledTable() const
{
    return m_converter ? m_converter->table : QByteArray();
}

std::optional<std::u32string> UserMap::convert(const QByteArray& bytes) const
{
    if (!m_converter)
        return std::nullopt;
    TECkit_Converter handle = m_converter->handle;
    TECkit_ResetConverter(handle);
    const auto* input = reinterpret_cast<const Byte*>(bytes.constData());
    UInt32 remaining = UInt32(bytes.size());
    std::u32string output;
    // Bounded, so a long text goes through in pieces; TECkit keeps its
    // place between them. Kept between calls, as a text converts a line at
    // a time.
    thread_local std::vector<char32_t> buffer;
    const std::size_t wanted = std::clamp<std::size_t>(16 * std::size_t(remaining), 64, 65536);
    if (buffer.size() < wanted)
        buffer.resize(wanted);
    const UInt32 options =
        kOptionsUnmapped_DontUseReplacementChar | kOptionsComplete_InputIsComplete;
    while (true) {
        UInt32 used = 0;
        UInt32 written = 0;
        UInt32 lookahead = 0;
        const TECkit_Status status = TECkit_ConvertBufferOpt(
            handle, input, remaining, &used, reinterpret_cast<Byte*>(buffer.data()),
            UInt32(buffer.size() * sizeof(char32_t)), &written, options, &lookahead);
        output.append(buffer.data(), written / sizeof(char32_t));
        input += used;
        remaining -= used;
        if ((status & kStatusMask_Basic) == kStatus_OutputBufferFull && status >= 0) {
            if (written == 0)
                buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status < 0 || (status & kStatusMask_Basic) == kStatus_UnmappedChar)
            return std::nullopt;
        return output;
    }
}

std::array<std::optional<UserMap::Reading>, 256> UserMap::readAll() const
{
    std::array<std::optional<Reading>, 256> readings;
    if (!m_converter)
        return readings;

    // Letters first in the order a keyboard has them, then the rest of the
    // codes that give a single letter.
    std::vector<uchar> contexts;
    for (int pass = 0; pass < 2 && int(contexts.size()) < ContextLetters; ++pass) {
        for (int code = 0; code < 256 && int(contexts.size()) < ContextLetters; ++code) {
            const bool ascii = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
            if ((pass == 0) != ascii)
                continue;
            if (isSingleLetter(convert(bytesOf({uchar(code)}))))
                contexts.push_back(uchar(code));
        }
    }
    const bool spaceIsMapped = convert(bytesOf({uchar(Space)})).has_value();

    // The code's text between prefix and suffix, with the neighbours' own
    // output cut off. Each context letter gives one code point alone, so
    // where the neighbours give one each around the code too, the cut goes
    // by position: first where the neighbours kept their form (which no
    // output of the code can fake), then where one changed it (a sigma
    // before the code). Otherwise a cut by content that fits one way only.
    const auto within = [&](uchar code, bool before, bool after,
                            bool space) -> std::optional<QString> {
        std::optional<std::u32string> byPosition;
        std::optional<Cut> byContent;
        for (uchar context : contexts) {
            QByteArray prefix = before ? bytesOf({context}) : QByteArray();
            QByteArray suffix = after ? bytesOf({context}) : QByteArray();
            if (space)
                suffix.append(Space);
            const auto full = convert(prefix + char(code) + suffix);
            const auto base = convert(prefix + suffix);
            if (!full || !base)
                continue;
            const std::size_t head = prefix.size();
            const std::size_t tail = suffix.size();
            if (base->size() == head + tail && full->size() >= head + tail) {
                const std::u32string middle = full->substr(head, full->size() - head - tail);
                if (full->compare(0, head, *base, 0, head) == 0 &&
                    full->compare(full->size() - tail, tail, *base, head, tail) == 0)
                    return fromPoints(middle);
                if (!byPosition)
                    byPosition = middle;
                continue;
            }
            // A cut that fits more than one way says nothing of the code:
            // its text begins or ends like its neighbours' (a space whose
            // text ends like the context letter, read before a space).
            const std::optional<Cut> found = cut(*full, *base);
            if (found && found->unique && !byContent)
                byContent = found;
        }
        if (byPosition)
            return fromPoints(*byPosition);
        if (byContent)
            return fromPoints(byContent->middle);
        return std::nullopt;
    };

    for (int code = 0; code < 256; ++code) {
        const auto alone = convert(bytesOf({uchar(code)}));
        std::optional<QString> inWord = within(uchar(code), true, true, false);
        if (!inWord && !alone)
            continue;
        Reading reading;
        reading.text = inWord ? *inWord : fromPoints(*alone);
        const std::pair<QString, std::optional<QString>> forms[] = {
            {u"at the end of a word"_s, within(uchar(code), true, false, false)},
            {u"before a space"_s,
             spaceIsMapped ? within(uchar(code), true, false, true) : std::nullopt},
            {u"at the start of a word"_s, within(uchar(code), false, true, false)},
            {u"alone"_s, alone ? std::optional<QString>(fromPoints(*alone)) : std::nullopt},
        };
        for (const auto& form : forms) {
            const std::optional<QString>& text = form.second;
            if (!text || *text == reading.text)
                continue;
            auto same = std::find_if(reading.otherForms.begin(), reading.otherForms.end(),
                                     [&](const OtherForm& other) { return other.text == *text; });
            if (same != reading.otherForms.end())
                same->where += u", "_s + form.first;
            else
                reading.otherForms.append({form.first, *text});
        }
        readings[code] = std::move(reading);
    }
    return readings;
}

namespace {

QByteArray serialized(const UserMap& map)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << map.error() << map.compiledTable();
    const auto readings = map.readAll();
    for (const auto& reading : readings) {
        out << reading.has_value();
        if (!reading)
            continue;
        out << reading->text << qint32(reading->otherForms.size());
        for (const UserMap::OtherForm& form : reading->otherForms)
            out << form.where << form.text;
    }
    return data;
}

bool deserialize(const QByteArray& data, UserMap::Result& result)
{
    QDataStream in(data);
    in >> result.error >> result.table;
    for (auto& reading : result.readings) {
        bool present = false;
        in >> present;
        if (!present)
            continue;
        UserMap::Reading value;
        qint32 forms = 0;
        in >> value.text >> forms;
        for (qint32 i = 0; i < forms && in.status() == QDataStream::Ok; ++i) {
            UserMap::OtherForm form;
            in >> form.where >> form.text;
            value.otherForms.append(form);
        }
        reading = std::move(value);
    }
    return in.status() == QDataStream::Ok && in.atEnd();
}

bool writeAll(int fd, const QByteArray& data)
{
    const char* at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        left -= written;
    }
    return true;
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
UserMap::Result UserMap::readInChild(const QString& path, int deadlineMs)
{
    QString why;
    const std::optional<QByteArray> data = RegularFile::read(path, &why);
    if (!data)
        return {QFileInfo(path).fileName(), u"cannot be read: "_s + why, {}, {}};
    return readInChild(*data, path.endsWith(u".map"_s), QFileInfo(path).fileName(), deadlineMs);
}

UserMap::Result UserMap::readInChild(const QByteArray& data, bool source, const QString& fileName,
                                     int deadlineMs)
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
        const UserMap map = source ? fromSource(data, fileName) : fromCompiled(data, fileName);
        ::_exit(writeAll(fds[1], serialized(map)) ? 0 : 1);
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
