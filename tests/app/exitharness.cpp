// SPDX-License-Identifier: GPL-3.0-or-later
// The program as main() runs it, with a command line on standard input in
// place of a user, for tests that must watch the settings file from outside
// the process: kill it while Exit writes, fence its folder in, fill its disk.
//
// Start-up is the real one (startProgram, showProgram, the message loop), and
// so is Exit: the menu item's action is triggered and runs Exit1Click. Once
// the main window is active and its first activation has run to the end, the
// harness prints "ready" and reads commands, one a line, fields separated by
// tabs:
//
//   state                  prints "state", then the export font name, the export
//                          size text, the word processor font name and size, the
//                          key face size and the direction (1 or 0)
//   type <combo> <text>    selects the box's text and types the text over it
//   key <control> Up|Down  presses and releases the arrow key on the control
//   click <button>         clicks the button with the left mouse button
//   trigger <action>       triggers the menu action; prints "done" and 1 when
//                          the main window is still visible after it, 0 if not
//   close                  closes the main window the way its system menu does
//
// A message box that opens is printed as "box", its caption, its icon
// (QMessageBox::Icon as a number), its text and its buttons' texts joined by
// "|", and is answered with its default button. Anything else is printed as
// "error" and a reason. The harness ends with exit code 0 when the message
// loop ends, as the program does.
#include "Board/orvalis.h"
#include "app/startup.h"
#include "platform/forms/dialogfont.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// In the message loop and in no loop of a handler's.
bool isIdle()
{
    return QThread::currentThread()->loopLevel() == 1;
}

void say(const QStringList& fields)
{
    std::fputs(fields.join(u'\t').toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}

QString bit(bool value)
{
    return value ? u"1"_s : u"0"_s;
}

class Harness : public QObject {
public:
    explicit Harness(Program& program) : m_program(program), m_input(0, QSocketNotifier::Read)
    {
        connect(&m_input, &QSocketNotifier::activated, this, &Harness::readInput);
        // Runs in the loops that handlers open too: the error box's, and the
        // ones in which the link to the word processor waits.
        connect(&m_tick, &QTimer::timeout, this, [this] {
            answerBox();
            runCommands();
        });
        m_tick.start(5);
    }

private:
    TOrvalis& window() const { return *m_program.main; }

    void readInput()
    {
        char chunk[4096];
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n <= 0) {
            // The test went away: end, so that nothing is left running.
            m_input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        m_pending.append(chunk, n);
        runCommands();
    }

    // A user's input waits while a handler runs a loop of its own (the link to
    // the word processor waits that way, holding input back), so commands run
    // only from the message loop itself: an Exit run from inside such a wait
    // would close the window in a loop that cannot end the program.
    void runCommands()
    {
        qsizetype end;
        while (isIdle() && (end = m_pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_pending.first(end));
            m_pending.remove(0, end + 1);
            run(line.split(u'\t'));
        }
    }

    template <class T> T* child(const QString& name) const
    {
        T* object = window().findChild<T*>(name);
        if (!object)
            say({u"error"_s, u"no such control"_s, name});
        return object;
    }

    void run(const QStringList& command)
    {
        const QString& verb = command.value(0);
        if (verb == u"state")
            sayState();
        else if (verb == u"type" && command.size() == 3)
            type(command[1], command[2]);
        else if (verb == u"key" && command.size() == 3)
            key(command[1], command[2]);
        else if (verb == u"click" && command.size() == 2)
            click(command[1]);
        else if (verb == u"trigger" && command.size() == 2)
            trigger(command[1]);
        else if (verb == u"close")
            window().close();
        else
            say({u"error"_s, u"unknown command"_s, command.join(u' ')});
    }

    void sayState() const
    {
        const auto* exportSize = child<QComboBox>(u"ExportSizeComboBox"_s);
        const auto* direction = child<QAbstractButton>(u"RightToLeftCheckBox"_s);
        if (!exportSize || !direction)
            return;
        say({u"state"_s, window().exportFont().name(), exportSize->currentText(),
             window().wpFont().name(), QString::number(window().wpFont().size()),
             QString::number(window().screenFontSize()), bit(direction->isChecked())});
    }

    void type(const QString& name, const QString& text) const
    {
        auto* box = child<QComboBox>(name);
        if (!box || !box->lineEdit())
            return;
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
        say({u"typed"_s, box->currentText()});
    }

    void key(const QString& name, const QString& which) const
    {
        auto* control = child<QWidget>(name);
        if (!control)
            return;
        QTest::keyClick(control, which == u"Up" ? Qt::Key_Up : Qt::Key_Down);
        say({u"pressed"_s});
    }

    void click(const QString& name) const
    {
        auto* button = child<QAbstractButton>(name);
        if (!button)
            return;
        QTest::mouseClick(button, Qt::LeftButton);
        say({u"clicked"_s, bit(button->isChecked())});
    }

    void trigger(const QString& name) const
    {
        auto* action = child<QAction>(name);
        if (!action)
            return;
        action->trigger();
        say({u"done"_s, bit(window().isVisible())});
    }

    void answerBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        QStringList buttons;
        for (QAbstractButton* button : box->buttons())
            buttons.append(button->text());
        say({u"box"_s, box->windowTitle(), QString::number(box->icon()), box->text(),
             buttons.join(u'|')});
        QAbstractButton* answer = box->defaultButton();
        if (!answer)
            answer = box->buttons().value(0);
        if (answer)
            answer->click();
    }

    Program& m_program;
    QSocketNotifier m_input;
    QTimer m_tick;
    QByteArray m_pending;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"orvalis"_s);
    QApplication::setDesktopFileName(u"orvalis"_s);
    auto program = startProgram();
    showProgram(*program);

    std::unique_ptr<Harness> harness;
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, &app, [&] {
        if (!program->main->isActiveWindow() || !isIdle())
            return;
        ready.stop();
        harness = std::make_unique<Harness>(*program);
        say({u"ready"_s});
    });
    ready.start(2);
    app.exec();
    return 0;
}
