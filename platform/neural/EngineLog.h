#pragma once

#include <QByteArray>
#include <QString>

// The end of what a voice host's engine printed (its standard error), so a failure can
// quote the engine's own reason ("'n_speakers' does not exist in the metadata"). Holds a
// few kilobytes at most, however much is printed. Any thread, one at a time.
class EngineLog
{
public:
    static constexpr qsizetype MostBytes = 4096;

    void add(const QByteArray &bytes);
    // The last two lines that say something, each without the source location the library
    // puts before it, cut to a few hundred characters; empty when nothing was printed.
    QString lastWords() const;

private:
    QByteArray m_tail;
};
