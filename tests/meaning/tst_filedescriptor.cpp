// SPDX-License-Identifier: GPL-3.0-or-later
// Writing all of a text to a descriptor: through a pipe that holds less than
// the text, with signals interrupting the writes, and refused where the
// descriptor takes nothing.
#include "meaning/filedescriptor.h"

#include <QTest>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> signalsTaken{0};

void countSignal(int)
{
    ++signalsTaken;
}

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

} // namespace

class TestFileDescriptor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wholeThroughPipe_data();
    void wholeThroughPipe();
    void refused_data();
    void refused();
};

void TestFileDescriptor::wholeThroughPipe_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("interrupted");
    QTest::newRow("one byte") << qsizetype(1) << false;
    QTest::newRow("more than the pipe holds at once") << qsizetype(1 << 20) << false;
    QTest::newRow("signals cut the writes short or interrupt them") << qsizetype(4 << 20) << true;
}

void TestFileDescriptor::wholeThroughPipe()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, interrupted);
    // Without SA_RESTART, a signal ends a blocked write(): short, or EINTR
    // when nothing was written yet.
    struct sigaction action = {};
    struct sigaction old = {};
    action.sa_handler = countSignal;
    sigemptyset(&action.sa_mask);
    QCOMPARE(::sigaction(SIGUSR1, &action, &old), 0);
    signalsTaken = 0;

    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    const QByteArray data = pattern(size);
    std::atomic<bool> written{false};
    std::atomic<bool> finished{false};
    std::thread writer([&] {
        written = FileDescriptor::writeAll(fds[1], data);
        ::close(fds[1]);
        finished = true;
    });
    QByteArray received;
    char buffer[4096];
    for (;;) {
        if (interrupted && !finished)
            ::pthread_kill(writer.native_handle(), SIGUSR1);
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        received.append(buffer, got);
    }
    writer.join();
    ::close(fds[0]);
    ::sigaction(SIGUSR1, &old, nullptr);

    QVERIFY(written);
    QCOMPARE(received.size(), data.size());
    QVERIFY(received == data);
    if (interrupted)
        QVERIFY(signalsTaken > 0);
}

void TestFileDescriptor::refused_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("written");
    QTest::newRow("a text to a descriptor open for reading only") << QByteArray("text") << false;
    QTest::newRow("nothing to write is written anywhere") << QByteArray() << true;
}

void TestFileDescriptor::refused()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, written);
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QCOMPARE(FileDescriptor::writeAll(fd, data), written);
    ::close(fd);
}

QTEST_GUILESS_MAIN(TestFileDescriptor)
#include "tst_filedescriptor.moc"
