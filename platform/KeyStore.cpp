/*
 * Wraps QtKeychain jobs in blocking calls: each operation builds a job on the stack, runJob spins
 * a local event loop until it finishes, and the error code is mapped to the result. state() probes
 * with a read and caches Running or Absent; read and write check available() first.
 */
#include "platform/KeyStore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

// Runs a keychain job to its end and answers its error code.
QKeychain::Error runJob(QKeychain::Job &job)
{
    // The job lives on the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error();
}

} // namespace

KeyStore::KeyStore(QString service) : m_service(std::move(service)) {}

KeyStore::State KeyStore::state()
{
    if (m_known)
        return *m_known;
    QKeychain::ReadPasswordJob probe(m_service);
    probe.setKey(QStringLiteral("probe"));
    // A missing entry still proves the service answered, so it counts as Running; any error not
    // listed here counts as Absent.
    switch (runJob(probe)) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound:
        m_known = State::Running;
        return State::Running;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return State::Locked; // not remembered: the user may unlock it later
    default:
        m_known = State::Absent;
        return State::Absent;
    }
}

QString KeyStore::read(const QString &name)
{
    if (!available())
        return {};
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(name);
    if (runJob(job) != QKeychain::NoError)
        return {};
    return job.textData();
}

bool KeyStore::write(const QString &name, const QString &value)
{
    if (!available())
        return false;
    if (value.isEmpty()) {
        QKeychain::DeletePasswordJob job(m_service);
        job.setKey(name);
        const QKeychain::Error error = runJob(job);
        // Removing an entry that does not exist counts as success, so clearing a key twice answers
        // true both times.
        return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
    }
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(name);
    job.setTextData(value);
    return runJob(job) == QKeychain::NoError;
}
