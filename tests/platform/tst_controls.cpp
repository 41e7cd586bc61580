// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/controls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A window like the main window's tool bar and font bar: an editable size box,
// a check box, a pair of radio buttons on a panel of their own and a line edit
// to take the focus away.
struct Window {
    QWidget window;
    QComboBox* size = new QComboBox;
    QLineEdit* other = new QLineEdit;
    QCheckBox* check = new QCheckBox(u"Right To Left"_s);
    QWidget* panel = new QWidget;
    QRadioButton* upper = new QRadioButton(u"Upper Case"_s, panel);
    QRadioButton* lower = new QRadioButton(u"Lower Case"_s, panel);
    int sizeChanges = 0;
    int checkClicks = 0;
    int upperClicks = 0;
    int lowerClicks = 0;

    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(size), static_cast<QWidget*>(other),
                           static_cast<QWidget*>(check), panel})
            layout->addWidget(w);
        auto* radios = new QHBoxLayout(panel);
        radios->addWidget(upper);
        radios->addWidget(lower);
        upper->setChecked(true);

        size->setEditable(true);
        size->setInsertPolicy(QComboBox::NoInsert);
        for (int i = 1; i <= 127; ++i)
            size->addItem(QString::number(i));
        size->setCompleter(nullptr);
        size->setEditText(u"12"_s);

        Controls::onUserChange(size, [this] { ++sizeChanges; });
        Controls::onClick(check, [this] { ++checkClicks; });
        Controls::onClick(upper, [this] { ++upperClicks; });
        Controls::onClick(lower, [this] { ++lowerClicks; });
    }

    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

} // namespace

class TestControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void comboTypingRunsPerCharacter();
    void comboTextByCodeRunsNothing_data();
    void comboTextByCodeRunsNothing();
    void comboChoiceRunsOnce_data();
    void comboChoiceRunsOnce();
    void comboChoiceWithMouse();
    void comboKeepsItsSettings();

    void checkBox_data();
    void checkBox();
    void radioButtons_data();
    void radioButtons();

    void activeControl();
    void activeControlOfInactiveWindow();

private:
    std::unique_ptr<Window> m_w;
};

void TestControls::init()
{
    m_w = std::make_unique<Window>();
    QVERIFY(m_w->show());
}

void TestControls::cleanup()
{
    m_w.reset();
}

void TestControls::comboTypingRunsPerCharacter()
{
    m_w->size->setFocus();
    m_w->size->lineEdit()->selectAll();
    QTest::keyClicks(m_w->size, u"14"_s);
    QCOMPARE(m_w->size->currentText(), u"14"_s);
    QCOMPARE(m_w->sizeChanges, 2);
    QTest::keyClick(m_w->size, Qt::Key_Backspace);
    QCOMPARE(m_w->sizeChanges, 3);
    // Leaving the box, or Enter, after typing an item's text is no new change
    // (Qt selects the item and reports it as activated).
    QTest::keyClicks(m_w->size, u"4"_s);
    QTest::keyClick(m_w->size, Qt::Key_Return);
    m_w->other->setFocus();
    QCOMPARE(m_w->size->currentIndex(), 13);
    QCOMPARE(m_w->sizeChanges, 4);
}

void TestControls::comboTextByCodeRunsNothing_data()
{
    QTest::addColumn<std::function<void(QComboBox*)>>("setText");

    QTest::newRow("setEditText") << std::function(
        [](QComboBox* box) { box->setEditText(u"14"_s); });
    QTest::newRow("setCurrentText")
        << std::function([](QComboBox* box) { box->setCurrentText(u"14"_s); });
    QTest::newRow("line edit setText")
        << std::function([](QComboBox* box) { box->lineEdit()->setText(u"14"_s); });
    QTest::newRow("setCurrentIndex")
        << std::function([](QComboBox* box) { box->setCurrentIndex(13); });
    QTest::newRow("text not in the list")
        << std::function([](QComboBox* box) { box->setEditText(u"abc"_s); });
}

void TestControls::comboTextByCodeRunsNothing()
{
    QFETCH(std::function<void(QComboBox*)>, setText);
    m_w->size->setFocus();
    setText(m_w->size);
    QVERIFY(m_w->size->currentText() != u"12"_s);
    // Focus leaving and Enter finish the edit; Qt then selects a matching
    // item and says "activated".
    m_w->other->setFocus();
    m_w->size->setFocus();
    QTest::keyClick(m_w->size, Qt::Key_Return);
    QCOMPARE(m_w->sizeChanges, 0);
}

void TestControls::comboChoiceRunsOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");

    QTest::newRow("Down chooses the next item") << int(Qt::Key_Down) << u"13"_s;
    QTest::newRow("Up chooses the item before") << int(Qt::Key_Up) << u"11"_s;
    QTest::newRow("Page Down chooses the next item") << int(Qt::Key_PageDown) << u"13"_s;
}

void TestControls::comboChoiceRunsOnce()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    m_w->size->setCurrentIndex(11);
    m_w->size->setFocus();
    QTest::keyClick(m_w->size, Qt::Key(key));
    QCOMPARE(m_w->size->currentText(), text);
    QCOMPARE(m_w->sizeChanges, 1);
}

void TestControls::comboChoiceWithMouse()
{
    m_w->size->setFocus();
    m_w->size->showPopup();
    QAbstractItemView* list = m_w->size->view();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    // The list ignores a release that follows its opening too closely (it
    // takes it for the end of the click that opened it).
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QModelIndex item = m_w->size->model()->index(19, 0);
    list->scrollTo(item);
    const QPoint centre = list->visualRect(item).center();
    QTest::mouseMove(list->viewport(), centre);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTRY_VERIFY(!list->window()->isVisible());
    QCOMPARE(m_w->size->currentText(), u"20"_s);
    QCOMPARE(m_w->sizeChanges, 1);
}

