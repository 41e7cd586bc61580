// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/help/helpviewer.h"

#include "platform/forms/designfonts.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeySequence>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString WindowTitleBase = u"Orvalis Help"_s;

// Maroon headings and grey table heads, for the light palette they are
// designed on; under a dark or high-contrast one the palette's own text and
// alternate base, which it makes to be read together.
QString pageStyleSheet(const QPalette& palette)
{
    if (keepsDesignedColors(palette))
        return uR"(
h1 { color: #800000; }
h2 { color: #800000; }
th { background-color: #e0e0e0; }
)"_s;
    return uR"(
h1 { color: %1; }
h2 { color: %1; }
th { background-color: %2; }
)"_s.arg(palette.color(QPalette::Text).name(), palette.color(QPalette::AlternateBase).name());
}

QString messagePage(const QString& heading, const QString& text)
{
    return u"<h1>%1</h1><p>%2</p>"_s.arg(heading.toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace

// Serves the pages of the loaded file to QTextBrowser, whose own history then
// gives Back and Forward. Nothing outside the file is ever read: an <img> or a
// stylesheet naming a path on disk (a device, a pipe) loads nothing, and only
// pictures from the program's own resources are shown.
class HelpPageBrowser : public QTextBrowser {
public:
    explicit HelpPageBrowser(QWidget* parent) : QTextBrowser(parent)
    {
        setOpenLinks(false);
        document()->setDefaultStyleSheet(pageStyleSheet(QGuiApplication::palette()));
        // The page is laid out in the style it was loaded with: a new theme
        // loads it again, where it was.
        followPalette(this, [this] {
            document()->setDefaultStyleSheet(pageStyleSheet(QGuiApplication::palette()));
            const int scrolled = verticalScrollBar()->value();
            if (!source().isEmpty())
                reload();
            else if (!m_message.isEmpty())
                setHtml(m_message);
            verticalScrollBar()->setValue(scrolled);
        });
    }

    // While no file is loaded every page is the message.
    void setFile(const HelpFile* file, const QString& message = {})
    {
        m_file = file;
        m_message = message;
    }

    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type == QTextDocument::ImageResource)
            return name.scheme() == u"qrc"_s ? QImage(u':' + name.path()) : QImage();
        const QString id = HelpFile::pageId(name);
        if (type != QTextDocument::HtmlResource || id.isEmpty())
            return nothing();
        if (!m_file)
            return m_message;
        if (const HelpFile::Page* page = m_file->page(id))
            return page->html;
        return messagePage(u"Page not found"_s, u"This help file has no page \"%1\"."_s.arg(id));
    }

private:
    // Empty but not null: for a null answer QTextDocument would go and read
    // a local file itself.
    static QVariant nothing() { return QByteArray(""); }

    const HelpFile* m_file = nullptr;
    QString m_message;
};

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window)
{
    buildWindow();
    setWindowTitle(WindowTitleBase);
    resize(640, 560);
}

HelpViewer::~HelpViewer() = default;

void HelpViewer::buildWindow()
{
    m_contentsButton = new QPushButton(u"Contents"_s, this);
    m_backButton = new QPushButton(u"Back"_s, this);
    m_forwardButton = new QPushButton(u"Forward"_s, this);
    m_contentsButton->setObjectName(u"contentsButton"_s);
    m_backButton->setObjectName(u"backButton"_s);
    m_forwardButton->setObjectName(u"forwardButton"_s);
    m_backButton->setToolTip(u"Back (Alt+Left)"_s);
    m_forwardButton->setToolTip(u"Forward (Alt+Right)"_s);
    for (QPushButton* button : {m_contentsButton, m_backButton, m_forwardButton}) {
        button->setAutoDefault(false);
        button->setEnabled(false);
    }

    m_browser = new HelpPageBrowser(this);
    m_browser->setObjectName(u"helpBrowser"_s);

    auto* row = new QHBoxLayout;
    row->addWidget(m_contentsButton);
    row->addWidget(m_backButton);
    row->addWidget(m_forwardButton);
    row->addStretch();
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(m_browser);

    connect(m_contentsButton, &QPushButton::clicked, this, &HelpViewer::showContents);
    connect(m_backButton, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forwardButton, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_backButton, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forwardButton, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpViewer::pageChanged);

    // Window-wide, so that they work whichever control has the focus; the
    // browser's own Alt+Left and Alt+Right only work while it has it.
    auto* back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    auto* forward = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this);
    connect(back, &QShortcut::activated, m_browser, &QTextBrowser::backward);
    connect(forward, &QShortcut::activated, m_browser, &QTextBrowser::forward);

    m_browser->setFocus();
}

QTextBrowser* HelpViewer::browser() const
{
    return m_browser;
}

bool HelpViewer::open(const QString& path)
{
    m_path = path;
    QString reason;
    std::optional<HelpFile> file = HelpFile::read(path, &reason);
    if (!file) {
        showError(reason);
        return false;
    }
    m_file = std::move(file);
    m_errorText.clear();
    m_browser->setFile(&*m_file);
    showPage(HelpFile::pageUrl(m_file->contents().id));
    m_browser->clearHistory();
    m_browser->verticalScrollBar()->setValue(0);
    m_contentsButton->setEnabled(true);
    pageChanged(m_browser->source());
    return true;
}

void HelpViewer::showContents()
{
    if (m_file)
        m_browser->setSource(HelpFile::pageUrl(m_file->contents().id), QTextDocument::HtmlResource);
}

// The browser loads nothing when asked for the page it already shows, which
// after a new open() may be a page of the file it replaced.
void HelpViewer::showPage(const QUrl& url)
{
    if (m_browser->source() == url)
        m_browser->reload();
    else
        m_browser->setSource(url, QTextDocument::HtmlResource);
}

void HelpViewer::followLink(const QUrl& link)
{
    const QUrl target = m_browser->source().resolved(link);
    if (m_file && !HelpFile::pageId(target).isEmpty())
        m_browser->setSource(target, QTextDocument::HtmlResource);
}

// The browser tells of a new page before its source() names it.
void HelpViewer::pageChanged(const QUrl& url)
{
    if (!m_file)
        return;
    m_pageId = HelpFile::pageId(url);
    const HelpFile::Page* page = m_file->page(m_pageId);
    m_pageTitle = page ? page->title : u"Page not found"_s;
    setWindowTitle(WindowTitleBase + u" - "_s + m_pageTitle);
}

void HelpViewer::showError(const QString& reason)
{
    m_errorText = m_path.isEmpty()
                      ? u"No help file was named."_s
                      : u"The help file \"%1\" cannot be shown: %2."_s.arg(m_path, reason);
    const QString page = messagePage(u"Help is not available"_s, m_errorText);
    m_file.reset();
    m_pageId.clear();
    m_pageTitle.clear();
    m_browser->setFile(nullptr, page);
    m_browser->clearHistory();
    m_browser->setHtml(page);
    m_contentsButton->setEnabled(false);
    setWindowTitle(WindowTitleBase);
}
