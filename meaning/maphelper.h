// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "meaning/mapconverter.h"
#include "meaning/mapprobe.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// The program's side of the map helper, a small program of ours
// (libexec/orvalis/maphelper, beside the program's bin folder) that does
// every TECkit compile, every reading of a map (MapProbe) and every
// whole-text conversion of a map the user gave: TECkit crashes on some
// sources, and converting with some compiled tables crashes it or never
// ends. A helper is started on first use and kept running, spoken to over a
// socket on its standard input and output (MapHelperProtocol), one request
// at a time; threads that ask at once get a helper each. Every request has a
// deadline: a helper that dies on a request, or is past its deadline (and is
// then killed), is replaced by a new one at the next request, and the
// request's map is said to have done it.
namespace MapHelper {

// How long a map's reading (its compile and its 256 codes) may take.
inline constexpr int ReadDeadlineMs = 5000;
// How long a conversion may take: this much, and a second more per MiB of
// text.
inline constexpr int ConvertDeadlineMs = 5000;

// The helper's program: ../libexec/orvalis/maphelper from the folder of the
// running program, as in an installation and in the build tree alike; or
// the one set (for the tests).
QString program();
void setProgram(const QString& path);

struct Reading {
    QString error; // empty when the map is usable
    MapProbe::Readings readings;
    QByteArray table; // the compiled table; empty on an error
    // The map's converter in the helper; null on an error.
    std::shared_ptr<const MapConverter> converter;
};

// A map read in a helper: a source compiled, or a compiled table loaded,
// then every code read. A crash, the deadline, `cancel` becoming true or a
// helper that cannot be started leave an error and no readings.
Reading read(const QByteArray& data, bool source, const QString& fileName,
             int deadlineMs = ReadDeadlineMs, const std::atomic_bool* cancel = nullptr);

// Where a converter that has failed says so, once: the first conversion that
// crashes the helper or passes its deadline calls it with the message (from
// the converting thread), and the map is not tried again. Nothing happens
// for a converter that is not a helper's.
void onFailure(const MapConverter& converter, std::function<void(const QString& message)> report);

} // namespace MapHelper
