// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <functional>

class FontMaps;
class HelpEngine;
class QWidget;
class TAboutBox;
class TExtendForm;

// The windows the main window opens over itself: the About box and the
// extended character set window, both modal, and the help window.
//
// Nothing of the About box or the extended window shows in the main window's
// first picture, so they are made (by the maker start-up hands over) when
// the window's first activation has been handled and drawn, or earlier if a
// command opens one of them before that.
class AuxiliaryWindows {
public:
    // window: the main window, the help window's owner.
    explicit AuxiliaryWindows(QWidget* window);

    // What the extended window asks of the main one: the export font's
    // family, the program's meanings, and a code to add to the phrase.
    struct ExtendedLinks {
        std::function<QString()> exportFontName;
        FontMaps* maps = nullptr;
        std::function<void(uchar code)> addToPhrase;
    };
    void setWindows(TAboutBox* about, TExtendForm* extend, ExtendedLinks links);
    void setMaker(std::function<void()> make);
    // The main window's activation handler: formActivate, and then the
    // windows made once its picture is out, before any event of the user.
    void runOnActivation(std::function<void()> formActivate);

    // Each shown modally under the program's activation record; the two
    // are made first if they are still to come.
    void showAbout();
    void showExtended();
    // The help file's contents page; its name is set on every request,
    // whichever command comes first, and the help window reports a file it
    // cannot show.
    void showHelp();

private:
    void makeAfterPaint();
    void need();

    QWidget* m_window;
    HelpEngine* m_help;
    TAboutBox* m_aboutBox = nullptr;
    TExtendForm* m_extendForm = nullptr;
    std::function<void()> m_make;
};
