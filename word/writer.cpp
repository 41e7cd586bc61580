// SPDX-License-Identifier: GPL-3.0-or-later

#include "word/writer.h"

#include "platform/core/codepage.h"
#include "word/officeconnection.h"
#include "word/officestrings.h"

#include <QThread>

#include <algorithm>
#include <com/sun/star/awt/XTopWindow2.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/datatransfer/XTransferable.hpp>
#include <com/sun/star/datatransfer/clipboard/SystemClipboard.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/text/WritingMode2.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <fontconfig/fontconfig.h>

using namespace Qt::StringLiterals;
using css::text::XTextDocument;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

constexpr int ClipboardTries = 3;
constexpr int ClipboardRetryMs = 100;

// The SDK's references do not convert to a base interface by themselves.
template <typename Interface>
Reference<css::text::XTextRange> asRange(const Reference<Interface>& range)
{
    return Reference<css::text::XTextRange>(range.get());
}

// Calls through a null reference crash: this makes them a failed call.
template <typename Interface> Reference<Interface> required(const Reference<Interface>& reference)
{
    if (!reference.is())
        throw css::uno::RuntimeException(toOUString(u"no such object in the office"_s));
    return reference;
}

Reference<XTextDocument> asTextDocument(const Reference<css::uno::XInterface>& component)
{
    const Reference<css::lang::XServiceInfo> info(component, UNO_QUERY);
    if (!info.is() || !info->supportsService(toOUString(u"com.sun.star.text.TextDocument"_s)))
        return {};
    const Reference<XTextDocument> document(component, UNO_QUERY);
    // One still loading, or loaded hidden, has no view to work in.
    if (!document.is() || !document->getCurrentController().is())
        return {};
    return document;
}

Reference<XTextDocument> openTextDocument(const Reference<css::frame::XDesktop2>& desktop)
{
    const Reference<css::container::XEnumeration> components =
        required(desktop->getComponents())->createEnumeration();
    while (components->hasMoreElements()) {
        const Reference<css::uno::XInterface> component(components->nextElement(), UNO_QUERY);
        if (const auto document = asTextDocument(component); document.is())
            return document;
    }
    return {};
}

// Minimised where we can raise it later: the program links at its start,
// and the new document must not cover it. The first export brings it up.
Reference<XTextDocument> newTextDocument(const Reference<css::frame::XDesktop2>& desktop)
{
    css::uno::Sequence<css::beans::PropertyValue> arguments;
    if (OfficeConnection::arrangesWindows()) {
        arguments.realloc(1);
        arguments.getArray()[0].Name = toOUString(u"Minimized"_s);
        arguments.getArray()[0].Value <<= true;
    }
    const Reference<XTextDocument> document(
        desktop->loadComponentFromURL(toOUString(u"private:factory/swriter"_s),
                                      toOUString(u"_default"_s), 0, arguments),
        UNO_QUERY_THROW);
    // Without a window manager (Xvfb) nothing else makes it the current one.
    required(required(document->getCurrentController())->getFrame())->activate();
    return document;
}

// Looked up on every call: the user may have switched documents since.
Reference<XTextDocument> findDocument(const Reference<css::frame::XDesktop2>& desktop)
{
    if (const auto current = asTextDocument(desktop->getCurrentComponent()); current.is())
        return current;
    if (const auto open = openTextDocument(desktop); open.is())
        return open;
    return newTextDocument(desktop);
}

// After an export, so that the user sees where the text went: out of the
// task bar if need be, and in front. Not being able to is no failed paste.
void bringUp(const Reference<XTextDocument>& document)
{
    if (!OfficeConnection::arrangesWindows())
        return;
    try {
        const Reference<css::awt::XTopWindow2> window(
            required(required(document->getCurrentController())->getFrame())->getContainerWindow(),
            UNO_QUERY);
        if (!window.is())
            return;
        if (window->getIsMinimized())
            window->setIsMinimized(false);
        window->toFront();
    } catch (const css::uno::Exception& e) {
        qCDebug(lcOffice) << "cannot bring the document's window up:" << toQString(e.Message);
    }
}

