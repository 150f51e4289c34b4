/*
 * Speaks one text through a voice host. The text is reduced to plain words, and a NeuralUtterance
 * is built over them from the chosen start once the host is ready; the utterance's events are
 * mapped back to positions in the text as given. Until that utterance exists, this object waits on
 * the host's signals and holds pause and endBefore requests itself; from then on it passes them
 * straight to the utterance. Its end, or its failure, is signalled once.
 */
#include "platform/neural/NeuralLiveSpeech.h"

#include "platform/neural/VoiceHostProcess.h"

#include <algorithm>

NeuralLiveSpeech::NeuralLiveSpeech(VoiceHostProcess &host, const QString &text, bool isXml, int startPosition,
                                   std::shared_ptr<const PronunciationMatcher> dictionary, QObject *parent)
    : SpeechStream(parent), m_host(&host), m_text(text), m_isXml(isXml), m_dictionary(std::move(dictionary)),
      m_plain(plainSpeech(text, isXml))
{
    // m_plain.source is read as ascending positions in the text as given, one per unit of the
    // plain text. lower_bound finds the first unit at or after startPosition: with source [0, 1,
    // 2, 5, 6] and a start of 3, the speech begins at unit 3.
    const auto from = std::lower_bound(m_plain.source.begin(), m_plain.source.end(), startPosition);
    m_from = int(from - m_plain.source.begin());
    // A host let go while we speak (others were loaded since) ends us with a message, not
    // in silence.
    connect(&host, &QObject::destroyed, this, [this] {
        // Before start() this stays silent, because start() itself handles a host that is already
        // gone.
        if (m_started && !m_over)
            fail(QStringLiteral("The voice's engine has ended."));
    });
}

void NeuralLiveSpeech::fail(const QString &message)
{
    cancel();
    Q_EMIT failed(message);
}

NeuralLiveSpeech::~NeuralLiveSpeech() = default;

void NeuralLiveSpeech::start(bool paused)
{
    m_started = true;
    m_paused = paused;
    if (!m_host) {
        // Queued, so failed() arrives after start() has returned, as it would for a host that ends
        // later.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_over)
                    fail(QStringLiteral("The voice's engine has ended."));
            },
            Qt::QueuedConnection);
        return;
    }
    if (m_host->isReady()) {
        begin();
        return;
    }
    // Until ready, a host failure fails the speech; once an utterance exists, it listens to the
    // host itself.
    connect(m_host, &VoiceHostProcess::ready, this, &NeuralLiveSpeech::begin);
    connect(m_host, &VoiceHostProcess::failed, this, [this](const QString &message) {
        if (!m_over && !m_utterance)
            fail(message);
    });
}

void NeuralLiveSpeech::begin()
{
    // Guards against a second ready signal, a cancel, or a host that is gone.
    if (m_over || m_utterance || !m_host)
        return;
    disconnect(m_host, &VoiceHostProcess::ready, this, nullptr);
    disconnect(m_host, &VoiceHostProcess::failed, this, nullptr);
    // The utterance gets only the text from m_from on, so its positions count from there.
    m_utterance = std::make_unique<NeuralUtterance>(
        *m_host, m_plain.text.mid(m_from),
        NeuralUtterance::Settings{m_plain.speed, m_plain.gain, m_dictionary});
    connect(m_utterance.get(), &SpeechStream::progress, this, [this](SpeechEvent e) {
        if (e.kind == SpeechEvent::Kind::Sentence) {
            // Example: with m_from 10, a sentence at utterance position 5 is plain unit 15, which
            // is then mapped to the text as given.
            const int position = m_from + e.position;
            e.position = m_plain.sourcePosition(position);
            e.length = m_plain.sourceLength(position, e.length);
        }
        Q_EMIT progress(e);
    });
    connect(m_utterance.get(), &SpeechStream::finished, this, [this] {
        m_over = true;
        Q_EMIT finished();
    });
    connect(m_utterance.get(), &SpeechStream::failed, this, [this](const QString &message) {
        m_over = true;
        Q_EMIT failed(message);
    });
    m_utterance->start(m_paused);
    // A limit that came before the utterance existed is handed on now, shifted the same way.
    if (m_endBefore >= 0)
        m_utterance->endBefore(m_endBefore - m_from);
}

void NeuralLiveSpeech::endBefore(int position)
{
    // Stored as a plain-text unit. The utterance receives it relative to m_from: plain unit 25
    // with m_from 10 becomes 15.
    const auto at = std::lower_bound(m_plain.source.begin(), m_plain.source.end(), position);
    m_endBefore = int(at - m_plain.source.begin());
    if (m_utterance)
        m_utterance->endBefore(m_endBefore - m_from);
}

void NeuralLiveSpeech::pause()
{
    m_paused = true;
    if (m_utterance)
        m_utterance->pause();
}

void NeuralLiveSpeech::resume()
{
    m_paused = false;
    if (m_utterance)
        m_utterance->resume();
}

void NeuralLiveSpeech::cancel()
{
    m_over = true;
    // Nothing from the host reaches this object afterwards, including the destroyed() connection
    // that would fail it.
    if (m_host)
        disconnect(m_host, nullptr, this, nullptr); // the destroyed() connection too
    if (m_utterance)
        m_utterance->cancel();
}
