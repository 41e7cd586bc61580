// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class HelpViewer;
class QWidget;

// Opens the application's help file at its contents page in a help window of
// the program's own, a non-modal top-level window owned by the owner window.
class HelpEngine : public QObject {
    Q_OBJECT
public:
    explicit HelpEngine(QWidget* owner);
    ~HelpEngine() override;

    // A name with a folder in it ("docs/Orvalis.hlp", "/usr/share/...") is used
    // as given; a bare name ("Orvalis.hlp") is looked for in the search folder.
    void setHelpFile(const QString& name);
    QString helpFile() const { return m_helpFile; }

    // The search folder is share/orvalis beside the program's bin folder: the
    // same relative place in the build tree (<build>/app/orvalis,
    // <build>/share/orvalis) and in an installation (<prefix>/bin/orvalis,
    // <prefix>/share/orvalis). Test seam: a folder given here replaces it; an
    // empty one restores it.
    void setSearchDirectory(const QString& dir);
    QString searchDirectory() const;
    // Where the help file is looked up; empty while no name is set.
    QString resolvedPath() const;

    // Loads the help file anew and shows its contents page, creating the
    // window on first use and raising it afterwards. A file that cannot be
    // shown leaves the window with its own message.
    void showContents();

    // nullptr before the first showContents().
    HelpViewer* viewer() const;

private:
    QWidget* m_owner = nullptr;
    QPointer<HelpViewer> m_viewer;
    QString m_helpFile;
    QString m_searchDirectory;
};
