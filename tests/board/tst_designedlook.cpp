// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's text colours against the theme, measured from what is
// drawn: under the default light palette every text keeps the exact colour
// the window is designed in; under a dark and under high-contrast palettes
// every text reads at least 4.5:1 (WCAG AA) against what it is drawn on. A
// colour chosen in the font dialog stays as chosen.
#define QTEST_QPA_MOUSE_HANDLING

#include "About/aboutbox.h"
#include "Board/keybutton.h"
#include "Board/phrasebox.h"
#include "mainwindow.h"
#include "platform/forms/dialogfont.h"
#include "platform/forms/fontdialog.h"
#include "platform/help/helpengine.h"
#include "platform/help/helpviewer.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

double luminance(QRgb rgb)
{
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a text looks like in a picture: its background is the commonest
// colour of the area, its ink the colour that stands out most from it (the
// edges of anti-aliased glyphs lie between the two).
struct Ink {
    QRgb ink = 0;
    QRgb background = 0;
    int textPixels = 0; // all that differ from the background
    double ratio() const { return contrast(ink, background); }
};

Ink inkIn(const QImage& picture, const QRect& area)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    }
    Ink ink;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ink.background = it.key();
        }
    }
    ink.ink = ink.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (contrast(it.key(), ink.background) > ink.ratio())
            ink.ink = it.key();
    }
    ink.textPixels = int(inside.width()) * inside.height() - most;
    return ink;
}

// A palette of the given window, text and base colours throughout, with a
// highlight of its own; disabled texts in the given grey.
QPalette themed(QColor window, QColor text, QColor base, QColor button, QColor highlight,
                QColor highlightedText, QColor disabled)
{
    QPalette palette;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, window);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, highlight);
        palette.setColor(group, QPalette::Light, button.lighter(150));
        palette.setColor(group, QPalette::Midlight, button.lighter(125));
        palette.setColor(group, QPalette::Mid, button.darker(130));
        palette.setColor(group, QPalette::Dark, button.darker(160));
        palette.setColor(group, QPalette::Shadow, Qt::black);
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, highlightedText);
        palette.setColor(group, QPalette::ToolTipBase, base);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, disabled);
        palette.setColor(group, QPalette::Link, highlight);
        palette.setColor(group, QPalette::LinkVisited, highlight);
    }
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

// The same colour, give or take the rounding of a glyph's edge where no
// pixel of a thin stroke is covered whole.
bool nearly(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
}

constexpr QRgb Black = 0xff000000;
constexpr QRgb Maroon = 0xff800000;
constexpr QRgb Purple = 0xff800080;
constexpr QRgb Blue = 0xff0000ff;

} // namespace

class TestDesignedLook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void textsReadUnderTheTheme_data();
    void textsReadUnderTheTheme();
    void chosenFaceColourIsKept_data();
    void chosenFaceColourIsKept();

private:
    void usePalette(const QString& name);
    PhraseBox* memo() const { return m_main->findChild<PhraseBox*>(u"OutputMemo1"_s); }
    template <typename T> T* child(const QString& name) const
    {
        return m_main->findChild<T*>(name);
    }

    QTemporaryDir m_dir;
    QPalette m_defaultPalette;
    QString m_defaultStyle;
    std::unique_ptr<TOrvalis> m_main;
};

void TestDesignedLook::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    m_defaultPalette = QApplication::palette();
    m_defaultStyle = QApplication::style()->name();
}

void TestDesignedLook::cleanup()
{
    m_main.reset();
    FontDialog::setHandler({});
    QApplication::setStyle(QStyleFactory::create(m_defaultStyle));
    QApplication::setPalette(m_defaultPalette);
}

void TestDesignedLook::usePalette(const QString& name)
{
    if (name == u"default"_s)
        return;
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
    if (name == u"Fusion dark"_s) {
        QApplication::setPalette(themed(QColor(53, 53, 53), Qt::white, QColor(42, 42, 42),
                                        QColor(53, 53, 53), QColor(42, 130, 218), Qt::white,
                                        QColor(127, 127, 127)));
    } else if (name == u"white on black"_s) {
        QApplication::setPalette(themed(Qt::black, Qt::white, Qt::black, Qt::black,
                                        QColor(0, 255, 255), Qt::black, QColor(0, 255, 0)));
    } else if (name == u"yellow on black"_s) {
        QApplication::setPalette(themed(Qt::black, Qt::yellow, Qt::black, Qt::black,
                                        QColor(0, 255, 255), Qt::black, QColor(0, 255, 0)));
    } else if (name == u"black on white"_s) {
        QApplication::setPalette(themed(Qt::white, Qt::black, Qt::white, Qt::white,
                                        QColor(55, 0, 110), Qt::white, QColor(96, 0, 0)));
    } else {
        QFAIL("no such palette");
    }
}