Reference<css::text::XTextViewCursor> viewCursor(const Reference<XTextDocument>& document)
{
    const Reference<css::text::XTextViewCursorSupplier> supplier(document->getCurrentController(),
                                                                 UNO_QUERY_THROW);
    return supplier->getViewCursor();
}

// The family fontconfig gives for the name, as the program's drawing gets it.
QString fontconfigFamily(const QByteArray& name)
{
    QString family;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.constData()));
    if (!pattern)
        return family;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* value = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch)
            family = QString::fromUtf8(reinterpret_cast<const char*>(value));
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return family;
}

// "System" is the program's default font name, a Windows font that Linux
// does not have: the program draws it in fontconfig's choice for it, and
// Writer, given the name, would show it as a missing font and pick a
// substitute of its own. That one name, spelt exactly so, becomes
// fontconfig's family; every other name is the user's choice and goes
// through as it is.
QString officeFontName(const QString& name)
{
    if (name != u"System"_s)
        return name;
    static const QString system = [] {
        const QString family = fontconfigFamily("System");
        return family.isEmpty() ? u"System"_s : family;
    }();
    return system;
}

// Writer keeps a font for each of three kinds of script, and draws each
// character in the one of its script: a Western font alone leaves Hebrew or
// Greek text in the paragraph's complex or Asian font.
enum class Scripts { Western, All };

void applyFont(const Reference<css::text::XTextCursor>& cursor, const FontCommand& font,
               Scripts scripts)
{
    const Reference<css::beans::XPropertySet> properties(cursor, UNO_QUERY_THROW);
    const css::uno::Any name(toOUString(officeFontName(font.name)));
    const css::uno::Any points(static_cast<float>(font.points.value_or(0)));
    QStringList suffixes{QString()};
    if (scripts == Scripts::All)
        suffixes += {u"Asian"_s, u"Complex"_s};
    for (const QString& suffix : std::as_const(suffixes)) {
        properties->setPropertyValue(toOUString(u"CharFontName"_s + suffix), name);
        if (font.points)
            properties->setPropertyValue(toOUString(u"CharHeight"_s + suffix), points);
    }
}

// Text that the byte page carries is Western script through and through, and
// a byte paste keeps the one font it has always had. Text beyond it (a phrase
// exported as Unicode) takes the font in every script.
Scripts scriptsOf(const QString& text)
{
    const bool bytes = std::all_of(text.cbegin(), text.cend(),
                                   [](QChar c) { return CodePage::ansiByte(c).has_value(); });
    return bytes ? Scripts::Western : Scripts::All;
}

// Some clipboard owners answer a text request with their list of formats.
bool isText(QString& text)
{
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return !text.isEmpty() && !text.contains(QChar(0));
}

// One read of the office's view of the X clipboard. None when it has no
// text just now, which happens now and then with a good owner too.
std::optional<QString> readClipboardOnce(OfficeConnection& office)
{
    try {
        const auto clipboard =
            css::datatransfer::clipboard::SystemClipboard::create(office.context());
        const Reference<css::datatransfer::XTransferable> contents = clipboard->getContents();
        if (!contents.is())
            return std::nullopt;
        css::datatransfer::DataFlavor flavor;
        flavor.MimeType = toOUString(u"text/plain;charset=utf-16"_s);
        flavor.HumanPresentableName = toOUString(u"Unicode-Text"_s);
        flavor.DataType = cppu::UnoType<rtl::OUString>::get();
        rtl::OUString data;
        if (!(contents->getTransferData(flavor) >>= data))
            return std::nullopt;
        QString text = toQString(data);
        if (!isText(text))
            return std::nullopt;
        return text;
    } catch (const css::uno::RuntimeException& e) {
        // A broken bridge is the caller's business, not a bad read.
        if (office.checkLost())
            throw;
        qCDebug(lcOffice) << "clipboard read failed:" << toQString(e.Message);
    } catch (const css::uno::Exception& e) {
        qCDebug(lcOffice) << "clipboard read failed:" << toQString(e.Message);
    }
    return std::nullopt;
}

