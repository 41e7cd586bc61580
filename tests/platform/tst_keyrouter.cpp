// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/keyrouter.h"
#include "platform/forms/virtualkey.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using KeyMap = QHash<quint16, quint16>;

// The main window in small: a phrase box with key handlers of its own, a line
// edit and an editable combo box, and the menu bar's shapes: an item without
// a submenu, a submenu with Ctrl shortcuts, and a title that F1 is bound to.
struct Window {
    QMainWindow window;
    QTextEdit* memo = new QTextEdit;
    QLineEdit* edit = new QLineEdit;
    QComboBox* box = new QComboBox;
    QMenu* fonts = nullptr;
    KeyRouter* router = new KeyRouter(&window);
    QStringList log;
    QObject* previewSender = nullptr;
    QObject* memoSender = nullptr;
    KeyMap previewChanges;
    KeyMap memoChanges;
    QHash<QString, int> triggered;

    explicit Window(bool reserve = true)
    {
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        layout->addWidget(edit);
        layout->addWidget(box);
        layout->addWidget(memo);
        window.setCentralWidget(central);
        box->setEditable(true);
        box->addItems({u"10"_s, u"12"_s, u"14"_s});
        createMenu(reserve);
        routeKeys();
    }

    void createMenu(bool reserve)
    {
        QMenuBar* bar = window.menuBar();
        bar->setNativeMenuBar(false);
        addCounted(bar->addAction(u"&Export"_s), u"Export"_s);
        fonts = bar->addMenu(u"&Fonts"_s);
        const std::pair<const char16_t*, int> items[] = {
            {u"Change &Export Font", Qt::Key_E},
            {u"Change &WP Font", Qt::Key_W},
            {u"E&xtended Character Set", Qt::Key_X},
        };
        for (const auto& [caption, key] : items) {
            QAction* action = fonts->addAction(QString::fromUtf16(caption));
            action->setShortcut(QKeySequence(Qt::CTRL | key));
            addCounted(action, action->text());
            if (reserve)
                router->reserveShortcut(action->shortcut());
        }
        addCounted(bar->addMenu(u"&Help"_s)->addAction(u"&About"_s), u"About"_s);
        if (reserve)
            router->consumeShortcut(Qt::Key_F1);
    }

    void addCounted(QAction* action, const QString& name)
    {
        QObject::connect(action, &QAction::triggered, &window, [this, name] { ++triggered[name]; });
    }

    void routeKeys()
    {
        router->setPreview(
            [this](QObject* sender, quint16& key, Qt::KeyboardModifiers) {
                previewSender = sender;
                note(u"preview down"_s, key);
                key = previewChanges.value(key, key);
            },
            [this](QObject*, quint16& key, Qt::KeyboardModifiers) { note(u"preview up"_s, key); });
        router->setControlHandlers(
            memo,
            [this](QObject* sender, quint16& key, Qt::KeyboardModifiers) {
                memoSender = sender;
                note(u"memo down"_s, key);
                key = memoChanges.value(key, key);
            },
            [this](QObject*, quint16& key, Qt::KeyboardModifiers) { note(u"memo up"_s, key); });
    }

    // Each entry shows the phrase box's text as the handler finds it.
    void note(const QString& what, quint16 key)
    {
        log << u"%1 %2 [%3]"_s.arg(what).arg(key).arg(memo->toPlainText());
    }

    bool sawDown(quint16 key) const
    {
        return log.contains(u"preview down %1 [%2]"_s.arg(key).arg(memo->toPlainText()));
    }

    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    QWidget* control(const QString& name) const
    {
        if (name == u"phrase box")
            return memo;
        if (name == u"line edit")
            return edit;
        return box;
    }
};

void sendKey(QWidget* receiver, QEvent::Type type, int key, const QString& text, bool repeat)
{
    QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
    QCoreApplication::sendEvent(receiver, &event);
}

} // namespace

class TestKeyRouter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void previewRunsFirst();
    void previewSeesEveryControl_data();
    void previewSeesEveryControl();
    void previewSeesTheOpenListOfABox();
    void changedKey_data();
    void changedKey();
    void previewChangeReachesTheControl();
    void heldKey();

    void menuShortcutsWin_data();
    void menuShortcutsWin();
    void unreservedCutStaysWithTheTextBox();
    void f1IsConsumed_data();
    void f1IsConsumed();
    void altLetterRunsABarItem_data();
    void altLetterRunsABarItem();
    void altLetterOpensASubmenu();

private:
    std::unique_ptr<Window> m_w;
};

void TestKeyRouter::init()
{
    m_w = std::make_unique<Window>();
    QVERIFY(m_w->show());
    m_w->memo->setFocus();
    QCOMPARE(QApplication::focusWidget(), m_w->memo);
}

void TestKeyRouter::cleanup()
{
    m_w.reset();
}