void TestDesignedLook::textsReadUnderTheTheme_data()
{
    QTest::addColumn<QString>("palette");
    QTest::addColumn<bool>("designed"); // the design's own colours, exactly
    // The theme switched while the window and its help are shown, after the
    // keys and the phrase box have taken the export font.
    QTest::addColumn<bool>("whileShown");

    QTest::newRow("the default light palette keeps the design") << u"default"_s << true << false;
    QTest::newRow("Fusion with a dark palette") << u"Fusion dark"_s << false << false;
    QTest::newRow("high contrast, white on black") << u"white on black"_s << false << false;
    QTest::newRow("high contrast, yellow on black") << u"yellow on black"_s << false << false;
    QTest::newRow("high contrast, black on white") << u"black on white"_s << false << false;
    QTest::newRow("switched to a dark palette while shown") << u"Fusion dark"_s << false << true;
    QTest::newRow("switched to yellow on black while shown")
        << u"yellow on black"_s << false << true;
}

// Each text is found by its own area in a picture of its widget, away from
// frames and bevels, so that only its glyphs and their background are there.
void TestDesignedLook::textsReadUnderTheTheme()
{
    QFETCH(QString, palette);
    QFETCH(bool, designed);
    QFETCH(bool, whileShown);
    if (!whileShown)
        usePalette(palette);

    StoredSettings settings;
    settings.exportFontName = u"DejaVu Sans"_s;
    settings.screenFontSize = 14;
    m_main = showMainWindow(settings);
    QVERIFY(m_main);
    for (int number : {16, 17, 18, 30, 31})
        QTest::mouseClick(m_main->key(number), Qt::LeftButton);
    QTRY_VERIFY(!memo()->toPlainText().isEmpty());
    if (whileShown) {
        m_main->findChild<QAction*>(u"Help"_s)->trigger();
        usePalette(palette);
        // The application hands a new palette on to its windows by posted
        // events.
        QTRY_COMPARE(m_main->palette().color(QPalette::Window),
                     QApplication::palette().color(QPalette::Window));
    }

    struct Sample {
        QString what;
        QImage picture;
        QRect area;
        QRgb design;
    };
    QList<Sample> samples;
    auto add = [&samples](const QString& what, QWidget* widget, const QRect& area, QRgb design) {
        samples.append({what, widget->grab().toImage(), area, design});
    };
    for (int number : {16, 30, 47}) {
        KeyButton* key = m_main->key(number);
        add(u"key caption %1"_s.arg(key->objectName()), key, key->rect().adjusted(8, 6, -8, -6),
            Black);
    }
    // The text before the caret, which is drawn in a colour of its own.
    const QRect caret = memo()->cursorRect();
    add(u"phrase text"_s, memo()->viewport(),
        QRect(0, caret.top(), caret.left() - 1, caret.height()), Maroon);
    for (const QString& name : {u"ExportFontComboBox"_s, u"ExportSizeComboBox"_s,
                                u"WPFontComboBox"_s, u"WPSizeComboBox"_s}) {
        QLineEdit* edit = child<QComboBox>(name)->lineEdit();
        add(u"combo box "_s + name, edit, edit->rect().adjusted(1, 2, -1, -2), Blue);
    }
    for (const QString& name : {u"ExportLabel"_s, u"WordProcessorFont"_s}) {
        QLabel* label = child<QLabel>(name);
        add(u"label "_s + name, label, label->rect(), Purple);
    }
    for (const QString& name : {u"Upper"_s, u"Lower"_s, u"RightToLeftCheckBox"_s}) {
        auto* button = child<QAbstractButton>(name);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const auto element = qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                                                                 : QStyle::SE_CheckBoxContents;
        add(u"caption "_s + name, button, button->style()->subElementRect(element, &option, button),
            Black);
    }
    QLineEdit* sizeBox = child<QLineEdit>(u"SelectSizeEditBox"_s);
    add(u"screen font size"_s, sizeBox, sizeBox->rect().adjusted(3, 3, -3, -3), Black);

    TAboutBox about(m_main.get());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    for (const auto& [name, colour] :
         {std::pair{u"ProgramName"_s, Maroon}, std::pair{u"Version"_s, Black}}) {
        QLabel* label = about.findChild<QLabel*>(name);
        add(u"About box "_s + name, label, label->rect(), colour);
    }
    about.hide();

    if (!whileShown)
        m_main->findChild<QAction*>(u"Help"_s)->trigger();
    HelpViewer* viewer = m_main->findChild<HelpEngine*>()->viewer();
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QTextBrowser* browser = viewer->browser();
    QTextBlock heading = browser->document()->begin();
    QCOMPARE(heading.blockFormat().headingLevel(), 1);
    for (QTextBlock block = heading; block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 2)
            continue;
        for (QTextBlock shown : {heading, block}) {
            QRect area = browser->document()
                             ->documentLayout()
                             ->blockBoundingRect(shown)
                             .toAlignedRect()
                             .adjusted(0, 2, 0, -2);
            add(u"help heading \"%1\""_s.arg(shown.text()), browser->viewport(), area, Maroon);
        }
        break;
    }
    QCOMPARE(samples.size(), 18);

    // Otherwise the palette's own text colours, which it makes to be read.
    const QPalette theme = QApplication::palette();
    auto paletteText = [&theme](QRgb ink) {
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            if (nearly(ink, theme.color(QPalette::Active, role).rgb()))
                return true;
        }
        return false;
    };
    QStringList faults;
    for (const Sample& sample : samples) {
        const Ink ink = inkIn(sample.picture, sample.area);
        const QString seen = u"%1: %2 on %3, %4:1"_s.arg(sample.what, QColor(ink.ink).name(),
                                                         QColor(ink.background).name(),
                                                         QString::number(ink.ratio(), 'f', 2));
        if (ink.textPixels < 5)
            faults.append(seen + u", no text seen"_s);
        else if (designed && !nearly(ink.ink, sample.design))
            faults.append(seen + u", not the design's "_s + QColor(sample.design).name());
        else if (ink.ratio() < 4.5)
            faults.append(seen + u", below 4.5:1"_s);
        else if (!designed && !paletteText(ink.ink))
            faults.append(seen + u", not a text colour of the palette"_s);
    }
    for (const QString& fault : std::as_const(faults))
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(),
             qPrintable(u"%1 of %2 texts amiss"_s.arg(faults.size()).arg(samples.size())));
}

