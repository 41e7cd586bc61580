// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/conversation/wordcommand.h"

#include <optional>

// What carries the commands out in a word processor. All calls come from one
// thread, one at a time, and a call may take a while (the word processor may
// have to be started first). Each returns whether it was carried out.
class WordProcessor {
public:
    virtual ~WordProcessor() = default;

    // Makes sure there is a document to work on, starting the word processor
    // if need be.
    virtual bool prepare() = 0;

    // Sets the font at the insertion point, for what is typed there next.
    virtual bool setFont(const FontCommand& font) = 0;

    // Inserts text at the insertion point, in place of a selection, in the
    // given font (none: in the font of the text around it, and a font without
    // a size keeps the size around it), and leaves the insertion point after
    // it. The text is the one the client handed over with the command; without
    // one it is the system clipboard's, where the word processor can read that
    // safely, and otherwise nothing is pasted and the paste is not carried out.
    virtual bool paste(const std::optional<FontCommand>& font,
                       const std::optional<QString>& text) = 0;
};
