#pragma once

// The main window of Orvalis and every handler of its controls.
//
// How the program is put together: start-up (app/) creates this window, reads
// the settings file into it and shows it; the About box and the extended
// character set window follow once it has been drawn. Everything after that is
// an event handled here, one handler per control event, named after the control
// and the event (BitBtn56Click, OutputMemo1KeyDown ...), or by a few shared
// methods (AddToPhrase, UpdateKeyboard, UpperClick, LowerClick ...). The rules
// that need no window live in small classes of their own: the phrase rules
// (PhraseRules, against the PhraseEdit operations of the phrase box), the key
// table (keyTable()), the code page that maps phrase bytes to drawn characters
// (CodePage), the settings file (ProfileFile). So do the export's transactions
// (ExportSequence), what the keys and the phrase box say of the codes'
// meanings (MeaningsPresenter), the Unicode text and its font (UnicodeOut),
// the map editor (editMap) and Exit's save (saveSettings). The event rules
// the handlers rely on (key preview, changed keys, the activation record,
// user-only combo changes) come from platform/.

#include "Board/keytable.h"
#include "Board/phraserules.h"
#include "platform/forms/dialogfont.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class Orvalis;
}
class DdeClientConv;
class FontMaps;
class HelpEngine;
class KeyButton;
class KeyRouter;
class MeaningsPresenter;
class MouseRouter;
class QAbstractButton;
class QCheckBox;
class TAboutBox;
class TExtendForm;
struct ExportFont;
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

    const DialogFont& exportFont() const { return m_exportFont; }
    const DialogFont& wpFont() const { return m_wpFont; }
    // Export as Unicode (Fonts menu), and the family the Unicode text goes
    // out in: the one chosen, else the default for the export font's map
    // (UnicodeFonts::covering).
    bool exportsAsUnicode() const { return m_exportAsUnicode; }
    QString unicodeFontName();
    qint16 screenFontSize() const { return m_screenFontSize; }
    KeyButton* key(int number) const { return m_keys.at(number - 1); }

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
    void createKeys();
    void nameControls();
    void setUpTabOrder();
    void connectControls();
    void connectMenu();
    void routeKeys();
    void relabel(bool upper);
    void switchToUpper();
    void switchToLower();
    void showScreenFontSize();
    void shiftReleaseDue();
    void caseAfterModal();
    void reportMapFailure(const QString& family, const QString& mapFile, const QString& message);
    void fillFontBar();
    void setMemoPointSize(int points);
    void makeAuxiliaryWindowsAfterPaint();
    void exportUnicode();
    ExportFont wordProcessorFont() const;
    std::optional<QString> unicodeTextToSend(const QByteArray& phrase, const QString& goButton);
    void needAuxiliaryWindows();

    Ui::Orvalis* ui;
    std::array<KeyButton*, KeyCount> m_keys{};
    DialogFont m_exportFont{QStringLiteral("System"), 13};
    DialogFont m_wpFont{QStringLiteral("System"), 10};
    qint16 m_screenFontSize = 12;
    bool m_exportAsUnicode = false;
    // Empty: the default family for the export font's map.
    QString m_unicodeFontName;
    // As start-up read them: Exit writes back only what differs.
    std::unique_ptr<UnicodeExportSettings> m_unicodeExportAtStart;
    PhraseRules m_rules;
    DdeClientConv* DdeClientConv1;
    KeyRouter* m_keyRouter;
    MouseRouter* m_mouseRouter;
    HelpEngine* m_help;
    TAboutBox* m_aboutBox = nullptr;
    TExtendForm* m_extendForm = nullptr;
    FontMaps* m_fontMaps;
    MeaningsPresenter* m_meanings = nullptr;
    // A Shift released while a key was held down from the keyboard.
    bool m_shiftReleaseDue = false;
    // Shift as the window's key preview saw it go down, and the layout from
    // before that: a modal box shown meanwhile takes the keys, the release
    // with them (see caseAfterModal).
    bool m_shiftDown = false;
    bool m_upperBeforeShift = false;
    bool m_blockedWhileShiftDown = false;
    // The layout went back after a modal box while Shift was still held:
    // its release, when it comes, changes nothing.
    bool m_shiftReleaseSpent = false;
    std::function<void()> m_makeAuxiliaryWindows;
};