// The box is given a new line edit; what the window had set on the old one
// must hold for the new one.
void TestControls::comboKeepsItsSettings()
{
    QComboBox box;
    box.setEditable(true);
    box.addItems({u"Arial"_s, u"Courier"_s});
    box.setCompleter(nullptr);
    box.setEditText(u"Courier"_s);
    Controls::onUserChange(&box, [] {});
    QCOMPARE(box.completer(), nullptr);
    QCOMPARE(box.currentText(), u"Courier"_s);
    QVERIFY(box.isEditable());

    QComboBox completing;
    completing.setEditable(true);
    Controls::onUserChange(&completing, [] {});
    QVERIFY(completing.completer());
}

void TestControls::checkBox_data()
{
    QTest::addColumn<bool>("initial");
    QTest::addColumn<std::function<void(QCheckBox*)>>("act");
    QTest::addColumn<int>("clicks");

    QTest::newRow("code checks an unchecked box")
        << false << std::function([](QCheckBox* box) { box->setChecked(true); }) << 1;
    QTest::newRow("code unchecks a checked box")
        << true << std::function([](QCheckBox* box) { box->setChecked(false); }) << 1;
    QTest::newRow("code checks a checked box")
        << true << std::function([](QCheckBox* box) { box->setChecked(true); }) << 0;
    QTest::newRow("code unchecks an unchecked box")
        << false << std::function([](QCheckBox* box) { box->setChecked(false); }) << 0;
    QTest::newRow("user clicks the box") << false << std::function([](QCheckBox* box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }) << 1;
    QTest::newRow("user presses space on the box") << true << std::function([](QCheckBox* box) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
    }) << 1;
}

void TestControls::checkBox()
{
    QFETCH(bool, initial);
    QFETCH(std::function<void(QCheckBox*)>, act);
    QFETCH(int, clicks);
    {
        const QSignalBlocker quiet(m_w->check);
        m_w->check->setChecked(initial);
    }
    act(m_w->check);
    QCOMPARE(m_w->checkClicks, clicks);
    QCOMPARE(m_w->check->isChecked(), clicks ? !initial : initial);
}

void TestControls::radioButtons_data()
{
    QTest::addColumn<std::function<void(Window&)>>("act");
    QTest::addColumn<int>("upperClicks");
    QTest::addColumn<int>("lowerClicks");
    QTest::addColumn<bool>("lowerChecked");

    QTest::newRow("code checks Lower")
        << std::function([](Window& w) { w.lower->setChecked(true); }) << 0 << 1 << true;
    QTest::newRow("code checks Upper, already checked")
        << std::function([](Window& w) { w.upper->setChecked(true); }) << 0 << 0 << false;
    QTest::newRow("code checks Lower twice") << std::function([](Window& w) {
        w.lower->setChecked(true);
        w.lower->setChecked(true);
    }) << 0 << 1 << true;
    QTest::newRow("code checks Lower, then Upper") << std::function([](Window& w) {
        w.lower->setChecked(true);
        w.upper->setChecked(true);
    }) << 1 << 1 << false;
    QTest::newRow("user clicks Lower") << std::function([](Window& w) {
        QTest::mouseClick(w.lower, Qt::LeftButton, {}, QPoint(8, w.lower->height() / 2));
    }) << 0 << 1 << true;
    QTest::newRow("user clicks Upper, already checked") << std::function([](Window& w) {
        QTest::mouseClick(w.upper, Qt::LeftButton, {}, QPoint(8, w.upper->height() / 2));
    }) << 0 << 0 << false;
}

void TestControls::radioButtons()
{
    QFETCH(std::function<void(Window&)>, act);
    QFETCH(int, upperClicks);
    QFETCH(int, lowerClicks);
    QFETCH(bool, lowerChecked);
    bool upperCheckedInLowerClick = false;
    Controls::onClick(m_w->lower, [&] { upperCheckedInLowerClick = m_w->upper->isChecked(); });
    act(*m_w);
    QCOMPARE(m_w->upperClicks, upperClicks);
    QCOMPARE(m_w->lowerClicks, lowerClicks);
    QCOMPARE(m_w->lower->isChecked(), lowerChecked);
    QCOMPARE(m_w->upper->isChecked(), !lowerChecked);
    // The sibling is unchecked before the click handler runs.
    QVERIFY(!upperCheckedInLowerClick);
}

namespace {

struct FocusCounter : QObject {
    int focusIns = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            ++focusIns;
        return false;
    }
};

} // namespace

void TestControls::activeControl()
{
    m_w->other->setFocus();
    QCOMPARE(Controls::activeControl(&m_w->window), m_w->other);
    FocusCounter counter;
    m_w->other->installEventFilter(&counter);
    Controls::setActiveControl(&m_w->window, m_w->other);
    QCOMPARE(counter.focusIns, 0);

    Controls::setActiveControl(&m_w->window, m_w->size);
    QCOMPARE(QApplication::focusWidget(), m_w->size);
    QCOMPARE(Controls::activeControl(&m_w->window), m_w->size);
    Controls::setActiveControl(&m_w->window, m_w->other);
    QCOMPARE(counter.focusIns, 1);
    QCOMPARE(QApplication::focusWidget(), m_w->other);
}

void TestControls::activeControlOfInactiveWindow()
{
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));

    Controls::setActiveControl(&m_w->window, m_w->other);
    QCOMPARE(Controls::activeControl(&m_w->window), m_w->other);
    QVERIFY(!m_w->other->hasFocus());

    m_w->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_w->window));
    QCOMPARE(QApplication::focusWidget(), m_w->other);
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
