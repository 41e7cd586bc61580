// SPDX-License-Identifier: GPL-3.0-or-later

#include "About/aboutbox.h"

#include "platform/forms/designfonts.h"
#include "platform/forms/pictures.h"
#include "ui_aboutbox.h"

using namespace Qt::StringLiterals;

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(new Ui::TAboutBox)
{
    ui->setupUi(this);
    // The layout's pictures drawn for the screen's scale rather than stretched.
    ui->Image1->setPixmap(
        Pictures::icon(u":/MAINICON.xpm"_s)
            .pixmap(ui->Image1->pixmap().deviceIndependentSize().toSize(), devicePixelRatio()));
    ui->BitBtn1->setIcon(Pictures::icon(u":/ok.xpm"_s));
    applyDesignFonts(this);
    ui->ProgramName->adjustSize();
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

TAboutBox::~TAboutBox()
{
    delete ui;
}
