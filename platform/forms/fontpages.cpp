// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/fontpages.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QRawFont>
#include <QtEndian>

namespace {

bool hasSymbolCmap(const QByteArray& cmap)
{
    // Header: version, number of subtables; then one 8-byte record per
    // subtable: platform, encoding, offset.
    const auto* data = reinterpret_cast<const uchar*>(cmap.constData());
    if (cmap.size() < 4)
        return false;
    const int count = qFromBigEndian<quint16>(data + 2);
    for (int i = 0; i < count && 4 + 8 * (i + 1) <= cmap.size(); ++i) {
        const uchar* record = data + 4 + 8 * i;
        if (qFromBigEndian<quint16>(record) == 3 && qFromBigEndian<quint16>(record + 2) == 0)
            return true;
    }
    return false;
}

bool reachesPrivateUse(const QRawFont& raw)
{
    for (uint code = CodePage::FirstPrintable; code <= 0xFF; ++code) {
        if (raw.supportsCharacter(CodePage::PrivateUseBase + code))
            return true;
    }
    return false;
}

// The font Qt actually draws with decides, not the name asked for: an unknown
// name falls back to an ordinary font. Qt's FreeType engine reaches a (3,0)
// map through U+F000 + code directly, with no exceptions; the plain code
// would also find most glyphs there, but not the one for 0xA0, which Qt draws
// as a space. Fonts without such a map that Qt files under the Symbol writing
// system (the URW symbol fonts: a Type 1 file with its own encoding and an
// OpenType file whose Unicode map holds the symbol codes as they are) are
// reached by the code itself.
CodePage::Kind kindOf(const QFont& font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return CodePage::Kind::Ansi;
    if (hasSymbolCmap(raw.fontTable("cmap")))
        return reachesPrivateUse(raw) ? CodePage::Kind::SymbolPrivateUse
                                      : CodePage::Kind::SymbolCodes;
    if (QFontDatabase::writingSystems(raw.familyName()).contains(QFontDatabase::Symbol))
        return CodePage::Kind::SymbolCodes;
    return CodePage::Kind::Ansi;
}

} // namespace

CodePage FontPages::forFont(const QFont& font)
{
    // Every font change asks; the answer only changes when fonts are added
    // to or removed from the application.
    static QHash<QString, CodePage::Kind> cache;
    static QMetaObject::Connection watch;
    if (!watch && qGuiApp) {
        watch = QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                                 [] { cache.clear(); });
    }

    const QString family = font.family();
    auto it = cache.constFind(family);
    if (it == cache.constEnd())
        it = cache.insert(family, kindOf(font));
    return CodePage(*it);
}

CodePage FontPages::forFamily(const QString& family)
{
    return forFont(QFont(family));
}
