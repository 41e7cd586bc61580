// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The tests' own look into the office: a second UNO bridge to the office that
// the companion drives, to set documents up and to read back what came of
// the commands, character by character.
#include "platform/conversation/wordcommand.h"
#include "word/officeconnection.h"
#include "word/officestrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <csignal>
#include <thread>

namespace probe {

using namespace Qt::StringLiterals;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using Document = Reference<css::text::XTextDocument>;

inline rtl::OUString ou(const char16_t* text)
{
    return toOUString(QString::fromUtf16(text));
}

template <typename Interface>
Reference<css::text::XTextRange> asRange(const Reference<Interface>& range)
{
    return Reference<css::text::XTextRange>(range.get());
}

// A text in a document, written with marks: "\n" between paragraphs (an arrow
// for a line break within one), "|" for
// a collapsed view cursor, "[" and "]" around a selection, "{" and "}" around
// the text in the phrase's font, "<font/size:" and ">" around text in any
// font that is neither the phrase's nor the surrounding one.
struct Marked {
    QString text;
    qsizetype start = 0;
    qsizetype end = 0;

    static Marked parse(const QString& marked)
    {
        Marked result;
        for (const QChar c : marked) {
            if (c == u'|' || c == u'[')
                result.start = result.text.size();
            if (c == u'|' || c == u']')
                result.end = result.text.size();
            if (c != u'|' && c != u'[' && c != u']')
                result.text += c;
        }
        return result;
    }
};

inline Reference<css::text::XTextViewCursor> viewCursor(const Document& document)
{
    const Reference<css::text::XTextViewCursorSupplier> supplier(document->getCurrentController(),
                                                                 UNO_QUERY_THROW);
    return supplier->getViewCursor();
}

inline void applyFont(const Reference<css::beans::XPropertySet>& properties,
                      const FontCommand& font)
{
    properties->setPropertyValue(ou(u"CharFontName"), css::uno::Any(toOUString(font.name)));
    properties->setPropertyValue(ou(u"CharHeight"),
                                 css::uno::Any(static_cast<float>(font.points.value_or(12))));
}

// Offsets count a paragraph break as one character, as the cursors do.
inline Reference<css::text::XTextCursor> cursorAt(const Document& document, qsizetype start,
                                                  qsizetype end)
{
    const Reference<css::text::XTextCursor> cursor = document->getText()->createTextCursor();
    cursor->gotoStart(false);
    cursor->goRight(static_cast<sal_Int16>(start), false);
    cursor->goRight(static_cast<sal_Int16>(end - start), true);
    return cursor;
}

// Writes the text in the given font and puts the view cursor where the
// marks say.
inline void setUp(const Document& document, const QString& marked, const FontCommand& font)
{
    const Marked parsed = Marked::parse(marked);
    const Reference<css::text::XText> text = document->getText();
    const Reference<css::text::XTextCursor> cursor = text->createTextCursor();
    cursor->gotoStart(false);
    cursor->gotoEnd(true);
    bool first = true;
    for (const QString& paragraph : parsed.text.split(u'\n')) {
        if (!first)
            text->insertControlCharacter(asRange(cursor),
                                         css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        text->insertString(asRange(cursor), toOUString(paragraph), first);
        cursor->collapseToEnd();
        first = false;
    }
    cursor->gotoStart(false);
    cursor->gotoEnd(true);
    applyFont(Reference<css::beans::XPropertySet>(cursor, UNO_QUERY_THROW), font);
    viewCursor(document)->gotoRange(asRange(cursorAt(document, parsed.start, parsed.end)), false);
}

struct Character {
    QChar c;
    QString font;
    double points = 0;
    // The fonts of the other two kinds of script, which Writer takes for
    // characters of those scripts.
    QString asianFont;
    double asianPoints = 0;
    QString complexFont;
    double complexPoints = 0;
};

inline QList<Character> characters(const Document& document)
{
    QList<Character> result;
    const Reference<css::container::XEnumerationAccess> text(document->getText(), UNO_QUERY_THROW);
    const auto paragraphs = text->createEnumeration();
    Character paragraphBreak;
    paragraphBreak.c = u'\n';
    bool first = true;
    while (paragraphs->hasMoreElements()) {
        if (!first)
            result.append(paragraphBreak);
        first = false;
        const Reference<css::container::XEnumerationAccess> paragraph(paragraphs->nextElement(),
                                                                      UNO_QUERY_THROW);
        const auto portions = paragraph->createEnumeration();
        while (portions->hasMoreElements()) {
            const Reference<css::text::XTextRange> portion(portions->nextElement(),
                                                           UNO_QUERY_THROW);
            const Reference<css::beans::XPropertySet> properties(portion, UNO_QUERY_THROW);
            const auto font = [&](const char16_t* suffix) {
                rtl::OUString name;
                properties->getPropertyValue(ou(u"CharFontName") + ou(suffix)) >>= name;
                return toQString(name);
            };
            const auto points = [&](const char16_t* suffix) {
                float height = 0;
                properties->getPropertyValue(ou(u"CharHeight") + ou(suffix)) >>= height;
                return double(height);
            };
            // A line break within the paragraph shows as an arrow.
            for (const QChar c : toQString(portion->getString())) {
                result.append({c == u'\n' ? QChar(0x21B5) : c, font(u""), points(u""),
                               font(u"Asian"), points(u"Asian"), font(u"Complex"),
                               points(u"Complex")});
            }
        }
    }
    return result;
}

inline QList<Reference<css::beans::XPropertySet>> paragraphs(const Document& document)
{
    QList<Reference<css::beans::XPropertySet>> result;
    const Reference<css::container::XEnumerationAccess> text(document->getText(), UNO_QUERY_THROW);
    const auto enumeration = text->createEnumeration();
    while (enumeration->hasMoreElements())
        result.append(
            Reference<css::beans::XPropertySet>(enumeration->nextElement(), UNO_QUERY_THROW));
    return result;
}

// The writing direction of each paragraph: 'R' right to left, '-' any other
// (left to right, or taken from the page).
inline QString directions(const Document& document)
{
    QString result;
    for (const auto& paragraph : paragraphs(document)) {
        sal_Int16 mode = -1;
        paragraph->getPropertyValue(ou(u"WritingMode")) >>= mode;
        result += mode == 1 /* WritingMode2::RL_TB */ ? u'R' : u'-';
    }
    return result;
}

// The alignment of each paragraph: 'R' flush right, '-' any other.
inline QString alignments(const Document& document)
{
    QString result;
    for (const auto& paragraph : paragraphs(document)) {
        sal_Int16 adjust = -1;
        paragraph->getPropertyValue(ou(u"ParaAdjust")) >>= adjust;
        result += adjust == 1 /* ParagraphAdjust_RIGHT */ ? u'R' : u'-';
    }
    return result;
}

// Makes the paragraphs marked 'R' right to left, and the others left to right.
inline void setDirections(const Document& document, const QString& marked)
{
    const auto all = paragraphs(document);
    for (qsizetype i = 0; i < all.size() && i < marked.size(); ++i) {
        all.at(i)->setPropertyValue(ou(u"WritingMode"),
                                    css::uno::Any(sal_Int16(marked.at(i) == u'R' ? 1 : 0)));
    }
}

// Where the view cursor is, in characters from the start of the text.
inline std::pair<qsizetype, qsizetype> viewCursorOffsets(const Document& document)
{
    const auto view = viewCursor(document);
    const Reference<css::text::XTextCursor> before = document->getText()->createTextCursor();
    auto offset = [&](const Reference<css::text::XTextRange>& position) {
        before->gotoStart(false);
        before->gotoRange(position, true);
        return toQString(before->getString()).replace(u"\r\n"_s, u"\n"_s).size();
    };
    return {offset(view->getStart()), offset(view->getEnd())};
}

inline bool sameFont(const Character& c, const FontCommand& font)
{
    return c.font == font.name && std::abs(c.points - font.points.value_or(0)) < 0.01;
}

// The document as marked text (see Marked), the phrase's font in braces.
inline QString describe(const Document& document, const FontCommand& phrase,
                        const FontCommand& surrounding)
{
    const QList<Character> text = characters(document);
    const auto [start, end] = viewCursorOffsets(document);
    QString result;
    QString open;
    auto close = [&] {
        if (!open.isEmpty())
            result += open == u"{"_s ? u'}' : u'>';
        open.clear();
    };
    auto mark = [&](qsizetype at) {
        if (at == start && start == end)
            result += u'|';
        else if (at == start)
            result += u'[';
        else if (at == end)
            result += u']';
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const Character& c = text.at(i);
        QString want;
        if (c.c != u'\n' && sameFont(c, phrase))
            want = u"{"_s;
        else if (c.c != u'\n' && !sameFont(c, surrounding))
            want = u"<"_s + c.font + u'/' + QString::number(c.points) + u':';
        if (want != open)
            close();
        mark(i);
        if (want != open) {
            result += want;
            open = want;
        }
        result += c.c;
    }
    close();
    mark(text.size());
    return result;
}

// Types the text as if at the keyboard: through the view, as keys do.
inline void type(const Reference<css::uno::XComponentContext>& context, const Document& document,
                 const QString& text)
{
    css::uno::Sequence<css::beans::PropertyValue> arguments(1);
    arguments.getArray()[0].Name = ou(u"Text");
    arguments.getArray()[0].Value <<= toOUString(text);
    const Reference<css::frame::XDispatchProvider> frame(
        document->getCurrentController()->getFrame(), UNO_QUERY_THROW);
    css::frame::DispatchHelper::create(context)->executeDispatch(frame, ou(u".uno:InsertText"),
                                                                 rtl::OUString(), 0, arguments);
}

inline Reference<css::document::XUndoManager> undoManager(const Document& document)
{
    const Reference<css::document::XUndoManagerSupplier> supplier(document, UNO_QUERY_THROW);
    return supplier->getUndoManager();
}

// The processes of the office working on the profile: soffice.bin, and the
// oosplash that started it.
inline QList<pid_t> officeProcesses(const QString& profilePath,
                                    const QStringList& programs = {u"soffice.bin"_s, u"oosplash"_s})
{
    QList<pid_t> result;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        QFile cmdline(u"/proc/"_s + entry + u"/cmdline"_s);
        if (!isPid || !cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        const QString program = QFileInfo(QString::fromLocal8Bit(arguments.value(0))).fileName();
        const bool onProfile = std::any_of(arguments.begin(), arguments.end(), [&](auto& a) {
            return QString::fromLocal8Bit(a).contains(profilePath);
        });
        if (onProfile && programs.contains(program))
            result.append(pid);
    }
    return result;
}

// Whether the office process listens for later starts on its profile (its
// "single office" pipe), which is when such a start hands over to it.
inline bool takesOtherStarts(pid_t office)
{
    QFile table(u"/proc/net/unix"_s);
    if (!table.open(QIODevice::ReadOnly))
        return false;
    QStringList pipes; // socket inodes
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8 && fields.at(7).contains("SingleOfficeIPC"))
            pipes.append(u"socket:["_s + QString::fromLatin1(fields.at(6)) + u']');
    }
    const QString fds = u"/proc/"_s + QString::number(office) + u"/fd"_s;
    const QStringList entries = QDir(fds).entryList(QDir::Files | QDir::System);
    return std::any_of(entries.begin(), entries.end(), [&](const QString& fd) {
        return pipes.contains(QFile::symLinkTarget(fds + u'/' + fd).section(u'/', -1));
    });
}

