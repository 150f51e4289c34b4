#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <thread>

// A real HTTP server on a loopback address and a free port, answering on its own
// threads, for tests that talk to the program's HTTP client over sockets. Add routes on
// server() first, then start(). Every request that arrives is recorded.
class LocalHttpServer
{
public:
    struct Received
    {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
    };

    explicit LocalHttpServer(const char *host = "127.0.0.1");
    // An HTTPS server showing this certificate (PEM files).
    LocalHttpServer(const QString &certificate, const QString &key);
    ~LocalHttpServer();

    httplib::Server &server() { return *m_server; }
    void start();
    // "http://HOST:PORT" or "https://HOST:PORT", no slash at the end.
    QString baseUrl() const;
    int port() const { return m_port; }
    QList<Received> received() const;

private:
    void listen();

    std::unique_ptr<httplib::Server> m_server;
    std::string m_host;
    bool m_tls = false;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QList<Received> m_received;
};

// A listener that reads the start of each request and closes the connection without
// answering: a server that drops the line.
class DroppingServer
{
public:
    DroppingServer();
    ~DroppingServer();
    QString baseUrl() const;

private:
    int m_socket = -1;
    int m_port = 0;
    std::thread m_thread;
};