void TestKeyRouter::previewRunsFirst()
{
    QTest::keyClick(m_w->memo, Qt::Key_A);
    const QStringList expected{u"preview down 65 []"_s, u"memo down 65 []"_s,
                               u"preview up 65 [a]"_s, u"memo up 65 [a]"_s};
    QCOMPARE(m_w->log, expected);
    QCOMPARE(m_w->memo->toPlainText(), u"a"_s);
    QCOMPARE(m_w->previewSender, &m_w->window);
    QCOMPARE(m_w->memoSender, m_w->memo);
}

void TestKeyRouter::previewSeesEveryControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("expected");

    const QString down = u"preview down 16 []"_s;
    const QString up = u"preview up 16 []"_s;
    QTest::newRow("phrase box") << u"phrase box"_s
                                << QStringList{down, u"memo down 16 []"_s, up, u"memo up 16 []"_s};
    QTest::newRow("line edit") << u"line edit"_s << QStringList{down, up};
    QTest::newRow("combo box") << u"combo box"_s << QStringList{down, up};
}

void TestKeyRouter::previewSeesEveryControl()
{
    QFETCH(QString, control);
    QFETCH(QStringList, expected);
    QWidget* widget = m_w->control(control);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Shift);
    QCOMPARE(m_w->log, expected);
}

// Qt shows the list as a window of its own; the keys still belong to the box.
void TestKeyRouter::previewSeesTheOpenListOfABox()
{
    m_w->box->setFocus();
    m_w->box->showPopup();
    QVERIFY(QTest::qWaitForWindowExposed(m_w->box->view()->window()));
    QVERIFY(QApplication::activePopupWidget());
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Shift);
    QCOMPARE(m_w->log, (QStringList{u"preview down 16 []"_s, u"preview up 16 []"_s}));
    m_w->box->hidePopup();
}

void TestKeyRouter::changedKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<KeyMap>("changes");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<int>("expectedPosition");
    QTest::addColumn<int>("expectedAnchor");

    const Qt::KeyboardModifiers none;
    const KeyMap unchanged;
    QTest::newRow("End unchanged goes to the line end")
        << u"abc def"_s << 3 << int(Qt::Key_End) << none << unchanged << u"abc def"_s << 7 << 7;
    QTest::newRow("End changed to Home goes to the line start")
        << u"abc def"_s << 3 << int(Qt::Key_End) << none
        << KeyMap{{VirtualKey::End, VirtualKey::Home}} << u"abc def"_s << 0 << 0;
    QTest::newRow("Shift+Home changed to End selects to the line end")
        << u"abc def"_s << 3 << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::ShiftModifier)
        << KeyMap{{VirtualKey::Home, VirtualKey::End}} << u"abc def"_s << 7 << 3;
    QTest::newRow("Delete unchanged deletes")
        << u"abc"_s << 0 << int(Qt::Key_Delete) << none << unchanged << u"bc"_s << 0 << 0;
    QTest::newRow("Delete changed to Clear deletes nothing")
        << u"abc"_s << 0 << int(Qt::Key_Delete) << none
        << KeyMap{{VirtualKey::Delete, VirtualKey::Clear}} << u"abc"_s << 0 << 0;
    QTest::newRow("a key changed to none is not processed")
        << u"abc"_s << 3 << int(Qt::Key_X) << none << KeyMap{{88, VirtualKey::None}} << u"abc"_s
        << 3 << 3;
    QTest::newRow("a letter changed to another types the other")
        << u"abc"_s << 3 << int(Qt::Key_X) << none << KeyMap{{88, 89}} << u"abcy"_s << 4 << 4;
}

void TestKeyRouter::changedKey()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(KeyMap, changes);
    QFETCH(QString, expectedText);
    QFETCH(int, expectedPosition);
    QFETCH(int, expectedAnchor);
    m_w->memo->setPlainText(text);
    QTextCursor cursor = m_w->memo->textCursor();
    cursor.setPosition(position);
    m_w->memo->setTextCursor(cursor);
    m_w->memoChanges = changes;

    QTest::keyPress(m_w->memo, Qt::Key(key), modifiers);
    QCOMPARE(m_w->memo->toPlainText(), expectedText);
    QCOMPARE(m_w->memo->textCursor().position(), expectedPosition);
    QCOMPARE(m_w->memo->textCursor().anchor(), expectedAnchor);
}

void TestKeyRouter::previewChangeReachesTheControl()
{
    m_w->memo->setPlainText(u"abc"_s);
    m_w->memo->moveCursor(QTextCursor::End);
    m_w->previewChanges = {{VirtualKey::End, VirtualKey::Home}};
    QTest::keyPress(m_w->memo, Qt::Key_End);
    QCOMPARE(m_w->log, (QStringList{u"preview down 35 [abc]"_s, u"memo down 36 [abc]"_s}));
    QCOMPARE(m_w->memo->textCursor().position(), 0);
}

