/*
 * Makes fresh certificates in a temporary folder by running the openssl command line several times
 * in order, stopping at the first step that fails. The test authority comes first; then a server
 * key and signing request, which the authority signs with the loopback extensions; last a
 * self-signed certificate for the same address. ok() reports whether every step succeeded, and the
 * accessors only name the files in that folder.
 */
#include "support/TestCertificates.h"

#include <QFile>
#include <QProcess>

namespace {

// Each step makes a new P-256 elliptic-curve key, written without encryption (-nodes) so a server
// can load it without a pass phrase.
const QStringList newKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
const QString forLoopback = QStringLiteral("subjectAltName=IP:127.0.0.1");

} // namespace

TestCertificates::TestCertificates()
{
    QFile extensions(path("server.ext"));
    // The extension file feeds the signing step; a failed open or an empty write leaves m_ok
    // false, and the && chain below then runs no openssl at all.
    m_ok = extensions.open(QIODevice::WriteOnly) &&
           extensions.write(forLoopback.toLatin1() + "\nbasicConstraints=CA:FALSE\n") > 0;
    extensions.close();
    // Each openssl call runs only if every earlier one succeeded: the signing step needs ca.crt
    // and ca.key from the first call, and server.csr from the second. All certificates are valid
    // for two days.
    m_ok =
        m_ok &&
        openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey +
                QStringList{QStringLiteral("-keyout"), path("ca.key"), QStringLiteral("-out"), path("ca.crt"),
                            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                            QStringLiteral("/CN=Talvaro test authority"), QStringLiteral("-addext"),
                            QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                            QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")}) &&
        openssl(QStringList{QStringLiteral("req")} + newKey +
                QStringList{QStringLiteral("-keyout"), path("server.key"), QStringLiteral("-out"),
                            path("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")}) &&
        openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), path("server.csr"),
                 QStringLiteral("-CA"), path("ca.crt"), QStringLiteral("-CAkey"), path("ca.key"),
                 QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                 QStringLiteral("-extfile"), path("server.ext"), QStringLiteral("-out"),
                 path("server.crt")}) &&
        openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey +
                QStringList{QStringLiteral("-keyout"), path("self.key"), QStringLiteral("-out"),
                            path("self.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                            QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                            QStringLiteral("-addext"), forLoopback});
}

bool TestCertificates::openssl(const QStringList &arguments) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000)) {
        qWarning("openssl did not finish");
        return false;
    }
    // Merged output lets the warning show openssl's own error text.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("openssl failed: %s", process.readAll().constData());
        return false;
    }
    return true;
}
