// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/maphelperprotocol.h"

#include <cstring>

namespace MapHelperProtocol {

namespace {

class Writer {
public:
    void number(quint32 value)
    {
        const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF),
                               char((value >> 16) & 0xFF), char((value >> 24) & 0xFF)};
        m_data.append(bytes, 4);
    }
    void byte(quint8 value) { m_data.append(char(value)); }
    void id(quint64 value)
    {
        number(quint32(value & 0xFFFFFFFFu));
        number(quint32(value >> 32));
    }
    void bytes(const QByteArray& data)
    {
        number(quint32(data.size()));
        m_data.append(data);
    }
    void text(const QString& text) { bytes(text.toUtf8()); }
    void points(const std::u32string& points)
    {
        number(quint32(points.size()));
        const qsizetype at = m_data.size();
        m_data.resize(at + qsizetype(points.size()) * 4);
        char* out = m_data.data() + at;
        for (const char32_t point : points) {
            const auto value = quint32(point);
            *out++ = char(value & 0xFF);
            *out++ = char((value >> 8) & 0xFF);
            *out++ = char((value >> 16) & 0xFF);
            *out++ = char((value >> 24) & 0xFF);
        }
    }
    QByteArray take() { return std::move(m_data); }

private:
    QByteArray m_data;
};

// Reads a message from its start; once a read fails every later one fails,
// so a decoder checks ok() once at its end.
class Reader {
public:
    explicit Reader(const QByteArray& data) : m_at(data.constData()), m_end(m_at + data.size()) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_ok && m_at == m_end; }

    quint32 number()
    {
        if (!has(4))
            return 0;
        const auto* in = reinterpret_cast<const uchar*>(m_at);
        m_at += 4;
        return quint32(in[0]) | quint32(in[1]) << 8 | quint32(in[2]) << 16 | quint32(in[3]) << 24;
    }
    quint8 byte()
    {
        if (!has(1))
            return 0;
        return quint8(*m_at++);
    }
    quint64 id()
    {
        const quint64 low = number();
        return low | quint64(number()) << 32;
    }
    QByteArray bytes()
    {
        const quint32 size = number();
        if (!has(size))
            return {};
        QByteArray data(m_at, qsizetype(size));
        m_at += size;
        return data;
    }
    QString text()
    {
        const quint32 size = number();
        if (!has(size))
            return {};
        const QString text = QString::fromUtf8(m_at, qsizetype(size));
        m_at += size;
        return text;
    }
    std::u32string points()
    {
        const quint32 count = number();
        if (!has(std::size_t(count) * 4))
            return {};
        std::u32string points(count, U'\0');
        const auto* in = reinterpret_cast<const uchar*>(m_at);
        for (quint32 i = 0; i < count; ++i, in += 4)
            points[i] = char32_t(quint32(in[0]) | quint32(in[1]) << 8 | quint32(in[2]) << 16 |
                                 quint32(in[3]) << 24);
        m_at += std::size_t(count) * 4;
        return points;
    }
    // A count of things of at least `least` bytes each that the rest can
    // hold, so that a count never makes a decoder reserve beyond the message.
    std::optional<quint32> count(std::size_t least)
    {
        const quint32 value = number();
        if (!m_ok || std::size_t(m_end - m_at) / least < value) {
            m_ok = false;
            return std::nullopt;
        }
        return value;
    }

private:
    bool has(std::size_t size)
    {
        if (!m_ok || std::size_t(m_end - m_at) < size)
            m_ok = false;
        return m_ok;
    }

    const char* m_at;
    const char* m_end;
    bool m_ok = true;
};

} // namespace

QByteArray encode(const ReadRequest& request)
{
    Writer out;
    out.byte(quint8(Kind::Read));
    out.id(request.id);
    out.byte(request.source ? 1 : 0);
    out.text(request.fileName);
    out.bytes(request.data);
    return out.take();
}

QByteArray encode(const LoadRequest& request)
{
    Writer out;
    out.byte(quint8(Kind::Load));
    out.id(request.id);
    out.text(request.fileName);
    out.bytes(request.table);
    return out.take();
}

QByteArray encode(const ConvertRequest& request)
{
    Writer out;
    out.byte(quint8(Kind::Convert));
    out.id(request.id);
    out.number(quint32(request.runs.size()));
    for (const QByteArray& run : request.runs)
        out.bytes(run);
    return out.take();
}

