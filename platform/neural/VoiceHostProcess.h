#pragma once

#include "platform/neural/EngineLog.h"
#include "platform/neural/NeuralVoice.h"
#include "platform/neural/VoiceHostWire.h"
#include "platform/speech/AudioWire.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <vector>

class ProcessOutputPipe;
class QProcess;
class QTimer;

// One neural voice loaded in a host process of its own (the program in its voice-host
// mode), so a model that makes the library end its process ends only the host. Whatever
// the host does, this side stays bounded: loading and each sentence have a time limit for
// the host's silence, and a sentence's audio a size limit. The host dies with this process.
//
// Thread of its event loop (the UI thread in the window). After start(): ready() once the
// voice is loaded; then for each sentence given to speak(), in order, audio() zero or more
// times and sentenceDone(), both with the ticket speak() gave it, so whoever asked can tell
// its sentences from those asked for by others before. failed() at most once, with a
// message that names the voice, after which nothing more comes and the host is gone.
// stop() ends the host silently.
class VoiceHostProcess : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString program;                                       // empty: this program
        QStringList arguments{QStringLiteral("--voice-host")}; // what selects the mode
        int threads = 1;
        int loadLimitMs = 120000; // real voices take seconds to load
        int stallLimitMs = 30000; // the longest silence while a sentence is being made
        qint64 mostSecondsPerSentence = 600;
    };

    VoiceHostProcess(NeuralVoice voice, Options options, QObject *parent = nullptr);
    ~VoiceHostProcess() override;

    const NeuralVoice &voice() const { return m_voice; }
    bool isReady() const { return m_sampleRate > 0; }
    int sampleRate() const { return m_sampleRate; }
    // It failed for taking too long (to load, or between two answers): on a busy machine that
    // says little about the voice, and another time it may pass.
    bool timedOut() const { return m_timedOut; }
    // The host's process id while it runs, else 0.
    qint64 processId() const;

    void start();
    // Queues a sentence and returns its ticket (1, 2, ...); throws SpeechError for a text
    // longer than one order carries. After failed() or stop(), nothing comes of it.
    int speak(const VoiceHostWire::Sentence &sentence);
    // Sentences given and not yet made.
    int pending() const { return int(m_tickets.size()); }
    void stop();

Q_SIGNALS:
    void ready(int sampleRate);
    void audio(int ticket, const std::vector<int16_t> &samples);
    void sentenceDone(int ticket);
    // engineUnusable: the engine itself cannot work here, whatever the voice (it is missing,
    // of another version, or its host program cannot be started).
    void failed(const QString &message, bool engineUnusable);

private:
    // drain: all the host wrote (it has ended), else a few messages.
    void onOutput(bool drain);
    void onEnded();
    void take(AudioWire::Message &message);
    void checkProgress();
    void fail(const QString &why, bool engineUnusable = false);
    QString endedWhy() const;

    NeuralVoice m_voice;
    Options m_options;
    QProcess *m_process = nullptr;
    ProcessOutputPipe *m_output = nullptr;
    QTimer *m_watch = nullptr;
    AudioWire::OutputReader m_reader;
    EngineLog m_engineLog;
    QString m_reported; // the failure the host reported, once it has
    bool m_reportedEngine = false;
    QElapsedTimer m_silence; // since the host last said something, or was given work
    int m_sampleRate = 0;
    std::deque<int> m_tickets; // of the sentences given and not yet done
    int m_lastTicket = 0;
    qint64 m_sentenceSamples = 0; // of the sentence being made
    bool m_over = false;
    bool m_timedOut = false;
};
