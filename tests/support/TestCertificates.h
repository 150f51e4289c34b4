#pragma once

#include <QString>
#include <QTemporaryDir>

// Certificates made by the test with openssl: an authority of the test's own with a
// server certificate for 127.0.0.1 signed by it, and a self-signed certificate for the
// same address that nobody vouches for.
class TestCertificates
{
public:
    TestCertificates(); // check ok() afterwards
    bool ok() const { return m_ok; }
    QString authority() const { return path("ca.crt"); }
    QString trustedCertificate() const { return path("server.crt"); }
    QString trustedKey() const { return path("server.key"); }
    QString selfSignedCertificate() const { return path("self.crt"); }
    QString selfSignedKey() const { return path("self.key"); }

private:
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    bool openssl(const QStringList &arguments) const;

    QTemporaryDir m_dir;
    bool m_ok = false;
};