// Qt reports a held key as pairs of auto-repeated release and press.
void TestKeyRouter::heldKey()
{
    const int repeats = 3;
    sendKey(m_w->memo, QEvent::KeyPress, Qt::Key_A, u"a"_s, false);
    for (int i = 0; i < repeats; ++i) {
        sendKey(m_w->memo, QEvent::KeyRelease, Qt::Key_A, u"a"_s, true);
        sendKey(m_w->memo, QEvent::KeyPress, Qt::Key_A, u"a"_s, true);
    }
    sendKey(m_w->memo, QEvent::KeyRelease, Qt::Key_A, u"a"_s, false);
    QCOMPARE(m_w->log.filter(u"preview down 65"_s).size(), repeats + 1);
    QCOMPARE(m_w->log.filter(u"memo down 65"_s).size(), repeats + 1);
    QCOMPARE(m_w->log.filter(u"preview up 65"_s), QStringList{u"preview up 65 [aaaa]"_s});
    QCOMPARE(m_w->log.filter(u"memo up 65"_s), QStringList{u"memo up 65 [aaaa]"_s});
}

void TestKeyRouter::menuShortcutsWin_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("item");

    for (const QString& control : {u"phrase box"_s, u"line edit"_s, u"combo box"_s}) {
        QTest::addRow("Ctrl+E from the %s", qPrintable(control))
            << control << int(Qt::Key_E) << u"Change &Export Font"_s;
        QTest::addRow("Ctrl+W from the %s", qPrintable(control))
            << control << int(Qt::Key_W) << u"Change &WP Font"_s;
        QTest::addRow("Ctrl+X from the %s", qPrintable(control))
            << control << int(Qt::Key_X) << u"E&xtended Character Set"_s;
    }
}

void TestKeyRouter::menuShortcutsWin()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(QString, item);
    m_w->memo->setPlainText(u"hello"_s);
    m_w->memo->selectAll();
    m_w->edit->setText(u"hello"_s);
    m_w->edit->selectAll();
    m_w->box->setEditText(u"hello"_s);
    m_w->box->lineEdit()->selectAll();
    QWidget* widget = m_w->control(control);
    widget->setFocus();

    QTest::keyClick(widget, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(m_w->triggered.value(item), 1);
    QCOMPARE(m_w->triggered.size(), 1);
    QVERIFY2(!m_w->sawDown(VirtualKey::fromQtKey(key)), qPrintable(m_w->log.join(u", ")));
    QVERIFY(m_w->sawDown(VirtualKey::Control));
    QCOMPARE(m_w->memo->toPlainText(), u"hello"_s);
    QCOMPARE(m_w->edit->text(), u"hello"_s);
    QCOMPARE(m_w->box->currentText(), u"hello"_s);
}

// Without the reservation the text box takes Ctrl+X as its Cut key: what the
// router must prevent.
void TestKeyRouter::unreservedCutStaysWithTheTextBox()
{
    Window unreserved(false);
    QVERIFY(unreserved.show());
    unreserved.memo->setFocus();
    unreserved.memo->setPlainText(u"hello"_s);
    unreserved.memo->selectAll();
    QTest::keyClick(unreserved.memo, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(unreserved.triggered.value(u"E&xtended Character Set"_s), 0);
    QCOMPARE(unreserved.memo->toPlainText(), QString());
}

void TestKeyRouter::f1IsConsumed_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("phrase box") << u"phrase box"_s;
    QTest::newRow("line edit") << u"line edit"_s;
    QTest::newRow("combo box") << u"combo box"_s;
}

void TestKeyRouter::f1IsConsumed()
{
    QFETCH(QString, control);
    QWidget* widget = m_w->control(control);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_F1);
    QVERIFY(!m_w->sawDown(VirtualKey::F1));
    QVERIFY(m_w->log.filter(u"memo down"_s).isEmpty());
    QVERIFY(m_w->triggered.isEmpty());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void TestKeyRouter::altLetterRunsABarItem_data()
{
    f1IsConsumed_data();
}

void TestKeyRouter::altLetterRunsABarItem()
{
    QFETCH(QString, control);
    QWidget* widget = m_w->control(control);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_E, Qt::AltModifier);
    QCOMPARE(m_w->triggered.value(u"Export"_s), 1);
    QCOMPARE(m_w->triggered.size(), 1);
    QVERIFY(!m_w->sawDown(VirtualKey::KeyA + ('E' - 'A')));
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void TestKeyRouter::altLetterOpensASubmenu()
{
    QTest::keyClick(m_w->memo, Qt::Key_F, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), m_w->fonts);
    QVERIFY(m_w->triggered.isEmpty());
    // The open menu has the keys: the window's handlers do not see them.
    m_w->log.clear();
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Shift);
    QVERIFY(m_w->log.isEmpty());
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
    QTRY_COMPARE(QApplication::activePopupWidget(), nullptr);
}

QTEST_MAIN(TestKeyRouter)
#include "tst_keyrouter.moc"
