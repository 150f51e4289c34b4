#pragma once

#include "platform/http/HttpClient.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

namespace http {

// A request made for code on the UI thread, which goes on meanwhile (the window takes
// input, timers tick, live speech plays): perform() runs on a worker thread and
// finished() arrives on the thread that made the transfer. Destroying the transfer
// cancels it: the worker ends within a few tens of milliseconds, and finished() never
// comes. So an owner that is closed mid-request simply takes its transfer with it.
//
// Signals: finished(), once, unless destroyed first.
class Transfer : public QObject
{
    Q_OBJECT
public:
    explicit Transfer(Request request, QObject *parent = nullptr);
    ~Transfer() override;

    void start();

Q_SIGNALS:
    void finished(const http::Result &result);

private:
    const Request m_request;
    Result m_result;
    std::atomic<bool> m_cancel{false};
    std::unique_ptr<QThread> m_worker;
};

} // namespace http
