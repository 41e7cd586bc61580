// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

namespace Ui {
class TAboutBox;
}

// The About box: the program's name, icon and version. It has no behaviour of
// its own beyond closing, by OK (or Enter) or by the window's close command.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

private:
    Ui::TAboutBox* ui;
};
