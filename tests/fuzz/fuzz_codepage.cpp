// SPDX-License-Identifier: GPL-3.0-or-later
// The byte code pages: bytes -> text -> bytes is exact on every page, and
// text -> bytes keeps exactly the characters the page has (found here by a
// plain search of its 256 characters), in order.
#include "fuzzcheck.h"
#include "platform/forms/fontpages.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

std::vector<CodePage> pages;

std::optional<uchar> searched(const CodePage& page, QChar ch)
{
    for (int code = 0; code < 256; ++code) {
        if (page.toChar(uchar(code)) == ch)
            return uchar(code);
    }
    return std::nullopt;
}

QString expectedText(const CodePage& page, const QString& text)
{
    QString expected;
    for (QChar ch : text) {
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator)
            expected += page.toChar('\n');
        else if (searched(page, ch))
            expected += ch;
    }
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt's font cache is gone by the time static objects
    // are, at exit.
    new QGuiApplication(*argc, *argv);
    // The three kinds of page: Windows-1252, a symbol font reached through
    // the private use area (the fixture), and one reached by its own codes.
    pages.push_back(CodePage());
    QFontDatabase::addApplicationFont(QStringLiteral(ORVALIS_FIXTURES "/OrvalisTestSymbol.ttf"));
    pages.push_back(FontPages::forFamily(u"Orvalis Test Symbol"_s));
    pages.push_back(FontPages::forFamily(u"Standard Symbols PS"_s));
    check(pages[1].isSymbol() && pages[2].isSymbol() && !(pages[1] == pages[2]),
          "fixture symbol pages (fonts-urw-base35 and the fixture font)");
    for (const CodePage& page : pages) {
        for (int code = 0; code < 256; ++code)
            check(page.toByte(page.toChar(uchar(code))) == uchar(code), "byte -> char -> byte");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const CodePage& page = pages[input.ConsumeIntegralInRange<size_t>(0, pages.size() - 1)];

    // Text made mostly of characters of one page or another, so that both the
    // characters a page has and those it lacks come up often.
    QString text;
    while (input.remaining_bytes() > 1) {
        const CodePage& from = pages[input.ConsumeIntegralInRange<size_t>(0, pages.size() - 1)];
        if (input.ConsumeBool())
            text += from.toChar(input.ConsumeIntegral<uchar>());
        else
            text += QChar(input.ConsumeIntegral<char16_t>());
    }
    const QByteArray bytes = page.toBytes(text);
    check(page.toText(bytes) == expectedText(page, text),
          "text -> bytes keeps the page's characters");

    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    check(page.toBytes(page.toText(raw)) == raw, "bytes -> text -> bytes");

    for (QChar ch : text) {
        const std::optional<uchar> ansi = CodePage::ansiByte(ch);
        check(ansi == searched(pages[0], ch), "ansiByte finds the Windows-1252 byte");
        if (ansi)
            check(CodePage::ansiChar(*ansi) == ch, "ansiChar of ansiByte");
    }
    return 0;
}
