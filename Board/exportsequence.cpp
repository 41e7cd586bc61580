// SPDX-License-Identifier: GPL-3.0-or-later

#include "Board/exportsequence.h"

#include "platform/conversation/ddenames.h"
#include "platform/conversation/wordcommand.h"

#include <utility>

ExportSequence::ExportSequence(QString format, QByteArray payload, const ExportFont& first,
                               const ExportFont& wordProcessor)
    : m_item(DdeNames::ClipboardItem), m_format(std::move(format)),
      m_payload(std::move(payload)), m_commands{
                                         WordBasic::font(first.name, first.size),
                                         WordBasic::editPaste(),
                                         WordBasic::font(wordProcessor.name, wordProcessor.size)}
{
}
