// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <concepts>

// What one export hands the word processor, in order: the phrase poked as
// the clipboard's text, then three commands, a switch to the font the phrase
// goes in, the paste, and a switch back to the word processor's own font.
// The byte export and the Unicode export make the same transactions and
// differ only in what they hand the sequence: the payload and its poke
// format, and the first font.

// The two transactions an export makes, as DdeClientConv makes them: each
// returns at once, and what it answers is not looked at. A test hands the
// sequence a fake that records them.
template <class Conversation>
concept ExportConversation = requires(Conversation& conversation, const QString& name,
                                      const QByteArray& bytes)
{
    {
        conversation.pokeData(name, name, bytes)
        } -> std::convertible_to<bool>;
    {
        conversation.executeMacro(bytes, false)
        } -> std::convertible_to<bool>;
};

// A font as the commands name it: the family and the size box's text, which
// goes out as it is typed, number or not.
struct ExportFont {
    QString name;
    QString size;
};

class ExportSequence {
public:
    // format: the poke's format (DdeNames::Windows1252Text for the bytes,
    // DdeNames::Utf8Text for the text as UTF-8); payload: all of it, however
    // long; first: the font the phrase is pasted in; wordProcessor: the one
    // the word processor goes back to.
    ExportSequence(QString format, QByteArray payload, const ExportFont& first,
                   const ExportFont& wordProcessor);

    // The three commands, as the conversation sends them.
    const QList<QByteArray>& commands() const { return m_commands; }

    // Sends every transaction without waiting: nothing waits for the word
    // processor, and a closed conversation refuses each one at once.
    template <ExportConversation Conversation> void sendTo(Conversation& conversation) const
    {
        conversation.pokeData(m_item, m_format, m_payload);
        for (const QByteArray& command : m_commands)
            conversation.executeMacro(command, false);
    }

private:
    QString m_item;
    QString m_format;
    QByteArray m_payload;
    QList<QByteArray> m_commands;
};
