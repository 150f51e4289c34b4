#include "platform/http/HttpTransfer.h"

namespace http {

Transfer::Transfer(Request request, QObject *parent) : QObject(parent), m_request(std::move(request)) {}

Transfer::~Transfer()
{
    m_cancel.store(true);
    if (m_worker)
        m_worker->wait();
}

void Transfer::start()
{
    m_worker.reset(QThread::create([this] { m_result = perform(m_request, &m_cancel); }));
    // Queued to this object's thread: the result is read there only after the worker ended.
    connect(m_worker.get(), &QThread::finished, this, [this] {
        if (!m_cancel.load())
            Q_EMIT finished(m_result);
    });
    m_worker->start();
}

} // namespace http
