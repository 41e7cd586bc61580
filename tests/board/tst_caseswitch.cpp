// SPDX-License-Identifier: GPL-3.0-or-later
// What switches the keyboard between its two layouts. Mouse events go through
// the window, where Qt applies its grab, as a real pointer's do.
#define QTEST_QPA_MOUSE_HANDLING

#include "Board/keybutton.h"
#include "Board/orvalis.h"
#include "Board/phrasebox.h"
#include "mainwindow.h"
#include "platform/core/settings.h"

#include <QComboBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Counts the double presses a widget receives.
class DoubleClickCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            ++count;
        return false;
    }
};

} // namespace

class TestCaseSwitch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void triggers_data();
    void triggers();
    void rightDoublePressIsAPress();
    void shiftFromEveryControl_data();
    void shiftFromEveryControl();

private:
    void run(const QString& step);
    QWidget* place(const QString& name) const;
    bool upper() const;
    PhraseBox* memo() const { return m_main->findChild<PhraseBox*>(u"OutputMemo1"_s); }
    QRadioButton* radio(const QString& name) const
    {
        return m_main->findChild<QRadioButton*>(name);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TOrvalis> m_main;
};

void TestCaseSwitch::init()
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    StoredSettings settings;
    settings.exportFontName = u"Liberation Sans"_s;
    m_main = showMainWindow(settings);
    QVERIFY(m_main);
    QVERIFY(!upper());
}

// The layout in force, checked two ways: the radio buttons and a key face.
bool TestCaseSwitch::upper() const
{
    const bool checked = radio(u"Upper"_s)->isChecked();
    if (checked == radio(u"Lower"_s)->isChecked())
        qFatal("exactly one case button must be checked");
    const QString face = m_main->key(16)->text();
    if (face != (checked ? u"  Q  "_s : u"  q  "_s))
        qFatal("the key faces do not show the checked layout");
    return checked;
}

// A place to put the pointer or the focus: "k<n>" for key n, "memo", or a
// control's object name.
QWidget* TestCaseSwitch::place(const QString& name) const
{
    if (name.startsWith(u'k'))
        return m_main->key(name.mid(1).toInt());
    if (name == u"memo")
        return memo();
    return m_main->findChild<QWidget*>(name);
}

// One step of a scenario:
//   R+<place> R-<place>   right button pressed / released over the place
//   R-outside             right button released outside the window
//   L<place> M<place>     a left / middle click
//   click:<radio>         a click on Upper or Lower
//   K+<key>@<place> K-<key>@<place>   a key down / up with the focus there
//   repeat:Shift@<place>  an auto-repeated Shift key-down
void TestCaseSwitch::run(const QString& step)
{
    if (step == u"R-outside") {
        QTest::mouseRelease(m_main.get(), Qt::RightButton, {}, QPoint(-40, 100));
    } else if (step.startsWith(u"R+") || step.startsWith(u"R-")) {
        QWidget* w = place(step.mid(2));
        QTest::mouseMove(w, w->rect().center());
        if (step.at(1) == u'+')
            QTest::mousePress(w, Qt::RightButton, {}, w->rect().center());
        else
            QTest::mouseRelease(w, Qt::RightButton, {}, w->rect().center());
    } else if (step.startsWith(u'L') || step.startsWith(u'M')) {
        QWidget* w = place(step.mid(1));
        QTest::mouseClick(w, step.at(0) == u'L' ? Qt::LeftButton : Qt::MiddleButton, {},
                          w->rect().center());
    } else if (step.startsWith(u"click:")) {
        QWidget* w = place(step.mid(6));
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    } else {
        const QString action = step.section(u'@', 0, 0);
        QWidget* w = place(step.section(u'@', 1));
        w->setFocus();
        QVERIFY(w->hasFocus());
        static const QHash<QString, Qt::Key> keys = {{u"Shift"_s, Qt::Key_Shift},
                                                     {u"Caps"_s, Qt::Key_CapsLock},
                                                     {u"Ctrl"_s, Qt::Key_Control},
                                                     {u"Alt"_s, Qt::Key_Alt}};
        const bool repeat = action.startsWith(u"repeat:");
        const Qt::Key key = keys.value(action.mid(repeat ? 7 : 2));
        QVERIFY(key);
        if (repeat) {
            QKeyEvent again(QEvent::KeyPress, key, Qt::ShiftModifier, QString(), true);
            QApplication::sendEvent(QApplication::focusWidget(), &again);
        } else if (action.startsWith(u"K+")) {
            QTest::keyPress(QApplication::focusWidget(), key);
        } else {
            QTest::keyRelease(QApplication::focusWidget(), key);
        }
    }
}

