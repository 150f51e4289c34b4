#include "platform/KeyStore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

// Runs a keychain job to its end and answers its error code.
QKeychain::Error runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error();
}

} // namespace

KeyStore::KeyStore(QString service) : m_service(std::move(service)) {}

bool KeyStore::available()
{
    if (m_available < 0) {
        QKeychain::ReadPasswordJob probe(m_service);
        probe.setKey(QStringLiteral("probe"));
        const QKeychain::Error error = runJob(probe);
        m_available = (error == QKeychain::NoError || error == QKeychain::EntryNotFound) ? 1 : 0;
    }
    return m_available == 1;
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
        return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
    }
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(name);
    job.setTextData(value);
    return runJob(job) == QKeychain::NoError;
}
