// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// One help file: several pages of rich text in one UTF-8 text file.
//
//     ORVALIS HELP 1
//     # a comment
//     @page contents Contents
//     <h1>Orvalis Help</h1>
//     <p>See <a href="keyboard">the keyboard</a>.</p>
//     @page keyboard The keyboard
//     <h1>The keyboard</h1>
//     ...
//
// - The first line is the magic line "ORVALIS HELP 1" (a UTF-8 byte order mark
//   before it is allowed). Line ends are LF or CRLF.
// - Before the first page only blank lines and comment lines (starting with
//   "#") may stand.
// - A line "@page <id> <title words...>" starts a page. The id is made of
//   letters, digits, "-" and "_", unique in the file and case-sensitive; the
//   title (the rest of the line) must not be empty. Every other line up to the
//   next "@page" line belongs to the page, as written: an HTML fragment in the
//   subset that QTextBrowser shows. Comments inside a page are HTML comments.
// - The first page is the contents page.
// - Links between pages name the page id: href="keyboard", or
//   href="keyboard#anchor" for a place in that page marked around some text,
//   <h2><a name="anchor">Heading</a></h2> (an empty <a name> may get lost).
//   Pictures may come from the program's resources: src="qrc:/toolbar/help.xpm".
class HelpFile {
public:
    struct Page {
        QString id;
        QString title;
        QString html;
    };

    // Larger files are refused unread: a help file is a few dozen kilobytes,
    // and a mistaken path must not make the viewer swallow a disk image.
    static constexpr qint64 MaxSize = 1024 * 1024;

    // On failure returns nothing and, when error is given, sets it to the
    // reason, worded to follow "The help file ... cannot be shown: ".
    static std::optional<HelpFile> parse(const QByteArray& data, QString* error);
    // Reads a regular file of at most MaxSize bytes and parses it; never opens
    // folders, pipes or devices.
    static std::optional<HelpFile> read(const QString& path, QString* error);

    const QList<Page>& pages() const { return m_pages; }
    // The first page; a parsed file has at least one.
    const Page& contents() const { return m_pages.front(); }
    // nullptr when the file has no page of that id.
    const Page* page(const QString& id) const;

    // Pages are addressed as help:<id>, so that a link written as a bare page
    // id resolves against the current page to another page of the file, and
    // links with a scheme of their own (http:, file:) never do.
    static QUrl pageUrl(const QString& id);
    // The page id that a resolved link names; empty for a link that does not
    // lead to a page of a help file.
    static QString pageId(const QUrl& url);
    static bool isValidId(QStringView id);

private:
    QList<Page> m_pages;
    QHash<QString, qsizetype> m_index;
};
