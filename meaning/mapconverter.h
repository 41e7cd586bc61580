// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <vector>

// A TECkit map as the conversion of whole texts sees it: runs of codes in,
// Unicode out. A user's map converts in the map helper (MapHelper), the
// program's own tables may convert in its own process (UserMap); the
// phrase's conversion (UnicodeText) takes either, and hands over all the
// runs of a text at once, so that a map in the helper costs one exchange
// with it per text, not one per run.
class MapConverter {
public:
    virtual ~MapConverter() = default;

    // Each run converted whole, as a text of its own (its end is the end of
    // the text); none for a run the map stops in at a byte it does not map,
    // or that could not be converted. Where the conversion itself failed (a
    // map that crashes TECkit, or never finishes), every run has none, and
    // `failure` says so, the first time only: such a map is not tried again.
    virtual std::vector<std::optional<std::u32string>>
    convertRuns(const std::vector<QByteArray>& runs, QString* failure = nullptr) const = 0;

    // The file the map came from, for the messages.
    virtual QString fileName() const = 0;
};
