/*
 * Runs local test servers on loopback. LocalHttpServer wraps an httplib server, plain or TLS, and
 * binds a free port in its constructor. Every request is recorded under a mutex for received(),
 * and start() serves on a thread that the destructor stops and joins. DroppingServer accepts
 * connections, reads once and closes them without answering.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

// Binding happens in the constructor, so the port and baseUrl are known before start().
LocalHttpServer::LocalHttpServer(const char *host)
    : m_server(std::make_unique<httplib::Server>()), m_host(host)
{
    listen();
}

LocalHttpServer::LocalHttpServer(const QString &certificate, const QString &key)
    : m_server(std::make_unique<httplib::SSLServer>(certificate.toLocal8Bit().constData(),
                                                    key.toLocal8Bit().constData())),
      m_host("127.0.0.1"), m_tls(true)
{
    // An unloadable certificate or key throws rather than leaving a server that cannot serve.
    if (!m_server->is_valid())
        throw std::runtime_error("the test server could not load its certificate");
    listen();
}

void LocalHttpServer::listen()
{
    // Called with the whole request, before the answer goes out.
    m_server->set_post_routing_handler([this](const httplib::Request &req, httplib::Response &) {
        Received r;
        r.method = QByteArray::fromStdString(req.method);
        r.path = QByteArray::fromStdString(req.path);
        for (const auto &[name, value] : req.headers)
            r.headers.insert(QByteArray::fromStdString(name).toLower(), QByteArray::fromStdString(value));
        r.body = QByteArray::fromStdString(req.body);
        // The handler runs on the server's threads while tests read from the test thread, so both
        // sides take the mutex.
        std::lock_guard lock(m_mutex);
        m_received.append(r);
    });
    // bind_to_any_port picks a free port, and a result of 0 or less means binding failed.
    m_port = m_server->bind_to_any_port(m_host);
    if (m_port <= 0)
        throw std::runtime_error("the test server could not bind a port");
}

LocalHttpServer::~LocalHttpServer()
{
    // The server is stopped first so that listen_after_bind returns and the join can finish.
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

void LocalHttpServer::start()
{
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() only reaches a server that is running: wait until it is.
    while (!m_server->is_running())
        std::this_thread::yield();
}

QString LocalHttpServer::baseUrl() const
{
    return QStringLiteral("%1://%2:%3")
        .arg(m_tls ? QLatin1String("https") : QLatin1String("http"), QString::fromStdString(m_host))
        .arg(m_port);
}

QList<LocalHttpServer::Received> LocalHttpServer::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

DroppingServer::DroppingServer()
{
    // Binding loopback with port 0 lets the system choose the port, which getsockname then reads
    // back.
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(m_socket, 8) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("the dropping server could not listen");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([socket = m_socket] {
        for (;;) {
            // Each accepted peer gets one read of up to 512 bytes and is then closed, so the
            // client sees the connection dropped with no answer.
            const int peer = ::accept(socket, nullptr, nullptr);
            if (peer < 0)
                return; // the listener was shut down
            char buffer[512];
            (void)::recv(peer, buffer, sizeof buffer, 0);
            ::close(peer);
        }
    });
}

DroppingServer::~DroppingServer()
{
    ::shutdown(m_socket, SHUT_RDWR);
    ::close(m_socket);
    // Shutting the listener down makes accept fail, which ends the thread's loop before the join.
    m_thread.join();
}

QString DroppingServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}
