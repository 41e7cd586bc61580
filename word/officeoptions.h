// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// Which office to talk to, and how to start one.
struct OfficeOptions {
    QString program = QStringLiteral("soffice"); // found on PATH
    QString profileUrl; // empty: the user's own profile; else passed as -env:UserInstallation=URL
    QStringList extraArguments; // given to an office we start (tests: --norestore --nologo ...)
    int startTimeoutMs = 30000; // how long a started office may take to accept
};

// The profile an office given this one (empty: none) works on, as one
// canonical file URL per folder.
QString officeProfileUrl(const QString& given);
// The name of the pipe on which the office of this profile (empty: the
// user's own) accepts us: one per user and profile folder, so that two
// sessions of one user with other homes or XDG_CONFIG_HOMEs never share an
// office.
QString officePipeName(const QString& profileUrl);
