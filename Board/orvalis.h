// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The main window of Orvalis and every handler of its controls.
//
// How the program is put together: start-up (app/) creates this window, reads
// the settings file into it and shows it; the About box and the extended
// character set window follow once it has been drawn. Everything after that is
// an event handled here, one handler per control event, named after the control
// and the event (BitBtn56Click, OutputMemo1KeyDown ...), or by a few shared
// methods (AddToPhrase, UpdateKeyboard, UpperClick, LowerClick ...). The
// window keeps the wiring and the handlers; each hands its work to a unit of
// its own: the keys, their faces and when the layout follows Shift
// (Keyboard), the two fonts and the font bar (FontBar), the word processor
// link and the export over it (WordLink, ExportSequence), the About box, the
// extended window and help (AuxiliaryWindows), what the keys and the phrase
// box say of the codes' meanings (MeaningsPresenter), the Unicode text and
// its font (UnicodeOut), the map editor (editMap), the phrase rules
// (PhraseRules, against the PhraseEdit operations of the phrase box), the
// look the form file cannot carry (applyDesignedLook) and Exit's save
// (saveSettings). The event rules the handlers rely on (key preview, changed
// keys, the activation record, user-only combo changes) come from platform/.

#include "Board/phraserules.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class Orvalis;
}
class AuxiliaryWindows;
class DialogFont;
class FontBar;
class FontMaps;
class KeyButton;
class Keyboard;
class KeyRouter;
class MeaningsPresenter;
class QAbstractButton;
class QCheckBox;
class TAboutBox;
class TExtendForm;
class WordLink;
struct ExportFont;
struct KeySpec;
struct StoredSettings;
struct UnicodeExportSettings;

class TOrvalis : public QMainWindow {
    Q_OBJECT
public:
    explicit TOrvalis(QWidget* parent = nullptr);
    ~TOrvalis() override;

    // Start-up: the auxiliary windows this one opens, and how they are made.
    // Nothing of them shows in this window's first picture, so the maker runs
    // when the first activation (FormActivate) has been handled and drawn, or
    // earlier if a command opens one of them before that.
    void setAuxiliaryWindows(TAboutBox* about, TExtendForm* extend);
    void setAuxiliaryWindowMaker(std::function<void()> make);
    // Start-up: the saved values go into the fonts, the font bar, the
    // direction box, and the keyboard comes into its unshifted layout.
    void applySettings(const StoredSettings& settings);
    // Shows the window for the first time, centred on the screen.
    void showCentred();

    const DialogFont& exportFont() const;
    const DialogFont& wpFont() const;
    // Export as Unicode (Fonts menu), and the family the Unicode text goes
    // out in: the one chosen, else the default for the export font's map
    // (UnicodeFonts::covering).
    bool exportsAsUnicode() const { return m_exportAsUnicode; }
    QString unicodeFontName();
    qint16 screenFontSize() const { return m_screenFontSize; }
    KeyButton* key(int number) const;

    // Shared handlers.
    void AddToPhrase(QAbstractButton* caseButton, QCheckBox* directionBox, uchar shifted,
                     uchar unshifted);
    void UpdateKeyboard();
    void UpperClick();
    void LowerClick();
    void RightMouseButtonDown(QObject* sender, Qt::MouseButton button);
    void RightMouseButtonUp(QObject* sender, Qt::MouseButton button);

    // Event handlers.
    void FormCreate();
    void FormActivate();
    void FormKeyDown(QObject* sender, quint16& key, Qt::KeyboardModifiers shift);
    void FormKeyUp(QObject* sender, quint16& key, Qt::KeyboardModifiers shift);
    void characterKeyClick(const KeySpec& key);
    void BitBtn56Click();
    void RightToLeftCheckBoxClick();
    void OutputMemo1KeyDown(QObject* sender, quint16& key, Qt::KeyboardModifiers shift);
    void OutputMemo1KeyUp(QObject* sender, quint16& key, Qt::KeyboardModifiers shift);
    void SelectSizeSpinButtonDownClick();
    void SelectSizeSpinButtonUpClick();
    void ExportFontComboBoxChange();
    void ExportSizeComboBoxChange();
    void WPFontComboBoxChange();
    void WPSizeComboBoxChange();
    void ChangeExportFont1Click();
    void ChangeWPFont1Click();
    void ExportAsUnicode1Click();
    void UnicodeFont1Click();
    void EditMap1Click();
    void CopyAsUnicode1Click();
    void SpeedButton2Click();
    void Export1Click();
    void SpeedButton1Click();
    void Link1Click();
    void SpeedButton3Click();
    void Clear1Click();
    void SpeedButton4Click();
    void ExtendedCharacterSet1Click();
    void SpeedButton7Click();
    void Exit1Click();
    void About1Click();
    void HelpClick();
    void SpeedButton8Click();

    // What each code means, for the keys' tooltips and accessible names.
    FontMaps* fontMaps() const { return m_fontMaps; }

protected:
    bool event(QEvent* event) override;

private:
    void nameControls();
    void setUpTabOrder();
    void connectControls();
    void connectMenu();
    void routeKeys();
    void relabel(bool upper);
    void switchToUpper();
    void switchToLower();
    void showScreenFontSize();
    void reportMapFailure(const QString& family, const QString& mapFile, const QString& message);
    void exportUnicode();
    ExportFont wordProcessorFont() const;
    std::optional<QString> unicodeTextToSend(const QByteArray& phrase, const QString& goButton);

    Ui::Orvalis* ui;
    qint16 m_screenFontSize = 12;
    bool m_exportAsUnicode = false;
    // Empty: the default family for the export font's map.
    QString m_unicodeFontName;
    // As start-up read them: Exit writes back only what differs.
    std::unique_ptr<UnicodeExportSettings> m_unicodeExportAtStart;
    PhraseRules m_rules;
    std::unique_ptr<WordLink> m_wordLink;
    KeyRouter* m_keyRouter;
    std::unique_ptr<AuxiliaryWindows> m_auxiliary;
    FontMaps* m_fontMaps;
    std::unique_ptr<FontBar> m_fontBar;
    Keyboard* m_keyboard = nullptr;
    MeaningsPresenter* m_meanings = nullptr;
};
