// SPDX-License-Identifier: GPL-3.0-or-later
// The About box, opened from the Help menu as the user opens it.
#include "About/aboutbox.h"
#include "Board/orvalis.h"
#include "app/startup.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestAboutBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void looksAsDesigned();
    void closes_data();
    void closes();

private:
    QLabel* label(const char* name) const
    {
        return m_program->about->findChild<QLabel*>(QString::fromLatin1(name));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Program> m_program;
};

void TestAboutBox::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
}

void TestAboutBox::init()
{
    m_program = startProgram();
    showProgram(*m_program);
    QVERIFY(QTest::qWaitForWindowActive(m_program->main.get()));
}

void TestAboutBox::cleanup()
{
    m_program.reset();
}

void TestAboutBox::looksAsDesigned()
{
    TAboutBox* about = m_program->about.get();
    QCOMPARE(about->windowTitle(), u"About Orvalis"_s);
    QCOMPARE(about->minimumSize(), QSize(342, 230));
    QCOMPARE(about->maximumSize(), QSize(342, 230));
    const QPixmap icon = label("Image1")->pixmap();
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(icon.toImage(), QPixmap(u":/MAINICON.xpm"_s).toImage());
    QCOMPARE(label("ProgramName")->text(), u"Orvalis"_s);
    QCOMPARE(label("ProgramName")->font().pixelSize(), 40);
    QCOMPARE(label("Version")->text(), u"Version 2.0"_s);
    QVERIFY(!label("Notice1")->text().isEmpty());
    QVERIFY(!label("Notice2")->text().isEmpty());
    auto* ok = about->findChild<QPushButton*>(u"BitBtn1"_s);
    QCOMPARE(ok->text(), u"OK"_s);
    QVERIFY(ok->isDefault());
    QVERIFY(!ok->icon().isNull());
}

void TestAboutBox::closes_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK clicked") << u"click"_s;
    QTest::newRow("Enter, the default button") << u"enter"_s;
    QTest::newRow("the window's close command") << u"close"_s;
}

// However it closes, the main window has the input again and its activation
// does not run a second time.
void TestAboutBox::closes()
{
    QFETCH(QString, how);
    TAboutBox* about = m_program->about.get();
    auto* sizeBox = m_program->main->findChild<QWidget*>(u"SelectSizeEditBox"_s);
    sizeBox->setProperty("text", u"kept"_s);
    bool shown = false;
    QTimer::singleShot(0, about, [&] {
        // A failed close would leave the modal loop running.
        const auto fallback = qScopeGuard([about] { about->reject(); });
        shown = about->isVisible();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        if (how == u"click")
            QTest::mouseClick(about->findChild<QPushButton*>(u"BitBtn1"_s), Qt::LeftButton);
        else if (how == u"enter")
            QTest::keyClick(about, Qt::Key_Return);
        else
            about->close();
        QVERIFY(!about->isVisible());
    });
    m_program->main->findChild<QAction*>(u"About1"_s)->trigger();
    QVERIFY(shown);
    QVERIFY(!about->isVisible());
    QTRY_VERIFY(m_program->main->isActiveWindow());
    QCOMPARE(sizeBox->property("text").toString(), u"kept"_s);
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
