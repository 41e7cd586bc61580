// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/help/helpengine.h"

#include "platform/help/helpviewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

using namespace Qt::StringLiterals;

HelpEngine::HelpEngine(QWidget* owner) : QObject(owner), m_owner(owner) {}

// Without an owner nobody else would delete the window; with one, the owner
// may have done so already, which the guarded pointer notices.
HelpEngine::~HelpEngine()
{
    delete m_viewer;
}

void HelpEngine::setHelpFile(const QString& name)
{
    m_helpFile = name;
}

void HelpEngine::setSearchDirectory(const QString& dir)
{
    m_searchDirectory = dir;
}

QString HelpEngine::searchDirectory() const
{
    if (!m_searchDirectory.isEmpty())
        return m_searchDirectory;
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../share/orvalis"_s);
}

QString HelpEngine::resolvedPath() const
{
    if (m_helpFile.isEmpty() || m_helpFile.contains(u'/'))
        return m_helpFile;
    return QDir(searchDirectory()).filePath(m_helpFile);
}

void HelpEngine::showContents()
{
    if (!m_viewer) {
        m_viewer = new HelpViewer(m_owner);
        if (m_owner)
            m_viewer->setWindowIcon(m_owner->windowIcon());
    }
    m_viewer->open(resolvedPath());
    if (m_viewer->isMinimized())
        m_viewer->showNormal();
    else
        m_viewer->show();
    m_viewer->raise();
    m_viewer->activateWindow();
}

HelpViewer* HelpEngine::viewer() const
{
    return m_viewer;
}