void TestCaseSwitch::triggers_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QByteArray>("typed");

    QTest::newRow("clicking Upper") << u"click:Upper"_s << true << QByteArray();
    QTest::newRow("clicking Lower back") << u"click:Upper click:Lower"_s << false << QByteArray();
    QTest::newRow("clicking the checked Lower changes nothing")
        << u"click:Lower"_s << false << QByteArray();
    QTest::newRow("Shift down") << u"K+Shift@memo"_s << true << QByteArray();
    QTest::newRow("Shift up") << u"K+Shift@memo K-Shift@memo"_s << false << QByteArray();
    QTest::newRow("Shift release ends in Lower after Upper by hand")
        << u"click:Upper K+Shift@memo K-Shift@memo"_s << false << QByteArray();
    QTest::newRow("repeated Shift downs keep Upper")
        << u"K+Shift@memo repeat:Shift@memo repeat:Shift@memo"_s << true << QByteArray();
    QTest::newRow("Caps Lock does nothing")
        << u"K+Caps@memo K-Caps@memo"_s << false << QByteArray();
    QTest::newRow("Control does nothing") << u"K+Ctrl@memo"_s << false << QByteArray();
    QTest::newRow("Alt does nothing") << u"K+Alt@memo"_s << false << QByteArray();
    QTest::newRow("Control up after Upper by hand does nothing")
        << u"click:Upper K+Ctrl@memo K-Ctrl@memo"_s << true << QByteArray();

    QTest::newRow("right press on a key") << u"R+k16"_s << true << QByteArray();
    QTest::newRow("right release on the same key") << u"R+k16 R-k16"_s << false << QByteArray();
    QTest::newRow("right release on another key") << u"R+k16 R-k40"_s << false << QByteArray();
    QTest::newRow("right release on the space bar keeps Upper")
        << u"R+k16 R-k56"_s << true << QByteArray();
    QTest::newRow("right release on a decorative key keeps Upper")
        << u"R+k16 R-k29"_s << true << QByteArray();
    QTest::newRow("right release on the phrase box keeps Upper")
        << u"R+k16 R-memo"_s << true << QByteArray();
    QTest::newRow("right release on a case button keeps Upper")
        << u"R+k16 R-Lower"_s << true << QByteArray();
    QTest::newRow("right release outside the window keeps Upper")
        << u"R+k16 R-outside"_s << true << QByteArray();
    QTest::newRow("right press on the space bar") << u"R+k56"_s << true << QByteArray();
    QTest::newRow("right press and release on the space bar keeps Upper")
        << u"R+k56 R-k56"_s << true << QByteArray();
    QTest::newRow("then a right release over a character key")
        << u"R+k56 R-k56 R+k56 R-k17"_s << false << QByteArray();
    QTest::newRow("right press on a decorative key does nothing")
        << u"R+k29 R-k29"_s << false << QByteArray();

    QTest::newRow("left click on a key types the unshifted code")
        << u"Lk16"_s << false << QByteArray("q");
    QTest::newRow("middle click on a key does nothing") << u"Mk16"_s << false << QByteArray();
    QTest::newRow("left click on another key while the right button is held")
        << u"R+k16 Lk17"_s << true << QByteArray("W");
    QTest::newRow("several left clicks while held, then released on a key")
        << u"R+k16 Lk17 Lk18 Lk56 Lk17 R-k30"_s << false << QByteArray("WE W");
    QTest::newRow("left click on the held key itself")
        << u"R+k16 Lk16 R-k16 Lk16"_s << false << QByteArray("Qq");
}

void TestCaseSwitch::triggers()
{
    QFETCH(QString, scenario);
    QFETCH(bool, upper);
    QFETCH(QByteArray, typed);
    for (const QString& step : scenario.split(u' ')) {
        run(step);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(this->upper(), upper);
    QCOMPARE(memo()->text(), typed);
}

// The second press of a quick pair arrives as a double click; it must switch
// the layout like a press: the pair switches to Upper twice.
void TestCaseSwitch::rightDoublePressIsAPress()
{
    KeyButton* key = m_main->key(16);
    DoubleClickCounter counter;
    key->installEventFilter(&counter);
    QSignalSpy toggled(radio(u"Upper"_s), &QRadioButton::toggled);
    QTest::mouseDClick(key, Qt::RightButton, {}, key->rect().center());
    QCOMPARE(counter.count, 1);
    QCOMPARE(toggled.count(QVariantList{true}), 2);
    QVERIFY(!upper());
}

void TestCaseSwitch::shiftFromEveryControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("phrase box") << u"memo"_s;
    QTest::newRow("a character key") << u"k16"_s;
    QTest::newRow("a case button") << u"Upper"_s;
    QTest::newRow("the direction box") << u"RightToLeftCheckBox"_s;
    QTest::newRow("the size box") << u"SelectSizeEditBox"_s;
    QTest::newRow("the spin arrows") << u"SelectSizeSpinButton"_s;
    QTest::newRow("a font box") << u"ExportFontComboBox"_s;
    QTest::newRow("a size box") << u"WPSizeComboBox"_s;
}

void TestCaseSwitch::shiftFromEveryControl()
{
    QFETCH(QString, control);
    run(u"K+Shift@"_s + control);
    QVERIFY(upper());
    run(u"K-Shift@"_s + control);
    QVERIFY(!upper());
}

QTEST_MAIN(TestCaseSwitch)
#include "tst_caseswitch.moc"
