/*
 * Connects to a voice's signals and appends one Entry per signal, in the order they arrive. count,
 * of and texts filter that list by kind, and texts maps Word or Sentence ranges back onto the
 * spoken string.
 */
#include "support/voice_EventLog.h"

#include "platform/speech/SpVoice.h"

VoiceEventLog::VoiceEventLog(SpVoice &voice, QObject *parent) : QObject(parent)
{
    connect(&voice, &SpVoice::Word, this, [this](int p, int n) { entries.append({Entry::Word, p, n, {}}); });
    connect(&voice, &SpVoice::Sentence, this, [this](int p, int n) {
        entries.append({Entry::Sentence, p, n, {}});
    });
    // A viseme keeps its number in a and leaves b at zero; a bookmark below puts its id in a and
    // its name in message.
    connect(&voice, &SpVoice::Viseme, this, [this](int v) { entries.append({Entry::Viseme, v, 0, {}}); });
    connect(&voice, &SpVoice::Bookmark, this, [this](const QString &name, int id) {
        entries.append({Entry::Bookmark, id, 0, name});
    });
    connect(&voice, &SpVoice::EndStream, this, [this] { entries.append({Entry::End, 0, 0, {}}); });
    connect(&voice, &SpVoice::audioOutputFailed, this, [this](const QString &m) {
        entries.append({Entry::Error, 0, 0, m});
    });
}

int VoiceEventLog::count(Entry::Kind kind) const
{
    // Builds the filtered copy only to measure its size.
    return int(of(kind).size());
}

QList<VoiceEventLog::Entry> VoiceEventLog::of(Entry::Kind kind) const
{
    QList<Entry> result;
    for (const Entry &e : entries) {
        if (e.kind == kind)
            result.append(e);
    }
    return result;
}

QStringList VoiceEventLog::texts(const QString &spoken, Entry::Kind kind) const
{
    QStringList result;
    for (const Entry &e : of(kind))
        result.append(spoken.mid(e.a, e.b));
    return result;
}
