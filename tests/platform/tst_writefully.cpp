// Writing every byte to a descriptor: whole and in order even when signals cut the
// writes short, and a failure when nobody reads any more.
#include "platform/WriteFully.h"

#include <QTest>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed) % 251);
    return bytes;
}

// Sets a signal's handling for the lifetime of the object.
class SignalHandling
{
public:
    SignalHandling(int signal, void (*handler)(int)) : m_signal(signal)
    {
        struct sigaction action = {};
        action.sa_handler = handler; // no SA_RESTART: a blocked write returns early
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, &m_old);
    }
    ~SignalHandling() { ::sigaction(m_signal, &m_old, nullptr); }

private:
    int m_signal;
    struct sigaction m_old = {};
};

void ignore(int) {}

} // namespace

class TestWriteFully : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The reader interrupts the writer before every small read of a pipe that holds one
    // page: the writes end early, some with part of a piece written, some with nothing.
    void interruptedWritesArriveWhole()
    {
        const SignalHandling handling(SIGUSR1, ignore);
        int ends[2];
        QCOMPARE(::pipe(ends), 0);
        ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
        const QByteArray first = pattern(100000, 1);
        const QByteArray second = pattern(1, 2);
        const QByteArray third = pattern(250001, 3);
        const pthread_t writer = ::pthread_self();
        QByteArray received;
        std::thread reader([&] {
            char buffer[1000];
            for (;;) {
                ::pthread_kill(writer, SIGUSR1);
                const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
                if (got <= 0)
                    break;
                received.append(buffer, got);
            }
        });
        iovec pieces[] = {{const_cast<char *>(first.constData()), std::size_t(first.size())},
                          {nullptr, 0},
                          {const_cast<char *>(second.constData()), 1},
                          {const_cast<char *>(third.constData()), std::size_t(third.size())}};
        const bool written = writeFully(ends[1], pieces, 4);
        ::close(ends[1]);
        reader.join();
        ::close(ends[0]);
        QVERIFY(written);
        QCOMPARE(received.size(), first.size() + second.size() + third.size());
        QVERIFY(received == first + second + third);
    }

    void aPipeNobodyReadsFails()
    {
        const SignalHandling handling(SIGPIPE, SIG_IGN);
        int ends[2];
        QCOMPARE(::pipe(ends), 0);
        ::close(ends[0]);
        const QByteArray bytes = pattern(10, 4);
        iovec piece{const_cast<char *>(bytes.constData()), std::size_t(bytes.size())};
        QVERIFY(!writeFully(ends[1], &piece, 1));
        QCOMPARE(errno, EPIPE);
        ::close(ends[1]);
    }
};

QTEST_GUILESS_MAIN(TestWriteFully)
#include "tst_writefully.moc"