std::optional<QString> readClipboard(OfficeConnection& office)
{
    for (int attempt = 0; attempt < ClipboardTries; ++attempt) {
        if (attempt > 0)
            QThread::msleep(ClipboardRetryMs);
        if (auto text = readClipboardOnce(office))
            return text;
    }
    return std::nullopt;
}

// insertString makes a paragraph break of a carriage return, and a line
// break of a line feed: the clipboard's lines become paragraphs, as a paste
// would make them.
QString asParagraphs(QString text)
{
    text.replace(u"\r\n"_s, u"\r"_s);
    text.replace(u'\n', u'\r');
    return text;
}

// Whether the paragraph at the start of the range has text before it, and the
// one at its end text after it: what stays beside the text that replaces the
// range.
struct Neighbours {
    bool before = false;
    bool after = false;
};

Neighbours neighboursOf(const Reference<css::text::XText>& text,
                        const Reference<css::text::XTextRange>& range)
{
    const Reference<css::text::XParagraphCursor> start(
        text->createTextCursorByRange(range->getStart()), UNO_QUERY_THROW);
    const Reference<css::text::XParagraphCursor> end(text->createTextCursorByRange(range->getEnd()),
                                                     UNO_QUERY_THROW);
    return {!start->isStartOfParagraph(), !end->isEndOfParagraph()};
}

// Unicode text of a right-to-left script comes in reading order and needs a
// right-to-left paragraph to show as the phrase box showed it. A paragraph
// that holds nothing but pasted text takes that direction when its own first
// strong character is right to left. One that holds other text too keeps its
// direction whatever is pasted: the user's text around the paste was written
// in it, and turning it would reorder and realign what is already there.
// Nor is a paragraph ever turned left to right: a direction the user chose
// for an empty paragraph stays for text that does not start right to left.
// In a paste of several paragraphs the first joins the text before the
// insertion point and the last the text after it; the ones between are new
// and always decide for themselves (they start with the direction of the
// paragraph they were split from, as a typed Enter gives them).
void setDirections(const Reference<css::text::XText>& text,
                   const Reference<css::text::XTextRange>& start, const QStringList& paragraphs,
                   Neighbours neighbours)
{
    const Reference<css::text::XParagraphCursor> cursor(text->createTextCursorByRange(start),
                                                        UNO_QUERY_THROW);
    const Reference<css::beans::XPropertySet> properties(cursor, UNO_QUERY_THROW);
    const qsizetype last = paragraphs.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const bool onlyPasted = (i > 0 || !neighbours.before) && (i < last || !neighbours.after);
        if (onlyPasted && paragraphs.at(i).isRightToLeft()) {
            properties->setPropertyValue(
                toOUString(u"WritingMode"_s),
                css::uno::Any(static_cast<sal_Int16>(css::text::WritingMode2::RL_TB)));
            // The paragraph's start moves to the right, as Writer's own
            // right-to-left command moves it; a centred or justified one
            // stays so.
            sal_Int16 adjust = -1;
            properties->getPropertyValue(toOUString(u"ParaAdjust"_s)) >>= adjust;
            if (adjust == sal_Int16(css::style::ParagraphAdjust_LEFT)) {
                properties->setPropertyValue(
                    toOUString(u"ParaAdjust"_s),
                    css::uno::Any(sal_Int16(css::style::ParagraphAdjust_RIGHT)));
            }
        }
        if (i < last && !cursor->gotoNextParagraph(false))
            break;
    }
}

