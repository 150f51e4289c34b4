#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class SpVoice;

// Records everything a SpVoice reports, in the order it arrives (UI thread).
class VoiceEventLog : public QObject
{
    Q_OBJECT
public:
    struct Entry
    {
        enum Kind { Word, Sentence, Viseme, End, Error, Bookmark } kind;
        int a = 0;       // position, viseme number, bookmark number
        int b = 0;       // length
        QString message; // an error; a bookmark's name
    };

    explicit VoiceEventLog(SpVoice &voice, QObject *parent = nullptr);

    QList<Entry> entries;

    int count(Entry::Kind kind) const;
    QList<Entry> of(Entry::Kind kind) const;
    // The text at each reported Word (or Sentence) range of `spoken`.
    QStringList texts(const QString &spoken, Entry::Kind kind = Entry::Word) const;
    void clear() { entries.clear(); }
};