inline void kill(const QList<pid_t>& processes)
{
    for (const pid_t pid : processes)
        ::kill(pid, SIGKILL);
}

// Calls into the companion's Writer, which reads the clipboard from the
// office, run on a thread of their own while our event loop serves the
// clipboard. Writer's own time limits end them.
template <typename Call> bool offThread(Call call)
{
    std::atomic_bool done = false;
    bool result = false;
    std::thread worker([&] {
        result = call();
        done = true;
    });
    while (!done)
        QTest::qWait(10);
    worker.join();
    return result;
}

// The program's settings for the end-to-end exports: the phrase in Standard
// Symbols PS 14, the word processor's font Liberation Serif 10.
inline bool writeProgramSettings(const QString& configFolder)
{
    if (!QDir().mkpath(configFolder + u"/orvalis"_s))
        return false;
    QFile file(configFolder + u"/orvalis/kvt.ini"_s);
    return file.open(QIODevice::WriteOnly) &&
           file.write("[ExportFont]\nFont=Standard Symbols PS\nSize=14\n"
                      "[BaseFont]\nFont=Liberation Serif\nSize=10\n") > 0;
}

class Office {
public:
    ~Office() { disconnect(); }

    bool connect(const QString& pipe)
    {
        try {
            const auto local = OfficeConnection::localContext();
            const auto connection = css::connection::Connector::create(local)->connect(
                ou(u"pipe,name=") + toOUString(pipe));
            const Reference<css::bridge::XBridge> bridge =
                css::bridge::BridgeFactory::create(local)->createBridge(rtl::OUString(), ou(u"urp"),
                                                                        connection, nullptr);
            m_bridge.set(bridge, UNO_QUERY_THROW);
            m_context.set(bridge->getInstance(ou(u"StarOffice.ComponentContext")), UNO_QUERY_THROW);
            m_desktop = css::frame::Desktop::create(m_context);
            return true;
        } catch (const css::uno::Exception&) {
            disconnect();
            return false;
        }
    }

