// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/fontdialog.h"

#include "platform/forms/dialogfont.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace FontDialog {

namespace {

Handler& handler()
{
    static Handler instance;
    return instance;
}

// The sixteen colours a font's text may take.
const QList<std::pair<const char*, QColor>> Colors = {
    {"Black", QColor(0, 0, 0)},        {"Maroon", QColor(128, 0, 0)},
    {"Green", QColor(0, 128, 0)},      {"Olive", QColor(128, 128, 0)},
    {"Navy", QColor(0, 0, 128)},       {"Purple", QColor(128, 0, 128)},
    {"Teal", QColor(0, 128, 128)},     {"Gray", QColor(128, 128, 128)},
    {"Silver", QColor(192, 192, 192)}, {"Red", QColor(255, 0, 0)},
    {"Lime", QColor(0, 255, 0)},       {"Yellow", QColor(255, 255, 0)},
    {"Blue", QColor(0, 0, 255)},       {"Fuchsia", QColor(255, 0, 255)},
    {"Aqua", QColor(0, 255, 255)},     {"White", QColor(255, 255, 255)},
};

QIcon swatch(const QColor& color)
{
    QPixmap picture(16, 12);
    picture.fill(color);
    return QIcon(picture);
}

QComboBox* colorBox(const QColor& current, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    for (const auto& [name, color] : Colors)
        box->addItem(swatch(color), QString::fromLatin1(name), color);
    const int index = box->findData(current);
    if (index >= 0) {
        box->setCurrentIndex(index);
    } else {
        // A colour of its own (from the settings of another program) stays
        // on offer.
        box->insertItem(0, swatch(current), current.name(), current);
        box->setCurrentIndex(0);
    }
    return box;
}

// Qt's chooser as a part of our dialog, no dialog of its own: Escape and
// Return, and the Return that its lists take for OK, end our dialog and never
// the chooser alone, which would leave ours open and empty.
class EmbeddedChooser : public QFontDialog {
public:
    EmbeddedChooser(const QFont& font, QDialog* owner) : QFontDialog(font, owner), m_owner(owner)
    {
        setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
        setWindowFlags(Qt::Widget);
        // Setting the window flags hides a widget until it is shown again.
        // QWidget's own showing, not QDialog's: there is no dialog to start.
        QWidget::setVisible(true);
    }

    void done(int result) override { m_owner->done(result); }

protected:
    // QDialog's handling would reject or accept the chooser: the keys are
    // our dialog's.
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }

private:
    QDialog* m_owner;
};

QFont startFont(const DialogFont& font)
{
    QFont start(font.name());
    // A size from the settings file may be 0 or below, which no font takes.
    start.setPointSize(std::max<int>(1, font.size()));
    start.setBold(font.bold);
    start.setItalic(font.italic);
    start.setUnderline(font.underline);
    start.setStrikeOut(font.strikeOut);
    return start;
}

} // namespace

bool execute(DialogFont& font, QWidget* parent)
{
    if (handler())
        return handler()(font);

    QDialog dialog(parent);
    dialog.setWindowTitle(u"Font"_s);
    // Qt's chooser without its own buttons, inside ours, so that the colour
    // can be chosen beside the effects.
    auto* chooser = new EmbeddedChooser(startFont(font), &dialog);
    // The window-text colour shows as the palette has it, and stays the
    // window-text colour unless the user picks a colour, even that one.
    auto* colors = colorBox(font.colorIn(dialog.palette()), &dialog);
    bool colorPicked = false;
    QObject::connect(colors, &QComboBox::activated, &dialog,
                     [&colorPicked] { colorPicked = true; });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // Return anywhere is our OK: the chooser made its own hidden OK the
    // default, which would leave Return to nothing.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* colorLabel = new QLabel(u"&Color:"_s, &dialog);
    colorLabel->setBuddy(colors);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(colorLabel);
    colorRow->addWidget(colors);
    colorRow->addStretch();
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(chooser);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QFont chosen = chooser->currentFont();
    font.setName(chosen.family());
    font.setSize(qint16(std::clamp(chosen.pointSize(), 1, 32767)));
    font.bold = chosen.weight() > QFont::Normal;
    font.italic = chosen.italic();
    font.underline = chosen.underline();
    font.strikeOut = chosen.strikeOut();
    if (font.color.isValid() || colorPicked)
        font.color = colors->currentData().value<QColor>();
    return true;
}

void setHandler(Handler h)
{
    handler() = std::move(h);
}

} // namespace FontDialog
