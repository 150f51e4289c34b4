#include "platform/http/HttpTransfer.h"

#include <QEventLoop>
#include <QThread>
#include <memory>

namespace http {

Result performWhileWaiting(const Request &request)
{
    Result result = TransportError{};
    std::unique_ptr<QThread> worker(QThread::create([&result, request] { result = perform(request); }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    return result;
}

} // namespace http
