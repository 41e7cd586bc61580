// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/help/helpfile.h"

#include <QString>
#include <QWidget>

#include <optional>

class HelpPageBrowser;
class QPushButton;
class QTextBrowser;
class QUrl;

// The help window: a row of "Contents", "Back" and "Forward" buttons over the
// current page of one help file (the format is described in helpfile.h).
//
// Links to pages of the file navigate within the window and join its history
// (Alt+Left and Alt+Right go back and forward too). Links that lead out of the
// file (http:, mailto:, file: and the like) are ignored: the help is a closed
// book, and a click in it never starts another program. A link to a page id
// the file lacks shows a short notice page of its own.
//
// A file that cannot be shown leaves the window with its own message naming
// the file and the reason, and no pages.
class HelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);
    ~HelpViewer() override;

    // Loads the file anew and shows its contents page with a fresh history;
    // false when the file cannot be shown (see errorText()).
    bool open(const QString& path);
    // What the "Contents" button does.
    void showContents();

    QString path() const { return m_path; }
    // Empty while no file is loaded.
    QString currentPageId() const { return m_pageId; }
    QString pageTitle() const { return m_pageTitle; }
    // Empty when the file loaded.
    QString errorText() const { return m_errorText; }
    QTextBrowser* browser() const;

private:
    void buildWindow();
    void followLink(const QUrl& link);
    void showPage(const QUrl& url);
    void pageChanged(const QUrl& url);
    void showError(const QString& reason);

    HelpPageBrowser* m_browser = nullptr;
    QPushButton* m_contentsButton = nullptr;
    QPushButton* m_backButton = nullptr;
    QPushButton* m_forwardButton = nullptr;
    std::optional<HelpFile> m_file;
    QString m_path;
    QString m_pageId;
    QString m_pageTitle;
    QString m_errorText;
};
