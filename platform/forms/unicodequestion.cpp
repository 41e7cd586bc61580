// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/unicodequestion.h"

#include "platform/forms/errorbox.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace UnicodeQuestion {

namespace {

Handler& handler()
{
    static Handler instance;
    return instance;
}

} // namespace

Answer ask(const QString& question, const QString& goButton, bool offerConfirm, QWidget* parent)
{
    if (handler())
        return handler()(question, goButton, offerConfirm);

    QMessageBox box(QMessageBox::Question, ErrorBox::title(), question, QMessageBox::NoButton,
                    parent);
    box.setInformativeText(u"They would go out as private-use characters (U+F000 + code), "
                           "which only a symbol font draws."_s);
    QPushButton* go = box.addButton(goButton, QMessageBox::AcceptRole);
    QPushButton* confirm =
        offerConfirm ? box.addButton(u"Confirm &presumed meanings"_s, QMessageBox::ActionRole)
                     : nullptr;
    QPushButton* cancel = box.addButton(u"Cancel"_s, QMessageBox::RejectRole);
    // Nothing leaves the program unless the user says so.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == go)
        return Answer::Go;
    if (confirm && box.clickedButton() == confirm)
        return Answer::ConfirmPresumed;
    return Answer::Cancel;
}

void setHandler(Handler h)
{
    handler() = std::move(h);
}

} // namespace UnicodeQuestion
