// SPDX-License-Identifier: GPL-3.0-or-later

#include "Board/unicodeout.h"

#include "meaning/fontmaps.h"
#include "meaning/mapedits.h"
#include "meaning/unicodefonts.h"
#include "meaning/unicodetext.h"
#include "meaning/unmeantcodes.h"
#include "platform/forms/clipboardtext.h"
#include "platform/forms/dialogfont.h"
#include "platform/forms/errorbox.h"
#include "platform/forms/familydialog.h"
#include "platform/forms/unicodequestion.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace UnicodeOut {

namespace {

// The text must come from the family's maps, so a reading of them under way
// (at start-up, or after a change of a file) is waited for: in a loop that
// repaints and takes no input, so the phrase stays as it was, for at most
// as long as the reading may take (the helper kills a reading at its
// deadline, which leaves the map with an error and its codes to the font).
void waitForMaps(FontMaps& maps, const QString& family)
{
    if (!maps.isReading(family))
        return;
    QEventLoop loop;
    const QMetaObject::Connection read =
        QObject::connect(&maps, &FontMaps::mapsRead, &loop, [&](const QString& done) {
            if (done == family)
                loop.quit();
        });
    QTimer::singleShot(MapsWaitMs, &loop, &QEventLoop::quit);
    if (maps.isReading(family))
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(read);
}

} // namespace

std::optional<QString> textToSend(FontMaps& maps, const QString& family, const QByteArray& phrase,
                                  bool rightToLeft, const QString& goButton, QWidget* parent)
{
    bool mayConfirm = true;
    waitForMaps(maps, family);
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

void toClipboard(const QString& text)
{
    QGuiApplication::clipboard()->setMimeData(ClipboardText::unicodeMimeData(text));
}

QString fontFamily(FontMaps& maps, const QString& exportFamily, const QString& chosen)
{
    if (!chosen.isEmpty())
        return chosen;
    return UnicodeFonts::covering(*maps.forFamily(exportFamily));
}

std::optional<QString> chooseFontFamily(const QString& current, QWidget* parent)
{
    QString family = current;
    if (!FamilyDialog::execute(family, parent))
        return std::nullopt;
    return family.left(DialogFont::MaxNameLength);
}

} // namespace UnicodeOut
