/*
 * Runs numbered utterances through one stream at a time. Speak() builds a stream for the chosen
 * voice (espeak-ng live, espeak-ng into a file, or neural live), queues it, and starts it when
 * nothing else is speaking. A synchronous Speak() pumps events until its number has ended. A
 * stream's progress feeds the status and the Word, Sentence, Viseme and Bookmark signals; its end
 * or failure retires it and starts the next. End and error notices go into a deferred list,
 * flushed on a queued call or before the next progress event, so receivers get them in order and
 * outside the handlers that raised them.
 */
#include "platform/speech/SpVoice.h"

#include "platform/neural/NeuralHosts.h"
#include "platform/neural/NeuralLiveSpeech.h"
#include "platform/neural/NeuralVoices.h"
#include "platform/speech/EspeakEngine.h"
#include "platform/speech/FileRendering.h"
#include "platform/speech/LiveUtterance.h"
#include "platform/speech/SentenceExtent.h"
#include "platform/speech/SpFileStream.h"
#include "platform/speech/SpeechError.h"

#include <QEventLoop>

namespace {

// A stream that is no longer wanted may still be on the call stack (we can be inside
// one of its signals): silence it now, delete it later.
void retire(std::unique_ptr<SpeechStream> stream, QObject *listener)
{
    if (!stream)
        return;
    // Disconnecting before cancel() keeps anything the stream emits from then on away from the
    // listener; deleteLater() waits until control is back in the event loop.
    QObject::disconnect(stream.get(), nullptr, listener, nullptr);
    stream->cancel();
    stream.release()->deleteLater();
}

// A new voice speaks English when the engine has it, like a fresh install would.
SpObjectToken defaultVoice(const EspeakEngine &engine)
{
    const auto &voices = engine.voices();
    if (voices.empty())
        return {};
    // Falls back to the first voice when none is "en-gb". No voices gives an invalid token, which
    // Speak() refuses.
    auto it = std::find_if(voices.begin(), voices.end(),
                           [](const EspeakVoiceInfo &v) { return v.language == QLatin1String("en-gb"); });
    const EspeakVoiceInfo &v = it != voices.end() ? *it : voices.front();
    return SpObjectToken(v.identifier, v.description);
}

// SAPI's BookmarkId: the number a bookmark starts with ("12", "12 apples"), else 0.
int bookmarkNumber(const QString &bookmark)
{
    const QStringView s = QStringView(bookmark).trimmed();
    // An optional sign, then digits: "12 apples" gives 12 and "-3" gives -3. "+" alone, no digits,
    // or a number too big for int makes toInt fail, which gives 0.
    qsizetype digits = (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) ? 1 : 0;
    while (digits < s.size() && s[digits] >= u'0' && s[digits] <= u'9')
        ++digits;
    bool ok = false;
    const int value = s.left(digits).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

SpVoice::SpVoice(EspeakEngine &engine, QObject *parent)
    : QObject(parent), m_engine(engine), m_voice(defaultVoice(engine))
{
}

SpVoice::~SpVoice()
{
    // The streams go with us, not later: no event loop may run after this (program exit).
    if (m_current) {
        // Only the current stream was started, so only it is cancelled; queued streams are just
        // disconnected. The unique_ptr members then delete all of them directly.
        disconnect(m_current.get(), nullptr, this, nullptr);
        m_current->cancel();
    }
    for (auto &queued : m_queue)
        disconnect(queued.second.get(), nullptr, this, nullptr);
}

void SpVoice::setNeuralVoices(const NeuralVoices *voices)
{
    m_neural = voices;
    // One NeuralHosts serves the voice for its whole life, as its child; later calls only update
    // its options.
    if (!m_hosts)
        m_hosts = new NeuralHosts(this);
    if (voices) {
        m_hosts->setOptions(voices->settings().host);
        connect(voices, &NeuralVoices::changed, this, &SpVoice::voicesChanged);
    }
    // Emitted even when voices is null, because what GetVoices returns changes either way.
    Q_EMIT voicesChanged();
}

std::optional<NeuralVoice> SpVoice::neuralVoice(const QString &tokenId) const
{
    const NeuralVoices::Checked *checked = m_neural ? m_neural->find(tokenId) : nullptr;
    return checked ? std::optional(checked->voice) : std::nullopt;
}

SpObjectTokens SpVoice::GetVoices(const QString &, const QString &) const
{
    QList<SpObjectToken> tokens;
    for (const EspeakVoiceInfo &v : m_engine.voices())
        tokens.append(SpObjectToken(v.identifier, v.description));
    if (m_neural) {
        for (const NeuralVoices::Checked &c : m_neural->voices())
            tokens.append(SpObjectToken(c.voice.tokenId(), c.voice.description()));
    }
    return SpObjectTokens(std::move(tokens));
}

void SpVoice::setVoice(const SpObjectToken &token)
{
    if (!token.isValid())
        throw SpeechError("No text-to-speech voice was chosen, or none is installed.");
    const auto &voices = m_engine.voices();
    // A token names either an espeak-ng voice by identifier or a neural voice the list can find.
    // On a throw, m_voice keeps the voice it had.
    const bool known = std::any_of(voices.begin(), voices.end(),
                                   [&](const EspeakVoiceInfo &v) { return v.identifier == token.Id(); }) ||
                       (m_neural && m_neural->find(token.Id()));
    if (!known)
        throw SpeechError(QStringLiteral("The voice \"%1\" is not installed.").arg(token.Id()).toStdString());
    m_voice = token;
}

int SpVoice::Speak(const QString &text, int flags)
{
    // A neural voice does not need espeak-ng, so the readiness check is skipped for neural token
    // ids.
    if (!m_engine.isReady() && !NeuralVoice::isTokenId(m_voice.Id()))
        throw SpeechError("The speech engine could not be started.");
    if (!m_voice.isValid())
        throw SpeechError("No text-to-speech voice is installed.");
    if (m_output && !m_output->isOpen())
        throw SpeechError("The audio file to speak into is not open.");

    // Purging ends every earlier utterance without an error, so Speak() calls waiting on them
    // return normally. The current one ends first, then the queued ones in their order.
    if (flags & SVSFPurgeBeforeSpeak) {
        dropCurrent();
        while (!m_queue.empty()) {
            endUtterance(m_queue.front().first, {});
            retire(std::move(m_queue.front().second), this);
            m_queue.pop_front();
        }
    }
    // Numbers rise by one per call and utterances end in queue order, so m_lastEnded reaching a
    // number means that utterance has ended.
    const int number = ++m_lastNumber;
    m_queue.emplace_back(number, makeStream(text, flags));
    startNext();
    // Without SVSFlagsAsync, the call returns only once this utterance has ended, and throws its
    // error if it failed.
    if (!(flags & SVSFlagsAsync))
        waitFor(number);
    return number;
}

std::unique_ptr<SpeechStream> SpVoice::makeStream(const QString &text, int flags)
{
    if (NeuralVoice::isTokenId(m_voice.Id()))
        return makeNeuralStream(text, flags);
    // With a file output the espeak-ng utterance is rendered into it; otherwise it plays live.
    UtteranceText utterance{text, (flags & SVSFIsXML) != 0, m_voice.Id(), m_dictionary};
    if (m_output)
        return listenedTo(std::make_unique<FileRendering>(m_engine, std::move(utterance), *m_output));
    return listenedTo(std::make_unique<LiveUtterance>(m_engine, std::move(utterance)));
}

std::unique_ptr<SpeechStream> SpVoice::makeNeuralStream(const QString &text, int flags)
{
    const NeuralVoices::Checked *voice = m_neural ? m_neural->find(m_voice.Id()) : nullptr;
    if (!voice)
        throw SpeechError(QStringLiteral("The voice \"%1\" is no longer installed.")
                              .arg(m_voice.GetDescription())
                              .toStdString());
    if (m_output) // RenderJob renders with a neural voice in hosts of its own
        throw SpeechError("A neural voice does not speak into a file stream.");
    return listenedTo(std::make_unique<NeuralLiveSpeech>(m_hosts->hostFor(voice->voice), text,
                                                         (flags & SVSFIsXML) != 0, 0, m_dictionary));
}

std::unique_ptr<SpeechStream> SpVoice::listenedTo(std::unique_ptr<SpeechStream> stream)
{
    const SpeechStream *s = stream.get();
    // The handlers keep the raw stream pointer, so they can tell a stale stream from m_current.
    connect(s, &SpeechStream::progress, this, [this, s](const SpeechEvent &e) { onProgress(s, e); });
    connect(s, &SpeechStream::finished, this, [this, s] { onEnded(s, {}); });
    connect(s, &SpeechStream::failed, this, [this, s](const QString &error) { onEnded(s, error); });
    return stream;
}

void SpVoice::startNext()
{
    // start() may fail at once and end the stream (no audio device): then take the next.
    while (!m_current && !m_queue.empty()) {
        m_currentNumber = m_queue.front().first;
        m_current = std::move(m_queue.front().second);
        m_queue.pop_front();
        // Each new utterance starts with a zeroed status, and its stream starts paused when
        // Pause() came first.
        m_status = SpVoiceStatus{true, 0, 0, 0, 0};
        m_current->start(m_paused);
    }
}

void SpVoice::dropCurrent()
{
    if (!m_current)
        return;
    // m_current is emptied before the end is recorded, so a following startNext() takes the next
    // queued utterance.
    retire(std::move(m_current), this);
    endUtterance(m_currentNumber, {});
}

void SpVoice::endUtterance(int number, const QString &error)
{
    // max, so m_lastEnded never moves back.
    m_lastEnded = std::max(m_lastEnded, number);
    if (!error.isEmpty()) {
        // The error is kept by utterance number, for a waiting Speak() to throw.
        m_errors.insert(number, error);
        deliverLater([this, error] { Q_EMIT audioOutputFailed(error); });
    }
    // The interest in EndStream is checked when the notice is delivered, not when the utterance
    // ended.
    deliverLater([this] {
        if (m_interests & SVEEndInputStream)
            Q_EMIT EndStream();
    });
}

void SpVoice::onProgress(const SpeechStream *stream, const SpeechEvent &event)
{
    flushNotices(); // ends of earlier utterances go first
    if (stream != m_current.get())
        return; // a receiver of those notices cut this utterance off
    switch (event.kind) {
    case SpeechEvent::Kind::Word:
        // Word and Sentence events update the status whether or not anyone asked for them; Viseme
        // and Bookmark events only emit.
        m_status.InputWordPosition = event.position;
        m_status.InputWordLength = event.length;
        if (m_interests & SVEWordBoundary)
            Q_EMIT Word(event.position, event.length);
        break;
    case SpeechEvent::Kind::Sentence:
        m_status.InputSentencePosition = event.position;
        m_status.InputSentenceLength = event.length;
        if (m_interests & SVESentenceBoundary)
            Q_EMIT Sentence(event.position, event.length);
        break;
    case SpeechEvent::Kind::Viseme:
        if (m_interests & SVEViseme)
            Q_EMIT Viseme(event.viseme);
        break;
    case SpeechEvent::Kind::Bookmark:
        if (m_interests & SVEBookmark)
            Q_EMIT Bookmark(event.bookmark, bookmarkNumber(event.bookmark));
        break;
    }
}

void SpVoice::onEnded(const SpeechStream *stream, const QString &error)
{
    // Signals from a stream that is no longer current are ignored.
    if (stream != m_current.get())
        return;
    retire(std::move(m_current), this);
    endUtterance(m_currentNumber, error);
    startNext();
}

void SpVoice::Pause()
{
    // m_paused also carries over to streams started later.
    m_paused = true;
    if (m_current)
        m_current->pause();
}

void SpVoice::Resume()
{
    m_paused = false;
    if (m_current)
        m_current->resume();
}

LiveUtterance *SpVoice::currentLive() const
{
    return qobject_cast<LiveUtterance *>(m_current.get());
}

SpVoiceStatus SpVoice::Status() const
{
    // With nothing speaking, this is the default status, not the last utterance's.
    return m_current ? m_status : SpVoiceStatus{};
}

void SpVoice::Skip(const QString &type, int numItems)
{
    if (type.compare(QLatin1String("Sentence"), Qt::CaseInsensitive) != 0)
        throw SpeechError(
            QStringLiteral("Speech can be skipped by sentence only, not by \"%1\".").arg(type).toStdString());
    const std::optional<std::pair<QString, bool>> movable = movableText();
    // Only live espeak-ng and neural streams can restart at a position. For any other stream (a
    // file rendering), a positive count ends the utterance and starts the next, and a zero or
    // negative one does nothing.
    if (!movable) {
        if (m_current && numItems > 0) {
            dropCurrent();
            startNext();
        }
        return;
    }
    const QStringView text(movable->first);
    const bool isXml = movable->second;
    // Counting starts from the sentence the voice last reported.
    int target = m_status.InputSentencePosition;
    // Every sentence holds a character: a count as large as what is left passes the end.
    if (numItems > 0 && numItems >= text.size() - target)
        return moveTo(int(text.size()));
    // With 100 characters and target 90, a count of 10 or more goes straight to the end. Smaller
    // counts step through nextSentenceStart, which gives -1 past the last sentence and so stops
    // the loop.
    for (int i = 0; i < numItems && target >= 0; ++i)
        target = nextSentenceStart(text, target, isXml);
    // Negative counts step back, stopping at the first sentence; a count of zero restarts the
    // current sentence from its start.
    for (int i = 0; i > numItems; --i) {
        const int previous = previousSentenceStart(text, target, isXml);
        if (previous < 0)
            break;
        target = previous;
    }
    // A target of -1 from the forward steps means past the end, which moveTo() turns into ending
    // the utterance.
    moveTo(target < 0 ? int(text.size()) : target);
}

std::optional<std::pair<QString, bool>> SpVoice::movableText() const
{
    if (const LiveUtterance *live = currentLive())
        return std::pair{live->text().text, live->text().isXml};
    if (const auto *neural = qobject_cast<const NeuralLiveSpeech *>(m_current.get()))
        return std::pair{neural->text(), neural->isXml()};
    return std::nullopt;
}

void SpVoice::moveTo(int characterPosition)
{
    const std::optional<std::pair<QString, bool>> movable = movableText();
    if (!movable)
        return;
    const auto &[text, isXml] = *movable;
    const auto *neural = qobject_cast<const NeuralLiveSpeech *>(m_current.get());
    // Past the end, or when a neural stream's host is gone, the utterance simply ends and the next
    // one starts.
    if (characterPosition >= text.size() || (neural && !neural->host())) {
        dropCurrent();
        startNext();
        return;
    }
    // A negative position starts at 0.
    const int start = std::max(characterPosition, 0);
    // The old stream goes (its sound with it) and a new one speaks on from the place, as the
    // same utterance: no EndStream between them.
    std::unique_ptr<SpeechStream> moved;
    if (neural)
        moved = std::make_unique<NeuralLiveSpeech>(*neural->host(), text, isXml, start, neural->dictionary());
    else
        moved = std::make_unique<LiveUtterance>(m_engine, currentLive()->text(), start);
    // A neural host serves one utterance after another: the old one leaves it first. An
    // espeak-ng stream leaves only once the new one has asked for its sound server stream: a
    // sink left without streams in between falls back to its idle latency (two seconds of a
    // null sink's) and plays the new sound only after that.
    std::unique_ptr<SpeechStream> old = std::move(m_current);
    if (neural)
        retire(std::move(old), this);
    m_current = listenedTo(std::move(moved));
    const int sentence = sentenceLength(text, start, isXml);
    // The word and the sentence both point at the new start. The word length is 0 and the sentence
    // length comes from sentenceLength.
    m_status = SpVoiceStatus{true, start, 0, start, sentence};
    m_current->start(m_paused);
    // For a neural voice old is already empty here, so this retire returns at once.
    retire(std::move(old), this);
}

void SpVoice::endBefore(int characterPosition)
{
    // Only live espeak-ng and neural streams take an end position; any other stream is left as it
    // is.
    if (LiveUtterance *live = currentLive())
        live->endBefore(characterPosition);
    else if (auto *neural = qobject_cast<NeuralLiveSpeech *>(m_current.get()))
        neural->endBefore(characterPosition);
}

void SpVoice::waitFor(int number)
{
    QEventLoop loop;
    // User input is held back while waiting, and WaitForMoreEvents blocks rather than spinning
    // when nothing is pending.
    while (m_lastEnded < number)
        loop.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    // take() removes the error from the map as it reads it.
    const QString error = m_errors.take(number);
    if (!error.isEmpty())
        throw SpeechError(error.toStdString());
}

void SpVoice::deliverLater(std::function<void()> notice)
{
    m_notices.push_back(std::move(notice));
    // At most one queued flush is posted; notices added before it runs go out with it.
    if (m_flushPosted)
        return;
    m_flushPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared first, so a notice queued after this point posts a flush of its
            // own.
            m_flushPosted = false;
            flushNotices();
        },
        Qt::QueuedConnection);
}

void SpVoice::flushNotices()
{
    while (!m_notices.empty()) {
        // Each notice is removed before it runs, so a receiver that reaches flushNotices() again
        // through onProgress does not run it twice.
        const std::function<void()> notice = std::move(m_notices.front());
        m_notices.pop_front();
        notice();
    }
}
