// The on-screen keyboard: every key of the table clicked with the mouse, the
// faces, the geometry and the decorative keys.
#include "keybutton.h"
#include "keytable.h"
#include "mainwindow.h"
#include "orvalis.h"
#include "phrasebox.h"
#include "settings.h"

#include <QFontDatabase>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestKeyboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void everyKeyTypesItsCode_data();
    void everyKeyTypesItsCode();
    void facesFollowTheLayout();
    void geometryAndLook();
    void decorativeKeysDoNothing();
    void spaceBar();
    void rightToLeftWithAnAccent();
    void tabOrder();

private:
    PhraseBox* memo() const { return m_main->findChild<PhraseBox*>(u"OutputMemo1"_s); }
    QRadioButton* radio(const char* name) const
    {
        return m_main->findChild<QRadioButton*>(QString::fromLatin1(name));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TOrvalis> m_main;
};

void TestKeyboard::init()
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    StoredSettings defaults;
    defaults.exportFontName = u"Liberation Sans"_s;
    m_main = showMainWindow(defaults);
    QVERIFY(m_main);
}

void TestKeyboard::everyKeyTypesItsCode_data()
{
    QTest::addColumn<bool>("upper");
    QTest::newRow("Lower layout") << false;
    QTest::newRow("Upper layout") << true;
}

// Each click goes to the end of the phrase: after the walk the phrase holds
// the 47 codes of the layout in key-number order, each followed by nothing
// else.
void TestKeyboard::everyKeyTypesItsCode()
{
    QFETCH(bool, upper);
    radio(upper ? "Upper" : "Lower")->setChecked(true);
    QByteArray expected;
    for (const KeySpec& spec : keyTable()) {
        if (spec.kind != KeyKind::Character)
            continue;
        QTest::mouseClick(m_main->key(spec.number), Qt::LeftButton);
        expected.append(char(upper ? spec.shifted : spec.unshifted));
        QCOMPARE(memo()->text(), expected);
        QCOMPARE(QApplication::focusWidget(), memo()); // the caret is the phrase box's again
    }
    QCOMPARE(expected.size(), CharacterKeyCount);
}

void TestKeyboard::facesFollowTheLayout()
{
    QCOMPARE(m_main->key(28)->text(), u"  \\  "_s);
    QCOMPARE(m_main->key(8)->text(), u"  7  "_s);
    radio("Upper")->setChecked(true);
    QCOMPARE(m_main->key(28)->text(), u"  \u00A6  "_s); // broken bar, not the designed |
    QCOMPARE(m_main->key(8)->text(), u"  &&  "_s);      // shows a single ampersand
    QTest::mouseClick(m_main->key(28), Qt::LeftButton);
    QCOMPARE(memo()->text(), QByteArray("\xA6"));
    radio("Lower")->setChecked(true);
    QCOMPARE(m_main->key(16)->text(), u"  q  "_s);
}

void TestKeyboard::geometryAndLook()
{
    QWidget* client = m_main->centralWidget();
    const QCursor hand = m_main->key(1)->cursor();
    QCOMPARE(hand.shape(), Qt::BitmapCursor);
    QCOMPARE(hand.hotSpot(), QPoint(0, 0));
    for (const KeySpec& spec : keyTable()) {
        KeyButton* key = m_main->key(spec.number);
        QCOMPARE(key->objectName(), u"BitBtn%1"_s.arg(spec.number));
        const QRect inClient(key->mapTo(client, QPoint(0, 0)), key->size());
        QCOMPARE(inClient, spec.geometry);
        QCOMPARE(key->isEnabled(), spec.kind != KeyKind::Decorative);
        QCOMPARE(key->cursor().shape(), Qt::BitmapCursor);
        // No key has a hint; a character key's tooltip says what its code means,
        // starting with the code.
        if (spec.kind != KeyKind::Character) {
            QVERIFY(key->toolTip().isEmpty());
            continue;
        }
        QTRY_VERIFY(!key->toolTip().isEmpty());
        const uchar code = uchar(key->toolTip().section(u' ', 0, 0).toInt());
        QVERIFY2(code == spec.shifted || code == spec.unshifted, qPrintable(key->toolTip()));
        QCOMPARE(key->text(), keyCaption(code, CodePage()));
    }
    for (int number : {14, 15, 41, 42, 53})
        QVERIFY(!m_main->key(number)->icon().isNull());
    QCOMPARE(m_main->key(29)->text(), u"Caps"_s);
    QCOMPARE(m_main->key(54)->text(), u"cntrl"_s);
    QCOMPARE(m_main->key(57)->text(), u"alt"_s);
}

void TestKeyboard::decorativeKeysDoNothing()
{
    for (const KeySpec& spec : keyTable()) {
        if (spec.kind != KeyKind::Decorative)
            continue;
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            QTest::mouseClick(m_main->key(spec.number), button);
            QVERIFY(memo()->text().isEmpty());
            QVERIFY(radio("Lower")->isChecked());
        }
    }
}

void TestKeyboard::spaceBar()
{
    KeyButton* space = m_main->key(56);
    QCOMPARE(space->text(), u"space"_s);
    QCOMPARE(space->font().family(), u"Arial"_s);
    QCOMPARE(space->font().pixelSize(), 15);
    radio("Upper")->setChecked(true);
    QTest::mouseClick(m_main->key(30), Qt::LeftButton);
    QTest::mouseClick(space, Qt::LeftButton);
    QTest::mouseClick(m_main->key(30), Qt::LeftButton);
    QCOMPARE(memo()->text(), QByteArray("A A"));
    QCOMPARE(space->text(), u"space"_s);
    QCOMPARE(space->font().pixelSize(), 15);
}

// The worked example through the keys themselves, in the fixture font whose
// grave accent (the key left of 1) has no width.
void TestKeyboard::rightToLeftWithAnAccent()
{
    QVERIFY(QFontDatabase::addApplicationFont(
                QStringLiteral(ORVALIS_FIXTURES "/OrvalisTest.ttf")) >= 0);
    StoredSettings settings;
    settings.exportFontName = u"Orvalis Test"_s;
    settings.exportFontSize = 15; // 20 px: 10 px letters
    settings.rightToLeft = true;
    m_main = showMainWindow(settings);
    QVERIFY(m_main);
    for (int number : {38, 1, 37}) // l, `, k
        QTest::mouseClick(m_main->key(number), Qt::LeftButton);
    QCOMPARE(memo()->text(), QByteArray("kl`"));
    QCOMPARE(memo()->selStart(), 0);
    radio("Upper")->setChecked(true);
    QTest::mouseClick(m_main->key(1), Qt::LeftButton); // ~ has a width: it stays in front
    QCOMPARE(memo()->text(), QByteArray("~kl`"));
}

// Key n takes tab position n - 1 ahead of the phrase box; the disabled keys
// are skipped by the focus chain.
void TestKeyboard::tabOrder()
{
    QWidget* w = m_main->key(1);
    for (const KeySpec& spec : keyTable()) {
        if (spec.number == 1)
            continue;
        w = w->nextInFocusChain();
        QCOMPARE(w, static_cast<QWidget*>(m_main->key(spec.number)));
    }
    QCOMPARE(w->nextInFocusChain(), static_cast<QWidget*>(memo()));
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
