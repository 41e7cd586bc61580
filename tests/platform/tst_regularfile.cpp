// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a file to read it: a regular file only, and never a wait in open()
// for a named pipe's writer.
#include "namedpipe.h"
#include "platform/core/regularfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Status = RegularFile::Status;

Q_DECLARE_METATYPE(RegularFile::Status)

class TestRegularFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void open_data();
    void open();
    void openedFileReadsAsEver();
};

void TestRegularFile::open_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QString>("error");

    QTest::newRow("a regular file") << u"file"_s << Status::Opened << QString();
    QTest::newRow("a symlink to a regular file") << u"link"_s << Status::Opened << QString();
    QTest::newRow("no such file") << u"missing"_s << Status::Missing
                                  << u"No such file or directory"_s;
    QTest::newRow("a file under a file")
        << u"under a file"_s << Status::Missing << u"Not a directory"_s;
    QTest::newRow("no name") << u"no name"_s << Status::Missing << u"No such file or directory"_s;
    QTest::newRow("a dangling symlink")
        << u"dangling"_s << Status::Missing << u"No such file or directory"_s;
    QTest::newRow("a looping symlink")
        << u"loop"_s << Status::Failed << u"Too many levels of symbolic links"_s;
    QTest::newRow("a folder") << u"folder"_s << Status::Folder << u"it is a folder, not a file"_s;
    QTest::newRow("a named pipe") << u"pipe"_s << Status::NotRegular
                                  << u"it is not an ordinary file"_s;
    QTest::newRow("a device") << u"device"_s << Status::NotRegular
                              << u"it is not an ordinary file"_s;
    QTest::newRow("a file without read permission")
        << u"unreadable"_s << Status::Failed << u"Permission denied"_s;
}

void TestRegularFile::open()
{
    QFETCH(QString, kind);
    QFETCH(Status, status);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(u"the file"_s);
    const QString target = dir.filePath(u"target"_s);
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("text\n"), 5);
    }
    std::optional<NamedPipe> pipe;
    if (kind == u"file"_s)
        path = target;
    else if (kind == u"link"_s)
        QVERIFY(QFile::link(target, path));
    else if (kind == u"under a file"_s)
        path = target + u"/inside"_s;
    else if (kind == u"no name"_s)
        path.clear();
    else if (kind == u"dangling"_s)
        QVERIFY(QFile::link(dir.filePath(u"gone"_s), path));
    else if (kind == u"loop"_s)
        QVERIFY(QFile::link(path, path));
    else if (kind == u"folder"_s)
        QVERIFY(QDir(dir.path()).mkdir(u"the file"_s));
    else if (kind == u"pipe"_s)
        QVERIFY(pipe.emplace(path).isMade());
    else if (kind == u"device"_s)
        path = u"/dev/zero"_s;
    else if (kind == u"unreadable"_s) {
        if (::geteuid() == 0)
            QSKIP("File permissions do not stop root from reading");
        path = target;
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }

    QFile file(path);
    QString why = u"not cleared"_s;
    QCOMPARE(RegularFile::open(file, &why), status);
    QCOMPARE(why, error);
    QCOMPARE(file.isOpen(), status == Status::Opened);
    if (pipe)
        QVERIFY2(!pipe->released(), "open() waited for a writer of the named pipe");

    Status readStatus = Status::Opened;
    const std::optional<QByteArray> bytes = RegularFile::read(path, &why, &readStatus);
    QCOMPARE(readStatus, status);
    QCOMPARE(why, error);
    QCOMPARE(bytes, status == Status::Opened ? std::optional<QByteArray>("text\n") : std::nullopt);
}

// The descriptor is an ordinary blocking one, read-only, closed on exec and
// with the file.
void TestRegularFile::openedFileReadsAsEver()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"map.tec"_s);
    const QByteArray data(100000, 'x');
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(data), data.size());
    }
    QFile file(path);
    QCOMPARE(RegularFile::open(file), Status::Opened);
    const int flags = ::fcntl(file.handle(), F_GETFL);
    QVERIFY(flags >= 0);
    QCOMPARE(flags & O_NONBLOCK, 0);
    QCOMPARE(flags & O_ACCMODE, O_RDONLY);
    QCOMPARE(::fcntl(file.handle(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    QCOMPARE(file.size(), data.size());
    QCOMPARE(file.readAll(), data);
    const int fd = file.handle();
    file.close();
    QCOMPARE(::fcntl(fd, F_GETFD), -1); // closed with the file
}

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
