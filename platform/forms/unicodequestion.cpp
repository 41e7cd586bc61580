#include "unicodequestion.h"

#include "errorbox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace UnicodeQuestion {

namespace {

Handler& handler()
{
    static Handler instance;
    return instance;
}

} // namespace

QString text(const QList<uchar>& codes)
{
    QStringList listed;
    for (qsizetype i = 0; i < codes.size() && i < MaxListed; ++i)
        listed.append(u"0x"_s + QString::number(codes[i], 16).toUpper().rightJustified(2, u'0'));
    if (codes.size() > MaxListed)
        listed.append(u"\u2026"_s);
    const QString count = codes.size() == 1 ? u"1 code of this phrase has"_s
                                            : u"%1 codes of this phrase have"_s.arg(codes.size());
    return u"%1 no Unicode meaning: %2"_s.arg(count, listed.join(u", "_s));
}

Answer ask(const QList<uchar>& codes, const QString& goButton, bool offerConfirm, QWidget* parent)
{
    const QString question = text(codes);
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
