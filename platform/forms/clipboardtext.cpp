// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/clipboardtext.h"

#include "platform/core/codepage.h"

#include <QMimeData>

using namespace Qt::StringLiterals;

namespace ClipboardText {

namespace {

const QString Utf8 = u"text/plain;charset=utf-8"_s;
const QString Plain = u"text/plain"_s;
const QString Windows1252 = u"text/plain;charset=windows-1252"_s;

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
