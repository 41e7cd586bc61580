// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Board/keytable.h"

#include <QObject>

#include <array>
#include <functional>

class FontMaps;
class KeyButton;
class PhraseBox;
class QAbstractButton;
class QTimer;

// What the codes mean, shown on the main window: each character key's
// tooltip, accessible name and description for the code its face types, and
// the phrase box's description, the phrase's meaning in reading order.
//
// Nothing of it shows in the window's first picture, and reading the font's
// names for it would hold that picture up, so nothing is made until the
// window has handled its first update request. After that the keys follow
// their faces once the events in hand are done (several relabels in a row
// make one update), and the phrase's meaning is made again once typing
// pauses. The maps are never waited for: until a family's map files are
// read (at the first request, and after each change of a file), the keys
// show the codes' own meanings, and they are shown again once the maps are
// in (FontMaps::mapsRead).
class MeaningsPresenter : public QObject {
    Q_OBJECT
public:
    // family: the export font's family, asked each time; window: the window
    // whose first picture ends the hold, and the presenter's parent.
    MeaningsPresenter(FontMaps& maps, std::function<QString()> family,
                      const std::array<KeyButton*, KeyCount>& keys, PhraseBox* phrase,
                      QAbstractButton* rightToLeft, QWidget* window);

    // The faces now show the Upper layout or the Lower one.
    void keysRelabelled(bool upper);
    // The meanings may have changed (a new map, a new font).
    void meaningsDue();
    // The phrase or its direction has changed.
    void phraseMeaningDue();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMeanings();
    void showPhraseMeaning();

    FontMaps& m_maps;
    std::function<QString()> m_family;
    std::array<KeyButton*, KeyCount> m_keys;
    PhraseBox* m_phrase;
    QAbstractButton* m_rightToLeft;
    QWidget* m_window;
    bool m_meaningsDue = false;
    // The layout the faces show, which the meanings follow: at start-up the
    // faces come up unshifted whatever the case buttons say.
    bool m_facesUpper = false;
    // Until the window's first picture is out.
    bool m_meaningsHeld = true;
    QTimer* m_phraseMeaningTimer;
};
