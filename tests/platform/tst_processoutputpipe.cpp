// A child's standard output read through a pipe of our own: every byte, the end when
// the child ends even while another child runs, and a readyRead() to say when to read.
#include "platform/ProcessOutputPipe.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

// Reads what is there now into out; true at the end of the output.
bool readAvailable(ProcessOutputPipe &pipe, QByteArray &out)
{
    char buffer[4096];
    for (;;) {
        const qint64 got = pipe.read(buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0)
            return false;
        out.append(buffer, got);
    }
}

QProcess *shell(const QString &script, QObject *parent)
{
    auto *process = new QProcess(parent);
    process->setProgram(QStringLiteral("/bin/sh"));
    process->setArguments({QStringLiteral("-c"), script});
    return process;
}

} // namespace

class TestProcessOutputPipe : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // 3 MB is far more than the pipe holds: it all arrives only if the reading keeps up.
    void readsEveryByte()
    {
        QObject owner;
        ProcessOutputPipe pipe;
        QVERIFY(pipe.isOpen());
        QProcess *child = shell(QStringLiteral("head -c 3000000 /dev/zero | tr '\\0' x; printf end"), &owner);
        QByteArray received;
        bool ended = false;
        connect(&pipe, &ProcessOutputPipe::readyRead, &owner, [&] { ended = readAvailable(pipe, received); });
        pipe.start(*child);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
        QCOMPARE(received.size(), 3000003);
        QVERIFY(received == QByteArray(3000000, 'x') + "end");
        // The child may have been seen ending while the output was read.
        QTRY_COMPARE_WITH_TIMEOUT(child->state(), QProcess::NotRunning, 60000);
        QCOMPARE(child->exitStatus(), QProcess::NormalExit);
        QCOMPARE(child->exitCode(), 0);
    }

    // The first child's pipe exists while the second starts; the second must not inherit
    // it, or the first one's output would not end until the second had.
    void endsWithItsOwnChild()
    {
        QObject owner;
        ProcessOutputPipe first;
        ProcessOutputPipe second;
        QProcess *lingering = shell(QStringLiteral("sleep 60"), &owner);
        QProcess *quick = shell(QStringLiteral("printf quick"), &owner);
        QByteArray received;
        bool ended = false;
        connect(&first, &ProcessOutputPipe::readyRead, &owner,
                [&] { ended = readAvailable(first, received); });
        second.start(*lingering);
        first.start(*quick);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 30000);
        QCOMPARE(received, QByteArray("quick"));
        QCOMPARE(lingering->state(), QProcess::Running);
        lingering->kill();
        QVERIFY(lingering->waitForFinished(10000));
    }

    // A program that cannot start leaves a pipe that simply ends.
    void aMissingProgramEnds()
    {
        ProcessOutputPipe pipe;
        QProcess child;
        child.setProgram(QStringLiteral("/nonexistent/talvaro-no-such-program"));
        QSignalSpy failed(&child, &QProcess::errorOccurred);
        pipe.start(child);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 30000);
        char byte = 0;
        QCOMPARE(pipe.read(&byte, 1), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestProcessOutputPipe)
#include "tst_processoutputpipe.moc"
