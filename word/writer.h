#pragma once

#include "wordprocessor.h"

#include <QString>
#include <QStringList>

#include <memory>

// Which office to talk to, and how to start one.
struct OfficeOptions {
    QString program = QStringLiteral("soffice"); // found on PATH
    QString profileUrl; // empty: the user's own profile; else passed as -env:UserInstallation=URL
    QStringList extraArguments; // given to an office we start (tests: --norestore --nologo ...)
    int startTimeoutMs = 30000; // how long a started office may take to accept
};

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
    bool paste(const std::optional<FontCommand>& font,
               const std::optional<QString>& text) override;

    // The profile an office given this one (empty: none) works on, as one
    // canonical file URL per folder.
    static QString profileUrl(const QString& given);
    // The name of the pipe on which the office of this profile (empty: the
    // user's own) accepts us: one per user and profile folder, so that two
    // sessions of one user with other homes or XDG_CONFIG_HOMEs never share
    // an office.
    static QString pipeName(const QString& profileUrl);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
