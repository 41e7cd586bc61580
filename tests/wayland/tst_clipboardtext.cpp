// SPDX-License-Identifier: GPL-3.0-or-later
// The phrase's clipboard formats: UTF-8 text first (the one format that
// weston keeps once the program's own selection has gone), then plain text
// and the bytes themselves, each holding the same phrase.
#include "platform/forms/clipboardtext.h"

#include <QMimeData>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestClipboardText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formats_data();
    void formats();
};

void TestClipboardText::formats_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << QByteArray("qwe") << u"qwe"_s;
    QTest::newRow("codes above 127 as Windows-1252")
        << QByteArray("\x80\xAD\xE9\xFF") << u"\u20AC\u00AD\u00E9\u00FF"_s;
    QTest::newRow("codes Windows-1252 leaves unassigned")
        << QByteArray("\x81\x8D\x8F\x90\x9D") << u"\u0081\u008D\u008F\u0090\u009D"_s;
    QTest::newRow("line breaks") << QByteArray("a\r\nb") << u"a\r\nb"_s;
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestClipboardText::formats()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const std::unique_ptr<QMimeData> data(ClipboardText::mimeData(bytes));
    const QStringList expected{u"text/plain;charset=utf-8"_s, u"text/plain"_s,
                               u"text/plain;charset=windows-1252"_s};
    QCOMPARE(ClipboardText::formats(), expected);
    QCOMPARE(data->formats(), expected);
    QCOMPARE(data->data(expected.at(0)), text.toUtf8());
    QCOMPARE(data->text(), text);
    QCOMPARE(data->data(expected.at(1)), text.toUtf8());
    QCOMPARE(data->data(expected.at(2)), bytes);
}

QTEST_GUILESS_MAIN(TestClipboardText)
#include "tst_clipboardtext.moc"