// What is done while one lives goes into the user's Undo list as one step
// under the given title; or, without a title, not at all. The font of an
// insertion point is no step there, as in Word, so an export is the paste's
// one step and nothing else.
class UndoScope {
public:
    UndoScope(const Reference<XTextDocument>& document, const std::optional<QString>& step)
    {
        const Reference<css::document::XUndoManagerSupplier> supplier(document, UNO_QUERY);
        if (supplier.is())
            m_manager = supplier->getUndoManager();
        if (!m_manager.is())
            return;
        if (step)
            m_manager->enterUndoContext(toOUString(*step));
        else
            m_manager->lock();
        m_step = step.has_value();
    }
    ~UndoScope()
    {
        try {
            if (m_manager.is() && m_step)
                m_manager->leaveUndoContext();
            else if (m_manager.is())
                m_manager->unlock();
        } catch (const css::uno::Exception&) {
        }
    }
    UndoScope(const UndoScope&) = delete;
    UndoScope& operator=(const UndoScope&) = delete;

private:
    Reference<css::document::XUndoManager> m_manager;
    bool m_step = false;
};

} // namespace

class Writer::Impl {
public:
    explicit Impl(OfficeOptions options) : m_office(std::move(options)) {}

    // Runs the operation on the document, connecting first. An office that
    // died just now takes the call with it: then once more, on a new one.
    template <typename Operation> bool run(Operation operation)
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                if (!m_office.open())
                    return false;
                return operation(findDocument(m_office.desktop()));
            } catch (const css::lang::DisposedException& e) {
                // The office died, or the document was closed under us.
                qCDebug(lcOffice) << "office gone:" << toQString(e.Message);
                if (m_office.checkLost())
                    m_office.drop();
            } catch (const css::uno::RuntimeException& e) {
                if (!m_office.checkLost()) {
                    qCWarning(lcOffice) << "office failed:" << toQString(e.Message);
                    return false;
                }
                qCDebug(lcOffice) << "office gone:" << toQString(e.Message);
                m_office.drop();
            } catch (const css::uno::Exception& e) {
                qCWarning(lcOffice) << "office failed:" << toQString(e.Message);
                return false;
            } catch (...) {
                return false;
            }
        }
        return false;
    }

    bool paste(const Reference<XTextDocument>& document, const std::optional<FontCommand>& font,
               const std::optional<QString>& given)
    {
        if (!given && !m_office.clipboardIsSafe()) {
            qCWarning(lcOffice) << "no text handed over with the paste, and the office's "
                                   "clipboard is not safe to read: nothing pasted";
            return false;
        }
        const std::optional<QString> clipboard = given ? given : readClipboard(m_office);
        if (!clipboard) {
            qCWarning(lcOffice) << "no text on the clipboard";
            return false;
        }
        const UndoScope step(document, u"Paste"_s);
        const auto view = viewCursor(document);
        const Reference<css::text::XText> text = view->getText();
        // Spanning the selection, which the text replaces; then spanning the text.
        const Reference<css::text::XTextCursor> inserted =
            text->createTextCursorByRange(asRange(view));
        const Neighbours neighbours = neighboursOf(text, asRange(inserted));
        const QString paragraphs = asParagraphs(*clipboard);
        text->insertString(asRange(inserted), toOUString(paragraphs), true);
        if (font)
            applyFont(inserted, *font, scriptsOf(paragraphs));
        setDirections(text, inserted->getStart(), paragraphs.split(u'\r'), neighbours);
        view->gotoRange(inserted->getEnd(), false);
        bringUp(document);
        return true;
    }

    OfficeConnection m_office;
};

Writer::Writer(OfficeOptions options) : m_impl(std::make_unique<Impl>(std::move(options))) {}

Writer::~Writer() = default;

bool Writer::prepare()
{
    return m_impl->run([](const Reference<XTextDocument>& document) { return document.is(); });
}

// Set on a collapsed cursor of the model, not the view's: the view applies a
// font to the whole word around the insertion point.
bool Writer::setFont(const FontCommand& font)
{
    return m_impl->run([&font](const Reference<XTextDocument>& document) {
        const auto view = viewCursor(document);
        const UndoScope unrecorded(document, std::nullopt);
        applyFont(view->getText()->createTextCursorByRange(view->getStart()), font,
                  Scripts::Western);
        return true;
    });
}

bool Writer::paste(const std::optional<FontCommand>& font, const std::optional<QString>& text)
{
    return m_impl->run([this, &font, &text](const Reference<XTextDocument>& document) {
        return m_impl->paste(document, font, text);
    });
}