QByteArray encode(const ReadAnswer& answer)
{
    Writer out;
    out.text(answer.error);
    out.bytes(answer.table);
    for (const auto& reading : answer.readings) {
        out.byte(reading ? 1 : 0);
        if (!reading)
            continue;
        out.text(reading->text);
        out.number(quint32(reading->otherForms.size()));
        for (const MapProbe::OtherForm& form : reading->otherForms) {
            out.text(form.where);
            out.text(form.text);
        }
    }
    return out.take();
}

QByteArray encodeLoaded(const QString& error)
{
    Writer out;
    out.text(error);
    return out.take();
}

QByteArray encode(const ConvertAnswer& answer)
{
    Writer out;
    out.byte(quint8(answer.status));
    out.number(quint32(answer.texts.size()));
    for (const auto& text : answer.texts) {
        out.byte(text ? 1 : 0);
        if (text)
            out.points(*text);
    }
    return out.take();
}

std::optional<Kind> kindOf(const QByteArray& message)
{
    if (message.isEmpty())
        return std::nullopt;
    const auto kind = Kind(quint8(message.at(0)));
    if (kind != Kind::Read && kind != Kind::Load && kind != Kind::Convert)
        return std::nullopt;
    return kind;
}

std::optional<ReadRequest> decodeReadRequest(const QByteArray& message)
{
    Reader in(message);
    if (Kind(in.byte()) != Kind::Read)
        return std::nullopt;
    ReadRequest request;
    request.id = in.id();
    request.source = in.byte() != 0;
    request.fileName = in.text();
    request.data = in.bytes();
    return in.atEnd() ? std::optional(std::move(request)) : std::nullopt;
}

std::optional<LoadRequest> decodeLoadRequest(const QByteArray& message)
{
    Reader in(message);
    if (Kind(in.byte()) != Kind::Load)
        return std::nullopt;
    LoadRequest request;
    request.id = in.id();
    request.fileName = in.text();
    request.table = in.bytes();
    return in.atEnd() ? std::optional(std::move(request)) : std::nullopt;
}

std::optional<ConvertRequest> decodeConvertRequest(const QByteArray& message)
{
    Reader in(message);
    if (Kind(in.byte()) != Kind::Convert)
        return std::nullopt;
    ConvertRequest request;
    request.id = in.id();
    const std::optional<quint32> count = in.count(4);
    if (!count)
        return std::nullopt;
    request.runs.reserve(*count);
    for (quint32 i = 0; i < *count && in.ok(); ++i)
        request.runs.push_back(in.bytes());
    return in.atEnd() ? std::optional(std::move(request)) : std::nullopt;
}

std::optional<ReadAnswer> decodeReadAnswer(const QByteArray& message)
{
    Reader in(message);
    ReadAnswer answer;
    answer.error = in.text();
    answer.table = in.bytes();
    for (auto& reading : answer.readings) {
        if (!in.ok())
            break;
        if (!in.byte())
            continue;
        MapProbe::Reading value;
        value.text = in.text();
        const std::optional<quint32> forms = in.count(8);
        for (quint32 i = 0; forms && i < *forms && in.ok(); ++i) {
            MapProbe::OtherForm form;
            form.where = in.text();
            form.text = in.text();
            value.otherForms.append(form);
        }
        reading = std::move(value);
    }
    return in.atEnd() ? std::optional(std::move(answer)) : std::nullopt;
}

std::optional<QString> decodeLoaded(const QByteArray& message)
{
    Reader in(message);
    QString error = in.text();
    return in.atEnd() ? std::optional(std::move(error)) : std::nullopt;
}

std::optional<ConvertAnswer> decodeConvertAnswer(const QByteArray& message, std::size_t runs)
{
    Reader in(message);
    ConvertAnswer answer;
    const quint8 status = in.byte();
    if (status != quint8(Status::Done) && status != quint8(Status::NotLoaded))
        return std::nullopt;
    answer.status = Status(status);
    const std::optional<quint32> count = in.count(1);
    if (!count || (answer.status == Status::Done && *count != runs))
        return std::nullopt;
    answer.texts.reserve(*count);
    for (quint32 i = 0; i < *count && in.ok(); ++i) {
        if (in.byte())
            answer.texts.emplace_back(in.points());
        else
            answer.texts.emplace_back(std::nullopt);
    }
    return in.atEnd() ? std::optional(std::move(answer)) : std::nullopt;
}

QByteArray lengthOf(const QByteArray& message)
{
    const auto size = quint32(message.size());
    const char bytes[4] = {char(size & 0xFF), char((size >> 8) & 0xFF), char((size >> 16) & 0xFF),
                           char((size >> 24) & 0xFF)};
    return QByteArray(bytes, 4);
}

QByteArray frame(const QByteArray& message)
{
    return lengthOf(message) + message;
}

} // namespace MapHelperProtocol
