// SPDX-License-Identifier: GPL-3.0-or-later

#include "Board/auxiliarywindows.h"

#include "About/aboutbox.h"
#include "Ext/extendform.h"
#include "platform/forms/activation.h"
#include "platform/help/helpengine.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

using namespace Qt::StringLiterals;

AuxiliaryWindows::AuxiliaryWindows(QWidget* window)
    : m_window(window), m_help(new HelpEngine(window))
{
}

void AuxiliaryWindows::setWindows(TAboutBox* about, TExtendForm* extend, ExtendedLinks links)
{
    m_aboutBox = about;
    m_extendForm = extend;
    if (!m_extendForm)
        return;
    m_extendForm->setExportFontName(std::move(links.exportFontName));
    m_extendForm->setFontMaps(links.maps);
    m_extendForm->setAddToPhrase(std::move(links.addToPhrase));
}

void AuxiliaryWindows::setMaker(std::function<void()> make)
{
    m_make = std::move(make);
}

void AuxiliaryWindows::runOnActivation(std::function<void()> formActivate)
{
    ActivationRecord::instance().setHandler(m_window,
                                            [this, formActivate = std::move(formActivate)] {
                                                formActivate();
                                                makeAfterPaint();
                                            });
}

// Runs right after the first FormActivate. On X the activation follows the
// first paint, so the window's first picture is already on the screen; the
// keys' new faces that FormActivate has asked for are drawn at once rather
// than after the auxiliary windows, and then those are made, before any
// event of the user is handled. Where a window system activates the window
// before drawing it, they are made before the first paint, as they would
// have been at creation.
void AuxiliaryWindows::makeAfterPaint()
{
    if (!m_make)
        return;
    QCoreApplication::sendPostedEvents(m_window, QEvent::UpdateRequest);
    need();
}

void AuxiliaryWindows::need()
{
    if (const std::function<void()> make = std::exchange(m_make, {}))
        make();
}

void AuxiliaryWindows::showAbout()
{
    need();
    if (m_aboutBox)
        ActivationRecord::instance().showModal(m_aboutBox);
}

void AuxiliaryWindows::showExtended()
{
    need();
    if (m_extendForm)
        ActivationRecord::instance().showModal(m_extendForm);
}

void AuxiliaryWindows::showHelp()
{
    m_help->setHelpFile(u"Orvalis.hlp"_s);
    m_help->showContents();
}
