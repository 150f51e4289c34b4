#pragma once

#include "support/LocalHttpServer.h"

#include <QtGlobal>
#include <atomic>
#include <memory>
#include <string>

// A route of a local server that answers every POST with `start`, then blank lines for as
// long as the client reads: an answer with no end. sent() counts what went out, so a test
// can tell a client that stopped reading early from one stopped only by a deadline.
class EndlessAnswer
{
public:
    EndlessAnswer(httplib::Server &server, const char *path, std::string start)
    {
        server.Post(path, [sent = m_sent, start](const httplib::Request &, httplib::Response &res) {
            res.set_chunked_content_provider(
                "text/plain", [sent, start, first = true](size_t, httplib::DataSink &sink) mutable {
                    const std::string piece = first ? start : std::string(65536, '\n');
                    first = false;
                    if (!sink.write(piece.data(), piece.size()))
                        return false;
                    *sent += qint64(piece.size());
                    return true;
                });
        });
    }

    qint64 sent() const { return *m_sent; }

private:
    // Shared with the server's threads, which may outlive this.
    std::shared_ptr<std::atomic<qint64>> m_sent = std::make_shared<std::atomic<qint64>>(0);
};
