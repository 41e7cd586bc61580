// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "meaning/mapprobe.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <vector>

// What the program and its map helper (maphelper/) say to each other over
// the helper's standard input and output, one request and then its answer
// at a time. Each message is a frame: its length as four bytes, least
// significant first, then that many bytes. Numbers in a message are the same
// four bytes, texts UTF-8 with their length before them.
namespace MapHelperProtocol {

// Frames longer than this are refused by either side: the answer for a line
// of the longest the program converts (64 MiB), in code points of four
// bytes, fits with room to spare.
inline constexpr quint32 MaxFrameBytes = 1u << 30;

enum class Kind : quint8 {
    // A map read as FontMap takes it: compiled (a source) or checked and
    // loaded (a table), then read code by code (MapProbe). The helper keeps
    // it under the id for conversions.
    Read = 1,
    // A compiled table loaded under an id: a map read by another helper
    // before, or forgotten by this one.
    Load = 2,
    // Runs of codes converted with the map of an id.
    Convert = 3,
};

enum class Status : quint8 {
    Done = 0,
    NotLoaded = 1, // no map of that id here: load it first
};

struct ReadRequest {
    quint64 id = 0;
    bool source = false; // a .map to compile, else a compiled table
    QString fileName;
    QByteArray data;
};
struct ReadAnswer {
    QString error; // TECkit's messages, or why the table cannot be used
    QByteArray table;
    MapProbe::Readings readings;
};
struct LoadRequest {
    quint64 id = 0;
    QString fileName;
    QByteArray table;
};
struct ConvertRequest {
    quint64 id = 0;
    std::vector<QByteArray> runs;
};
struct ConvertAnswer {
    Status status = Status::Done;
    std::vector<std::optional<std::u32string>> texts;
};

// A message's bytes (its frame's content), and back; none where the bytes
// are not such a message.
QByteArray encode(const ReadRequest& request);
QByteArray encode(const LoadRequest& request);
QByteArray encode(const ConvertRequest& request);
QByteArray encode(const ReadAnswer& answer);
QByteArray encodeLoaded(const QString& error);
QByteArray encode(const ConvertAnswer& answer);

std::optional<Kind> kindOf(const QByteArray& message);
std::optional<ReadRequest> decodeReadRequest(const QByteArray& message);
std::optional<LoadRequest> decodeLoadRequest(const QByteArray& message);
std::optional<ConvertRequest> decodeConvertRequest(const QByteArray& message);
std::optional<ReadAnswer> decodeReadAnswer(const QByteArray& message);
// The load's error: empty when the table is loaded.
std::optional<QString> decodeLoaded(const QByteArray& message);
// Exactly `runs` texts, or none.
std::optional<ConvertAnswer> decodeConvertAnswer(const QByteArray& message, std::size_t runs);

// The frame around a message, and the length that starts it.
QByteArray frame(const QByteArray& message);
QByteArray lengthOf(const QByteArray& message);

} // namespace MapHelperProtocol
