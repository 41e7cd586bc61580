#include "platform/forms/clipboardtext.h"

#include "platform/core/codepage.h"

#include <QMimeData>

namespace ClipboardText {

namespace {

const QString Utf8 = QStringLiteral("text/plain;charset=utf-8");
const QString Plain = QStringLiteral("text/plain");
const QString Windows1252 = QStringLiteral("text/plain;charset=windows-1252");

} // namespace

QStringList formats()
{
    return {Utf8, Plain, Windows1252};
}

QMimeData* mimeData(const QByteArray& bytes)
{
    const QString text = CodePage().toText(bytes);
    auto* data = new QMimeData;
    // QMimeData offers its formats in the order they were first set.
    data->setData(Utf8, text.toUtf8());
    data->setText(text);
    data->setData(Windows1252, bytes);
    return data;
}

QMimeData* unicodeMimeData(const QString& text)
{
    auto* data = new QMimeData;
    data->setData(Utf8, text.toUtf8());
    data->setText(text);
    return data;
}

} // namespace ClipboardText
