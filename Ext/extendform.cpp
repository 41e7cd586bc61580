#include "extendform.h"

#include "designfonts.h"
#include "ui_extendform.h"

TExtendForm::TExtendForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(new Ui::TExtendForm)
{
    ui->setupUi(this);
    applyDesignFonts(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::close);
}

TExtendForm::~TExtendForm()
{
    delete ui;
}
