// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file reader and writer on any file bytes: every read, then one
// write. The write must change nothing but its own entry (every other line
// comes back byte for byte, every other value reads as before), and the
// written value must read back as written.
#include "fuzzcheck.h"
#include "platform/core/failure.h"
#include "platform/core/numbers.h"
#include "platform/core/profilefile.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>

using namespace Qt::StringLiterals;

namespace {

QString path;

struct Line {
    QByteArray text;
    QByteArray end;
    friend bool operator==(const Line&, const Line&) = default;
};

QList<Line> linesOf(const QByteArray& bytes)
{
    QList<Line> lines;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0) {
            lines.append({bytes.sliced(start), {}});
            break;
        }
        const qsizetype textEnd =
            newline > start && bytes[newline - 1] == '\r' ? newline - 1 : newline;
        lines.append(
            {bytes.sliced(start, textEnd - start), bytes.sliced(textEnd, newline + 1 - textEnd)});
        start = newline + 1;
    }
    return lines;
}

// Names and values that the writer can store so that they read back: no
// line breaks or NULs, no blanks at either end, and for names none of the
// characters that would make the line something else.
QString writable(FuzzedDataProvider& input, qsizetype longest, bool isName)
{
    static const QString alphabet = u"abcXYZ019 _.-/\"'=[];\t\u00e9\u03b1\u05d0\U0001F600"_s;
    QString text;
    const auto length = input.ConsumeIntegralInRange<qsizetype>(isName ? 1 : 0, longest);
    for (qsizetype i = 0; i < length && input.remaining_bytes() > 0; ++i) {
        const auto at = input.ConsumeIntegralInRange<qsizetype>(0, alphabet.size() - 1);
        QChar c = alphabet[at];
        if (c.isSurrogate())
            text += alphabet.mid(c.isHighSurrogate() ? at : at - 1, 2);
        else if (!isName || !QStringView(u"=[];").contains(c))
            text += c;
    }
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    if (isName && text.isEmpty())
        text = u"k"_s;
    return text;
}

bool sameName(const QString& a, const QString& b)
{
    auto lower = [](QString s) {
        for (QChar& c : s) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        }
        return s;
    };
    return lower(a) == lower(b);
}

// Section and key names as they appear in the file, so that reads find
// something; a handful is enough.
QList<QString> namesIn(const QList<Line>& lines, bool sections)
{
    QList<QString> names{u"Settings"_s, u"FontName"_s};
    for (const Line& line : lines) {
        QByteArray text = line.text.left(line.text.indexOf('\0'));
        if (sections && text.startsWith('['))
            names.append(QString::fromUtf8(text.mid(1, text.indexOf(']') - 1)).trimmed());
        else if (!sections && text.contains('='))
            names.append(QString::fromUtf8(text.left(text.indexOf('='))).trimmed());
        if (names.size() >= 8)
            break;
    }
    return names;
}

struct Written {
    QString section;
    QString key;
    QString value;
};

// Either one line's text became the entry (its line end kept), or the entry
// (after a new section header, if any) was inserted whole at a line boundary,
// after the line end that the file's last line lacked, if it lacked one.
void checkOnlyTheEntryChanged(const QByteArray& oldBytes, const QByteArray& newBytes,
                              const Written& w)
{
    const QList<Line> before = linesOf(oldBytes);
    const QList<Line> after = linesOf(newBytes);
    const QByteArray entry = w.key.toUtf8() + '=' + w.value.toUtf8();
    if (before.size() == after.size()) {
        qsizetype changed = 0;
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (before[i] == after[i])
                continue;
            ++changed;
            check(after[i].text == entry && after[i].end == before[i].end, "replaced line");
        }
        check(changed <= 1, "more than one line changed");
        return;
    }

    const QByteArray lineEnd = before.isEmpty() || before[0].end.isEmpty() ? "\n" : before[0].end;
    const bool unended = !oldBytes.isEmpty() && !oldBytes.endsWith('\n');
    const QByteArray header = '[' + w.section.toUtf8() + ']' + lineEnd;
    for (const QByteArray& body : {entry + lineEnd, header + entry + lineEnd}) {
        for (const QByteArray& inserted : {body, lineEnd + body}) {
            if (newBytes.size() != oldBytes.size() + inserted.size())
                continue;
            for (qsizetype at = 0; at <= oldBytes.size(); ++at) {
                const bool ended = inserted == body;
                const bool boundary =
                    (ended && (at == 0 || oldBytes[at - 1] == '\n')) ||
                    (at == oldBytes.size() && (ended ? oldBytes == "\xEF\xBB\xBF" : unended));
                if (boundary && newBytes.startsWith(oldBytes.first(at)) &&
                    newBytes.sliced(at, inserted.size()) == inserted &&
                    newBytes.endsWith(oldBytes.sliced(at)))
                    return;
            }
        }
    }
    check(false, "the write changed more than its entry");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Memory-backed when it can be: each input is written to disk.
    static QTemporaryDir folder(QDir(u"/dev/shm"_s).exists()
                                    ? u"/dev/shm/orvalis-fuzz-XXXXXX"_s
                                    : QDir::tempPath() + u"/orvalis-fuzz-XXXXXX"_s);
    check(folder.isValid(), "temporary folder");
    path = folder.filePath(u"kvt.ini"_s);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto what = input.ConsumeIntegral<uint8_t>();
    Written w{writable(input, 24, true), writable(input, 24, true), writable(input, 255, false)};
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray file(rest.data(), qsizetype(rest.size()));
    {
        QFile out(path);
        check(out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                  out.write(file) == file.size(),
              "fixture written");
    }
    const QList<Line> before = linesOf(file);
    ProfileFile profile(path);

    struct Read {
        QString section, key, text;
    };
    QList<Read> reads;
    for (const QString& section : namesIn(before, true)) {
        for (const QString& key : namesIn(before, false)) {
            const QString text = profile.readString(section, key, u"\x01"_s);
            check(text.size() <= 255 * 2, "value longer than 255 characters");
            const qint32 number = profile.readInteger(section, key, -7);
            check(number == (text == u"\x01"_s
                                 ? -7
                                 : Numbers::parseInteger(text, Numbers::HexPrefix::DollarOrZeroX)
                                       .value_or(-7)),
                  "readInteger");
            check(profile.readBool(section, key, true) ==
                      (profile.readInteger(section, key, 1) != 0),
                  "readBool");
            reads.append({section, key, text});
        }
    }

    try {
        if (what % 3 == 0) {
            profile.writeString(w.section, w.key, w.value);
        } else if (what % 3 == 1) {
            const qint32 value = qint32(what) * 1234567 - 99;
            profile.writeInteger(w.section, w.key, value);
            check(profile.readInteger(w.section, w.key, 0) == value, "integer reads back");
            w.value = QString::number(value);
        } else {
            profile.writeBool(w.section, w.key, what & 4);
            check(profile.readBool(w.section, w.key, !(what & 4)) == bool(what & 4),
                  "bool reads back");
            w.value = (what & 4) ? u"1"_s : u"0"_s;
        }
    } catch (const Failure&) {
        check(false, "write refused");
    }
    check(profile.readString(w.section, w.key, u"\x01"_s) == w.value, "value reads back");

    QFile in(path);
    check(in.open(QIODevice::ReadOnly), "file still there");
    checkOnlyTheEntryChanged(file, in.readAll(), w);
    for (const Read& read : reads) {
        if (!(sameName(read.section, w.section) && sameName(read.key, w.key)))
            check(profile.readString(read.section, read.key, u"\x01"_s) == read.text,
                  "other value changed");
    }
    return 0;
}
