// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Every name of the word processor conversation on the session bus, for the
// client and for every server: the DDE service S is served by the bus name
// busNameFor(S), at ObjectPath, with the interface of
// org.orvalis.DDE.Server.xml.
namespace DdeNames {

// The DDE service that the program asks for and the companion serves.
inline const QString Service = QStringLiteral("Winword");
// What busNameFor puts before the service.
inline const QString BusNamePrefix = QStringLiteral("org.orvalis.DDE.");
inline const QString ObjectPath = QStringLiteral("/org/orvalis/DDE");
inline const QString Interface = QStringLiteral("org.orvalis.DDE.Server");

// The server did not carry the transaction out, or knows no such
// conversation (or not for this client).
inline const QString NotProcessed = QStringLiteral("org.orvalis.DDE.Error.NotProcessed");
inline const QString NoConversation = QStringLiteral("org.orvalis.DDE.Error.NoConversation");
// How our servers refuse a Connect; any error reply refuses one.
inline const QString Refused = QStringLiteral("org.orvalis.DDE.Error.Refused");

// The item a client pokes with the text it put on the clipboard, and the
// two forms of that text.
inline const QString ClipboardItem = QStringLiteral("Clipboard");
inline const QString Windows1252Text = QStringLiteral("text/plain;charset=windows-1252");
inline const QString Utf8Text = QStringLiteral("text/plain;charset=utf-8");

// BusNamePrefix and the service, each character outside [A-Za-z0-9_]
// written as '_' and its two hex digits in Windows-1252 (a character that
// the code page lacks as '?'), with a leading '_' before a leading digit.
QString busNameFor(const QString& service);

} // namespace DdeNames
