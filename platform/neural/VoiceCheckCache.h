#pragma once

#include "platform/neural/NeuralVoice.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// What the last check of each neural voice found (NeuralVoiceCheck), kept in a file so a
// start does not load every voice in a host again. A result holds only while the files the
// engine reads (their names, sizes and dates) and the engine's version are the same as
// when it was checked; a voice that was changed, replaced or moved is checked again. A
// voice that failed is kept with its message: it fails alike until its files change.
//
// Any thread, one at a time.
class VoiceCheckCache
{
public:
    struct Result
    {
        int sampleRate = 0; // > 0: the voice spoke
        QString problem;    // else why it did not
    };

    // The cache of this user: ~/.cache/ORVELTA/Talvaro/voice-checks.json (XDG).
    static QString defaultFile();

    // Reads `file`; one that is missing, unreadable or of another engine version holds nothing.
    VoiceCheckCache(QString file, QString engineVersion);

    // The result kept for the voice, if its files are still those it was checked with.
    std::optional<Result> find(const NeuralVoice &voice) const;
    void put(const NeuralVoice &voice, const Result &result);
    // Forgets the voices whose folders are not among `folders` (removed voices).
    void keepOnly(const QStringList &folders);
    // Writes the file whole, or leaves the old one; false when it could not.
    bool save() const;

    // The files the engine reads for the voice, each with its size and date: the same
    // value only while none of them has changed. Empty when one cannot be read.
    static QString signature(const NeuralVoice &voice);

private:
    QString m_file;
    QString m_version;
    QJsonObject m_voices; // by folder: {"files": signature, "rate": n, "problem": text}
};