void TestDesignedLook::chosenFaceColourIsKept_data()
{
    QTest::addColumn<QString>("palette");
    QTest::newRow("the default light palette") << u"default"_s;
    QTest::newRow("Fusion with a dark palette") << u"Fusion dark"_s;
    QTest::newRow("high contrast, white on black") << u"white on black"_s;
}

// A colour the user picks is theirs, however it reads; the phrase box keeps
// to the theme's rule all the same.
void TestDesignedLook::chosenFaceColourIsKept()
{
    QFETCH(QString, palette);
    usePalette(palette);
    StoredSettings settings;
    settings.exportFontName = u"DejaVu Sans"_s;
    settings.screenFontSize = 14;
    m_main = showMainWindow(settings);
    QVERIFY(m_main);

    const QColor chosen(0, 128, 128); // Teal
    FontDialog::setHandler([&](DialogFont& font) {
        font.color = chosen;
        return true;
    });
    m_main->findChild<QAction*>(u"ChangeExportFont1"_s)->trigger();
    KeyButton* key = m_main->key(16);
    QTRY_COMPARE(key->palette().color(QPalette::ButtonText), chosen);
    const Ink ink = inkIn(key->grab().toImage(), key->rect().adjusted(8, 6, -8, -6));
    QCOMPARE(QColor(ink.ink), chosen);
    const QColor phrase =
        palette == u"default"_s ? QColor(Maroon) : QApplication::palette().color(QPalette::Text);
    QCOMPARE(memo()->palette().color(QPalette::Text), phrase);
}

QTEST_MAIN(TestDesignedLook)
#include "tst_designedlook.moc"
