// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "word/officeoptions.h"
#include "word/wordprocessor.h"

#include <memory>

// Carries the commands out in LibreOffice Writer, over a UNO bridge to the
// office that works on the given profile. An office that does not listen yet
// is told to (or started); one that goes away is found again, or started again,
// on the next call. The office is never closed, nor any of its documents.
//
// The commands go to the user's current Writer document, else to the first
// Writer document open, else to a new one. No call throws: a failure returns
// false and leaves the document as it was.
class Writer : public WordProcessor {
public:
    explicit Writer(OfficeOptions options = {});
    ~Writer() override;

    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool prepare() override;
    bool setFont(const FontCommand& font) override;
    bool paste(const std::optional<FontCommand>& font, const std::optional<QString>& text) override;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
