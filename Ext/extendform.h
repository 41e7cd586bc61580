#pragma once

#include <QDialog>

namespace Ui {
class TExtendForm;
}

// The extended character set window: all 256 codes of the export font.
class TExtendForm : public QDialog {
    Q_OBJECT
public:
    explicit TExtendForm(QWidget* parent = nullptr);
    ~TExtendForm() override;

private:
    Ui::TExtendForm* ui;
};
