// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Board/exportsequence.h"

class DdeClientConv;
class PhraseBox;
class QWidget;

// The word processor as the main window reaches it: the conversation
// DdeClientConv1 with the service "Winword", opened on request and closed at
// Exit, and the phrase handed over it (an ExportSequence).
//
// The phrase goes through the clipboard, and with the commands as well; the
// word processor is told to paste it between a switch to the first font and
// one back to its own. Nothing waits for the word processor: the commands
// are on their way when an export returns.
class WordLink {
public:
    // window: the conversation's owner.
    explicit WordLink(QWidget* window);

    // The command line "word" starts the word processor where the service
    // does not answer; whether the link opens is not looked at.
    void open();
    void close();

    // An export's first step: a phrase box with nothing in it is said in the
    // warning box, and nothing else happens.
    static bool hasPhrase(const PhraseBox& phrase);
    // The phrase's bytes: copied to the clipboard, poked, pasted in the
    // export font; the phrase box is left empty.
    void exportBytes(PhraseBox& phrase, const ExportFont& exportFont,
                     const ExportFont& wordProcessor);
    // The phrase as its text: the clipboard and the poke carry the text (the
    // poke the whole of it, as UTF-8), and the paste goes in `unicodeFont`;
    // the phrase box is left empty.
    void exportText(PhraseBox& phrase, const QString& text, const ExportFont& unicodeFont,
                    const ExportFont& wordProcessor);

private:
    DdeClientConv* DdeClientConv1;
};
