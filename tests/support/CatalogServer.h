#pragma once

#include "support/LocalHttpServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// A voices catalog in the public Piper catalog's format on a local HTTP server, offering
// one voice, en_US-amy-low: the stand-in voice as the Piper catalog publishes its voices
// (no engine metadata, no tokens.txt). The model is served as `served` says: "whole",
// "changed" (one bit differs), "longer" (more bytes than described), "missing" (404), or
// "slow" (16 bytes every 20 ms).
class CatalogServer
{
public:
    explicit CatalogServer(const QString &folder, const QString &served = QStringLiteral("whole"));

    // Empty unless the voice could not be made.
    QString error() const { return m_error; }
    // The catalog's address.
    QString address() const;
    // voices.json as served.
    QByteArray catalog() const;

    // A catalog entry as the public catalog writes one, and a file's entry in it.
    static QJsonObject voiceEntry(const QString &key, const QJsonObject &files);
    static QJsonObject fileEntry(const QByteArray &bytes);

private:
    LocalHttpServer m_server;
    QString m_error;
    QByteArray m_model, m_description;
};
