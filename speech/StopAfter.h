#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

class ClassicSpeech;
class SpVoice;

// Where the Classic tab's speech stops when it should not run to the end of the text: at the
// end of the sentence or of the paragraph being heard, or, after a while (a sleep timer), at
// the end of the sentence heard then. Speech always ends after a sentence's last sound, never
// inside a word. The choice holds for the speech under way, or the next one to start, until
// that speech ends; then speech runs to the end of the text again. UI thread.
class StopAfter : public QObject
{
    Q_OBJECT
public:
    enum class Point { EndOfText, Sentence, Paragraph };

    StopAfter(ClassicSpeech &speech, SpVoice &voice, QObject *parent = nullptr);

    void setPoint(Point point);
    Point point() const { return m_point; }
    // At the end of the sentence being heard once this much time has passed.
    void stopAfter(std::chrono::milliseconds delay);
    bool timerRunning() const { return m_timer.isActive(); }

Q_SIGNALS:
    // The choice went back to the end of the text: its speech ended, or the time ran out while
    // nothing was spoken.
    void reset();

private:
    void apply(int sentencePosition, int sentenceLength);
    void speechEnded();
    void timeUp();
    void backToEndOfText();

    ClassicSpeech &m_speech;
    SpVoice &m_voice;
    Point m_point = Point::EndOfText;
    bool m_applied = false; // a speech is ending at the chosen point
    int m_cutOff = 0;       // EndStreams still to come of speech that a new speech cut off
    QTimer m_timer;
};
