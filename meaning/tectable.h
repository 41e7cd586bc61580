// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A compiled TECkit table looked over before TECkit is given it. TECkit's
// engine trusts a table: an offset, a count or a rule's length that a
// damaged file gets wrong makes it read outside the table, and a rule that
// matches more than the table's own maxima says sends its input loop round
// for ever. The check follows every offset and count the engine follows
// (the header, its names and passes, each pass's lookup pages, the rule
// lists, each rule's elements and groups, the classes they name) and the
// lengths the rules can match; a table that passes holds every place the
// engine reads inside itself. Compressed tables are unpacked first.
namespace TecTable {

// A table larger than this, unpacked, is refused.
inline constexpr quint32 MaxUnpackedBytes = 64u << 20;

// Why TECkit must not see the table; empty when nothing is wrong with it.
QString problem(const QByteArray& table);

// The table unpacked (a table the compiler packed with zlib), or as it is;
// none, with the reason, where it cannot be unpacked.
std::optional<QByteArray> unpack(const QByteArray& table, QString* why);

// The table as TECkit's engine is to take it: unpacked. Given a packed
// table, Debian's libTECkit 2.5.11 reads memory outside its own copy of the
// table while it matches rules (valgrind: invalid reads in Pass::match, in
// the zlib state it has just freed), so that a byte at times matched a rule
// it does not fit: a Devanagari table now and then turned every consonant of
// the first text it converted into a reph. Given the same table unpacked, it
// reads none.
QByteArray forEngine(const QByteArray& table);

} // namespace TecTable
