#include "support/CatalogServer.h"

#include "support/FileBytes.h"
#include "support/StandInVoice.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <chrono>
#include <thread>

CatalogServer::CatalogServer(const QString &folder, const QString &served)
{
    m_error =
        StandInVoice::make(folder, QStringLiteral("en_US-amy-low"),
                           {QStringLiteral("model_type"), QStringLiteral("comment"),
                            QStringLiteral("language"), QStringLiteral("voice"), QStringLiteral("has_espeak"),
                            QStringLiteral("n_speakers"), QStringLiteral("sample_rate")});
    // The files are read after make, so the served bytes match what was written to disk.
    m_model = readBytes(folder + QStringLiteral("/en_US-amy-low.onnx"));
    m_description = readBytes(folder + QStringLiteral("/en_US-amy-low.onnx.json"));
    // The handlers run on the server's threads after the constructor returns, so they capture
    // plain string copies rather than members.
    const std::string kind = served.toStdString();
    const std::string model(m_model.constData(), std::size_t(m_model.size()));
    m_server.server().Get("/piper/en/amy/en_US-amy-low.onnx", [kind, model](const httplib::Request &,
                                                                            httplib::Response &res) {
        if (kind == "missing") {
            res.status = 404;
        } else if (kind == "slow") {
            res.set_chunked_content_provider("application/octet-stream",
                                             [model](size_t offset, httplib::DataSink &sink) {
                                                 std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                                 if (offset >= model.size())
                                                     return false;
                                                 return sink.write(model.data() + offset, 16);
                                             });
        } else {
            std::string body = model;
            if (kind == "changed")
                body[body.size() / 2] ^= 1;
            if (kind == "longer")
                body += "more";
            res.set_content(body, "application/octet-stream");
        }
    });
    const std::string description(m_description.constData(), std::size_t(m_description.size()));
    m_server.server().Get("/piper/en/amy/en_US-amy-low.onnx.json",
                          [description](const httplib::Request &, httplib::Response &res) {
                              res.set_content(description, "application/json");
                          });
    // The catalog is built from the unaltered model, so any served change shows up as a mismatch.
    const QByteArray json = catalog();
    const std::string catalogText(json.constData(), std::size_t(json.size()));
    m_server.server().Get("/piper/voices.json",
                          [catalogText](const httplib::Request &, httplib::Response &res) {
                              res.set_content(catalogText, "application/json");
                          });
    // Routes are registered before the server starts, so none is missing when the first request
    // arrives.
    m_server.start();
}

QString CatalogServer::address() const
{
    return m_server.baseUrl() + QStringLiteral("/piper/voices.json");
}

QByteArray CatalogServer::catalog() const
{
    const QJsonObject files{{QStringLiteral("en/amy/en_US-amy-low.onnx"), fileEntry(m_model)},
                            {QStringLiteral("en/amy/en_US-amy-low.onnx.json"), fileEntry(m_description)}};
    return QJsonDocument(QJsonObject{{QStringLiteral("en_US-amy-low"),
                                      voiceEntry(QStringLiteral("en_US-amy-low"), files)}})
        .toJson();
}

// JSON numbers are doubles, so the size is converted before it is stored.
QJsonObject CatalogServer::fileEntry(const QByteArray &bytes)
{
    return {{QStringLiteral("size_bytes"), double(bytes.size())},
            {QStringLiteral("md5_digest"),
             QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())}};
}

// The key's dash-separated parts supply the fields. "en_US-amy-low" gives language code "en_US",
// name "amy" and quality "low" (everything from the third part on).
QJsonObject CatalogServer::voiceEntry(const QString &key, const QJsonObject &files)
{
    return {{QStringLiteral("key"), key},
            {QStringLiteral("name"), key.section(u'-', 1, 1)},
            {QStringLiteral("language"),
             QJsonObject{{QStringLiteral("code"), key.section(u'-', 0, 0)},
                         {QStringLiteral("name_english"), QStringLiteral("English")},
                         {QStringLiteral("country_english"), QStringLiteral("United States")}}},
            {QStringLiteral("quality"), key.section(u'-', 2)},
            {QStringLiteral("num_speakers"), 1},
            {QStringLiteral("files"), files},
            {QStringLiteral("aliases"), QJsonArray()}};
}
