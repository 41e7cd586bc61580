#include "unicodeout.h"

#include "errorbox.h"
#include "fontmaps.h"
#include "mapedits.h"
#include "unicodequestion.h"
#include "unicodetext.h"
#include "unmeantcodes.h"

using namespace Qt::StringLiterals;

namespace UnicodeOut {

std::optional<QString> textToSend(FontMaps& maps, const QString& family, const QByteArray& phrase,
                                  bool rightToLeft, const QString& goButton, QWidget* parent)
{
    bool mayConfirm = true;
    for (;;) {
        const std::shared_ptr<const FontMap> map = maps.forFamily(family);
        const UnicodeText::Result result =
            UnicodeText(map).convert(phrase, {.rightToLeft = rightToLeft});
        const std::optional<UnmeantCodes::Question> question =
            UnmeantCodes::question(result, mayConfirm);
        if (!question)
            return result.text;
        switch (UnicodeQuestion::ask(question->text, goButton, question->offerConfirm, parent)) {
        case UnicodeQuestion::Answer::Go:
            return result.text;
        case UnicodeQuestion::Answer::Cancel:
            return std::nullopt;
        case UnicodeQuestion::Answer::ConfirmPresumed: {
            QString error;
            if (confirmPresumed(*map, question->toConfirm, maps.mapsFolder(), &error))
                mayConfirm = false;
            else
                ErrorBox::show(
                    u"The meanings for \"%1\" could not be kept: %2"_s.arg(family, error));
            break;
        }
        }
    }
}

bool confirmPresumed(const FontMap& map, const QList<uchar>& codes, const QString& mapsFolder,
                     QString* error)
{
    // Saved beside the entries another program may have made since.
    MapEdits::Changes changes;
    for (uchar code : codes) {
        const QString& meaning = map.meaning(code).text;
        if (!meaning.isEmpty())
            changes.insert(code, meaning);
    }
    return MapEdits::save(map.family(), mapsFolder, changes, error);
}

} // namespace UnicodeOut
