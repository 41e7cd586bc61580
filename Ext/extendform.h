// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

#include <functional>

class FontMaps;
class QModelIndex;

namespace Ui {
class TExtendForm;
}

// The extended character set window: all 256 codes of the export font, a
// large preview of the selected one with its decimal value, and a double
// click (or Space) that sends the code into the phrase. The main window shows it modally
// and tells it where the export font's name comes from and where a chosen
// code goes.
class TExtendForm : public QDialog {
    Q_OBJECT
public:
    explicit TExtendForm(QWidget* parent = nullptr);
    ~TExtendForm() override;

    void setExportFontName(std::function<QString()> name) { m_exportFontName = std::move(name); }
    // Where the codes' meanings come from; none: the codes say nothing of them.
    // A family's maps read while the window is open show at once.
    void setFontMaps(FontMaps* maps);
    // The code goes in as both the shifted and the unshifted character.
    void setAddToPhrase(std::function<void(uchar code)> add) { m_addToPhrase = std::move(add); }

    void FormCreate();
    void FormActivate();
    void ExtendedListBoxMouseMove();
    void ExtendedListBoxMouseDown();
    void ExtendedListBoxDblClick();
    void ExtendedListBoxCurrentChange(const QModelIndex& current);
    void BitBtn1Click();

private:
    void showItem(int index);
    void describePreview(int code);

    Ui::TExtendForm* ui;
    std::function<QString()> m_exportFontName;
    FontMaps* m_fontMaps = nullptr;
    std::function<void(uchar)> m_addToPhrase;
};
