#include "documents/PopplerPages.h"

#include "documents/DocumentReader.h"

#include <QFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <poppler-document.h>
#include <poppler-page.h>
#include <system_error>
#include <thread>

namespace {

QString fromUstring(const poppler::ustring &text)
{
    const poppler::byte_array utf8 = text.to_utf8();
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

void quietPoppler()
{
    // poppler reports damaged files on stderr; the user gets our message instead.
    static const bool once = [] {
        poppler::set_debug_error_function([](const std::string &, void *) {}, nullptr);
        return true;
    }();
    (void)once;
}

std::unique_ptr<poppler::document> open(const QByteArray &file)
{
    return std::unique_ptr<poppler::document>(
        poppler::document::load_from_file(std::string(file.constData(), size_t(file.size()))));
}

// What the reading threads share. Pages are handed out in short runs, in order, to
// whichever thread asks next, so a thread held up by heavy pages gets fewer of them.
struct Shared
{
    Shared(int pages, int threads, std::stop_token stop, ReadProgress *progress)
        : texts(std::size_t(pages)), pageCount(pages), run(std::clamp(pages / (threads * 8), 1, 16)),
          stop(std::move(stop)), progress(progress)
    {
    }

    std::vector<QString> texts;
    const int pageCount;
    const int run;
    std::atomic<int> nextPage{0};
    std::stop_token stop;
    ReadProgress *progress;
    std::atomic<bool> halted{false}; // cancelled, or a thread failed
    std::mutex errorLock;
    std::exception_ptr error;
};

void readRuns(poppler::document &doc, Shared &shared)
{
    for (;;) {
        const int first = shared.nextPage.fetch_add(shared.run);
        const int end = std::min(first + shared.run, shared.pageCount);
        if (first >= end)
            return;
        for (int i = first; i < end; ++i) {
            if (shared.halted || shared.stop.stop_requested()) {
                shared.halted = true;
                return;
            }
            const std::unique_ptr<poppler::page> page(doc.create_page(i));
            if (page)
                shared.texts[std::size_t(i)] =
                    fromUstring(page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout));
            if (shared.progress)
                shared.progress->done.fetch_add(1);
        }
    }
}

void readGuarded(poppler::document &doc, Shared &shared)
{
    try {
        readRuns(doc, shared);
    } catch (...) {
        const std::lock_guard lock(shared.errorLock);
        if (!shared.error)
            shared.error = std::current_exception();
        shared.halted = true;
    }
}

} // namespace

namespace PopplerPages {

Pages read(const QString &path, int threads, std::stop_token stop, ReadProgress *progress)
{
    quietPoppler();
    const QByteArray file = QFile::encodeName(path);
    const std::unique_ptr<poppler::document> doc = open(file);
    if (!doc)
        return {DocumentText::Error::Damaged, {}};
    if (doc->is_locked())
        return {DocumentText::Error::Password, {}};
    const int pages = doc->pages();
    if (progress)
        progress->total = pages;
    if (threads <= 0)
        threads = QThread::idealThreadCount();
    threads = std::max(1, threads);
    Shared shared(pages, threads, std::move(stop), progress);
    threads = std::min(threads, (pages + shared.run - 1) / shared.run);
    {
        std::vector<std::jthread> helpers;
        for (int t = 1; t < threads; ++t) {
            try {
                helpers.emplace_back([&shared, &file] {
                    // A thread whose document does not open leaves its pages to the others.
                    if (const std::unique_ptr<poppler::document> own = open(file); own && !own->is_locked())
                        readGuarded(*own, shared);
                });
            } catch (const std::system_error &) {
                break; // no more threads to be had: those there are read it all
            }
        }
        readGuarded(*doc, shared);
    } // the helpers are joined here, before their document's pages are looked at
    if (shared.error)
        std::rethrow_exception(shared.error);
    if (shared.halted)
        return {DocumentText::Error::Cancelled, {}};
    return {DocumentText::Error::None, std::move(shared.texts)};
}

} // namespace PopplerPages
