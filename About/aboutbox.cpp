#include "About/aboutbox.h"

#include "platform/forms/designfonts.h"
#include "platform/forms/pictures.h"
#include "ui_aboutbox.h"

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(new Ui::TAboutBox)
{
    ui->setupUi(this);
    // The layout's pictures drawn for the screen's scale rather than stretched.
    ui->Image1->setPixmap(
        Pictures::icon(QStringLiteral(":/MAINICON.xpm"))
            .pixmap(ui->Image1->pixmap().deviceIndependentSize().toSize(), devicePixelRatio()));
    ui->BitBtn1->setIcon(Pictures::icon(QStringLiteral(":/ok.xpm")));
    applyDesignFonts(this);
    ui->ProgramName->adjustSize();
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

TAboutBox::~TAboutBox()
{
    delete ui;
}
