// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "meaning/unicodetext.h"

#include <QString>

#include <cstdio>

// A text file in a family's font as UTF-8 text, from the command line
// (orvalis --convert). The bytes are read a block at a time and converted a
// whole number of lines at a time (UnicodeText, the meanings the program
// gives the phrase, the same reordering of right-to-left lines), so that
// memory stays bounded by the block and the longest line, whatever the
// file's size. Codes without a meaning are counted over the whole file and
// reported at its end, one line per code.
class FileConversion {
public:
    // The exit statuses of the conversion.
    enum Status { AllMeant = 0, SomeWithoutMeaning = 1, BadInput = 2 };

    static constexpr qsizetype BlockBytes = 256 * 1024;
    // A longer line (a file that is no text, most likely) is refused rather
    // than held whole.
    static constexpr qsizetype MaxLineBytes = 64 * 1024 * 1024;

    struct Options {
        QString family;
        UnicodeText::Options text;
        QString mapsFolder; // empty: FontMaps' default
        // The library's encoding the family takes before any other (the
        // command line's --encoding); none: the one in force for it.
        std::shared_ptr<const Encoding> encoding;
        qsizetype blockBytes = BlockBytes;
    };

    // Reads the file from `in` to its end and writes the text to `out`;
    // messages (a one-line reason for BadInput, the codes without meaning
    // and their total) go to `messages`, each starting with the program's
    // name. A family whose name fits several of the library's encodings
    // takes none, and that is said in one line before the text is converted.
    // A write that fails ends the conversion with BadInput; what was written
    // stays written.
    static Status run(const Options& options, int in, int out, std::FILE* messages);
};
