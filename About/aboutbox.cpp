#include "aboutbox.h"

#include "designfonts.h"
#include "ui_aboutbox.h"

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(new Ui::TAboutBox)
{
    ui->setupUi(this);
    applyDesignFonts(this);
    ui->ProgramName->adjustSize();
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

TAboutBox::~TAboutBox()
{
    delete ui;
}
