// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/unmeantcodes.h"

#include "meaning/codetext.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace UnmeantCodes {

std::optional<Question> question(const UnicodeText::Result& result, bool mayConfirm)
{
    const QList<uchar> codes = result.codesWithoutMeaning();
    if (codes.isEmpty())
        return std::nullopt;
    Question asked{text(codes), false, {}};
    for (uchar code : codes) {
        if (result.presumed[code])
            asked.toConfirm.append(code);
    }
    asked.offerConfirm = mayConfirm && !asked.toConfirm.isEmpty();
    return asked;
}

QString text(const QList<uchar>& codes)
{
    QStringList listed;
    for (qsizetype i = 0; i < codes.size() && i < MaxListed; ++i)
        listed.append(CodeText::hex(codes[i]));
    if (codes.size() > MaxListed)
        listed.append(u"\u2026"_s);
    const QString count = codes.size() == 1 ? u"1 code of this phrase has"_s
                                            : u"%1 codes of this phrase have"_s.arg(codes.size());
    return u"%1 no Unicode meaning: %2"_s.arg(count, listed.join(u", "_s));
}

} // namespace UnmeantCodes