    void disconnect()
    {
        m_desktop.clear();
        m_context.clear();
        try {
            if (m_bridge.is())
                m_bridge->dispose();
        } catch (const css::uno::Exception&) {
        }
        m_bridge.clear();
    }

    const Reference<css::uno::XComponentContext>& context() const { return m_context; }

    Document newDocument()
    {
        const Document document(
            m_desktop->loadComponentFromURL(ou(u"private:factory/swriter"), ou(u"_default"), 0,
                                            css::uno::Sequence<css::beans::PropertyValue>()),
            UNO_QUERY_THROW);
        document->getCurrentController()->getFrame()->activate();
        return document;
    }

    // A new document, the current one, written as marked (see setUp) in the
    // font; every other document is closed.
    Document soleNewDocument(const QString& marked, const FontCommand& font)
    {
        const Document document = newDocument();
        for (const Document& other : textDocuments()) {
            if (other != document)
                Reference<css::util::XCloseable>(other, UNO_QUERY_THROW)->close(true);
        }
        setUp(document, marked, font);
        return document;
    }

    Document currentDocument() const
    {
        return Document(m_desktop->getCurrentComponent(), UNO_QUERY);
    }

    QList<Document> textDocuments() const
    {
        QList<Document> result;
        const auto components = m_desktop->getComponents()->createEnumeration();
        while (components->hasMoreElements()) {
            const Reference<css::lang::XServiceInfo> info(components->nextElement(), UNO_QUERY);
            if (info.is() && info->supportsService(ou(u"com.sun.star.text.TextDocument")))
                result.append(Document(info, UNO_QUERY));
        }
        return result;
    }

    void closeDocuments()
    {
        for (const Document& document : textDocuments()) {
            Reference<css::util::XModifiable>(document, UNO_QUERY_THROW)->setModified(false);
            Reference<css::util::XCloseable>(document, UNO_QUERY_THROW)->close(true);
        }
    }

    // As the user closing the office, with nothing left to save.
    void terminate()
    {
        for (const Document& document : textDocuments())
            Reference<css::util::XModifiable>(document, UNO_QUERY_THROW)->setModified(false);
        m_desktop->terminate();
    }

private:
    Reference<css::lang::XComponent> m_bridge;
    Reference<css::uno::XComponentContext> m_context;
    Reference<css::frame::XDesktop2> m_desktop;
};

} // namespace probe
