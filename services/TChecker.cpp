#include "services/TChecker.h"

#include "services/MakerRequest.h"

namespace {

constexpr int timeoutMs = 10000; // connecting, and waiting for the answer

} // namespace

TChecker::TChecker(UpdateCheckerStore &store, UpdateCheck::Input input, QString serviceUrl, QObject *parent)
    : QThread(parent), m_store(store), m_input(std::move(input)), m_url(std::move(serviceUrl))
{
}

TChecker::~TChecker()
{
    cancel();
    wait();
}

void TChecker::run()
{
    // Nothing escapes the thread: a failure is a check that found nothing.
    try {
        m_result = UpdateCheck::CheckNow(m_store, m_input, [this](const QByteArray &form) {
            return MakerRequest::answer(
                http::perform(MakerRequest::formPost(m_url, form, timeoutMs), &m_cancel));
        });
    } catch (const std::exception &) {
        m_result.updateAvailable = false;
    }
    m_finished.store(true, std::memory_order_release);
}
