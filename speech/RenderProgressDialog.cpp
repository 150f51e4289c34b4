#include "speech/RenderProgressDialog.h"

#include "core/TextCatalogue.h"

#include <QEventLoop>
#include <QProgressBar>
#include <QPushButton>

namespace {
constexpr int kScale = 1000; // progress in thousandths of the text
} // namespace

RenderProgressDialog::RenderProgressDialog(RenderJob &job, const TextCatalogue &catalogue, QWidget *parent)
    : QProgressDialog(parent), m_job(job), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("RenderProgress"));
    setWindowTitle(QStringLiteral("Talvaro"));
    setWindowModality(Qt::ApplicationModal);
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(0);
    auto *cancel = new QPushButton(catalogue.translate("Cancel"), this);
    cancel->setObjectName(QStringLiteral("RenderCancel"));
    setCancelButton(cancel);
    // A bar of our own, so that it carries the stage as its name for a screen reader.
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("RenderProgressBar"));
    setBar(m_bar);
    setRange(0, kScale);
    setValue(0);
    showStage(RenderJob::Stage::Speech);
    connect(&job, &RenderJob::progress, this, [this](int done, int total) {
        if (total > 0)
            setValue(int(qint64(done) * kScale / total));
    });
    connect(&job, &RenderJob::stageChanged, this, &RenderProgressDialog::showStage);
    connect(this, &QProgressDialog::canceled, &job, &RenderJob::cancel);
}

void RenderProgressDialog::showStage(RenderJob::Stage stage)
{
    const QString text = stage == RenderJob::Stage::Speech
                             ? m_catalogue.translate("Rendering speech to the file...")
                             : m_catalogue.translate("Encoding the MP3 file...");
    setLabelText(text);
    setAccessibleName(text);
    m_bar->setAccessibleName(text);
    if (stage == RenderJob::Stage::Encoding)
        setRange(0, 0); // ffmpeg tells nothing of its progress
}

RenderOutcome RenderProgressDialog::runUntilFinished()
{
    QEventLoop loop;
    connect(&m_job, &RenderJob::finished, &loop, [&](const RenderOutcome &outcome) {
        m_outcome = outcome;
        loop.quit();
    });
    show();
    if (!m_outcome)
        loop.exec();
    if (!m_outcome) {
        // The loop was ended from outside, as when the program quits: the rendering stops
        // and leaves nothing behind (deleting the job finishes the clean-up).
        m_job.cancel();
        if (!m_outcome)
            m_outcome = RenderOutcome{RenderOutcome::Status::Cancelled, {}, {}};
    }
    hide();
    return *m_outcome;
}
