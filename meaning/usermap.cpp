// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/usermap.h"

#include "meaning/tectable.h"
#include "platform/core/regularfile.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <teckit/TECkit_Compiler.h>
#include <teckit/TECkit_Engine.h>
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
    if (const QString problem = TecTable::problem(table); !problem.isEmpty()) {
        map.m_error = u"TECkit cannot use it as a compiled map: "_s + problem;
        return map;
    }
    auto converter = std::make_shared<Converter>();
    converter->table = table;
    // TECkit copies what it is given.
    QByteArray engineTable = TecTable::forEngine(table);
    Byte* data = reinterpret_cast<Byte*>(engineTable.data());
    const auto size = UInt32(engineTable.size());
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

std::vector<std::optional<std::u32string>> UserMap::convertRuns(const std::vector<QByteArray>& runs,
                                                                QString*) const
{
    std::vector<std::optional<std::u32string>> texts;
    texts.reserve(runs.size());
    for (const QByteArray& run : runs)
        texts.push_back(convert(run));
    return texts;
}
