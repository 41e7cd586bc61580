// SPDX-License-Identifier: GPL-3.0-or-later

#include "Board/meaningspresenter.h"

#include "Board/keybutton.h"
#include "Board/phrasebox.h"
#include "meaning/fontmaps.h"
#include "meaning/meaningtext.h"

#include <QAbstractButton>
#include <QEvent>
#include <QTimer>

#include <utility>

namespace {

// How long the phrase must rest before a screen reader is told its meaning.
constexpr int PhraseMeaningPause = 150;

} // namespace

MeaningsPresenter::MeaningsPresenter(FontMaps& maps, std::function<QString()> family,
                                     const std::array<KeyButton*, KeyCount>& keys,
                                     PhraseBox* phrase, QAbstractButton* rightToLeft,
                                     QWidget* window)
    : QObject(window), m_maps(maps), m_family(std::move(family)), m_keys(keys), m_phrase(phrase),
      m_rightToLeft(rightToLeft), m_window(window), m_phraseMeaningTimer(new QTimer(this))
{
    m_phraseMeaningTimer->setSingleShot(true);
    m_phraseMeaningTimer->setInterval(PhraseMeaningPause);
    connect(m_phraseMeaningTimer, &QTimer::timeout, this, &MeaningsPresenter::showPhraseMeaning);
    // The keys show the codes' own meanings while the maps are read away
    // from the window, and the maps' once they are in.
    connect(&m_maps, &FontMaps::mapsRead, this, [this](const QString& family) {
        if (family == m_family())
            meaningsDue();
    });
    window->installEventFilter(this);
}

void MeaningsPresenter::keysRelabelled(bool upper)
{
    m_facesUpper = upper;
    meaningsDue();
}

// The keys' meanings follow their faces once the events in hand are done:
// several relabels in a row (a font change relabels as well) make one
// update, and the first one, at start-up, comes after the first paint.
void MeaningsPresenter::meaningsDue()
{
    if (m_meaningsDue)
        return;
    m_meaningsDue = true;
    if (!m_meaningsHeld)
        QTimer::singleShot(0, this, &MeaningsPresenter::showMeanings);
}

// The first repaint of the whole window puts its first picture out. The
// update is the window's to handle; the meanings come after it, from a timer
// that fires once the window has drawn.
bool MeaningsPresenter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::UpdateRequest && m_meaningsHeld) {
        m_meaningsHeld = false;
        m_window->removeEventFilter(this);
        if (m_meaningsDue)
            QTimer::singleShot(0, this, &MeaningsPresenter::showMeanings);
    }
    return false;
}

void MeaningsPresenter::showMeanings()
{
    m_meaningsDue = false;
    const std::shared_ptr<const FontMap> map = m_maps.current(m_family());
    for (const KeySpec& spec : keyTable()) {
        if (spec.kind != KeyKind::Character)
            continue;
        const uchar code = m_facesUpper ? spec.shifted : spec.unshifted;
        KeyButton* key = m_keys[spec.number - 1];
        key->setToolTip(MeaningText::toolTip(*map, code));
        key->setAccessibleName(MeaningText::accessibleName(*map, code));
        key->setAccessibleDescription(MeaningText::accessibleDescription(*map, code));
    }
    showPhraseMeaning();
}

// The meaning is the whole phrase's, so it is not made again at each key:
// a phrase of a megabyte typed key by key would cost time growing with its
// length at every stroke. It is said once the typing pauses.
void MeaningsPresenter::phraseMeaningDue()
{
    if (!m_meaningsHeld)
        m_phraseMeaningTimer->start();
}

// The phrase box's text, for a screen reader, is its own characters: the
// Latin letters of a Greek font. What they mean, in reading order, is its
// description.
void MeaningsPresenter::showPhraseMeaning()
{
    m_phraseMeaningTimer->stop();
    m_phrase->setAccessibleDescription(MeaningText::phraseMeaning(
        m_maps.current(m_family()), m_phrase->text(), m_rightToLeft->isChecked()));
}
