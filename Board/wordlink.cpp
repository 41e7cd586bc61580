// SPDX-License-Identifier: GPL-3.0-or-later

#include "Board/wordlink.h"

#include "Board/phrasebox.h"
#include "Board/unicodeout.h"
#include "platform/conversation/ddeclientconv.h"
#include "platform/conversation/ddenames.h"
#include "platform/forms/messagedlg.h"

using namespace Qt::StringLiterals;

WordLink::WordLink(QWidget* window) : DdeClientConv1(new DdeClientConv(DdeNames::Service, window))
{
}

void WordLink::open()
{
    DdeClientConv1->setServiceApplication(u"word"_s);
    DdeClientConv1->openLink();
}

void WordLink::close()
{
    DdeClientConv1->closeLink();
}

bool WordLink::hasPhrase(const PhraseBox& phrase)
{
    if (!phrase.document()->isEmpty())
        return true;
    MessageDlg::warning(u"Warning"_s, u"You cannot export without a phase to send!"_s);
    return false;
}

void WordLink::exportBytes(PhraseBox& phrase, const ExportFont& exportFont,
                           const ExportFont& wordProcessor)
{
    phrase.selectAll();
    phrase.copy();
    const ExportSequence sequence(DdeNames::Windows1252Text, phrase.selectedBytes(), exportFont,
                                  wordProcessor);
    sequence.sendTo(*DdeClientConv1);
    phrase.setSelText(QByteArray());
}

void WordLink::exportText(PhraseBox& phrase, const QString& text, const ExportFont& unicodeFont,
                          const ExportFont& wordProcessor)
{
    phrase.selectAll();
    UnicodeOut::toClipboard(text);
    const ExportSequence sequence(DdeNames::Utf8Text, text.toUtf8(), unicodeFont, wordProcessor);
    sequence.sendTo(*DdeClientConv1);
    phrase.setSelText(QByteArray());
}
