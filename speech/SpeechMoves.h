#pragma once

#include <QObject>

class ClassicFrame;
class ClassicSpeech;
class FrameHost;
class SpVoice;

// Moving speech about while it goes on: by sentence (the voice's Skip) and by paragraph,
// backwards and forwards, and a double click on a word, which goes on from that word's
// sentence. Speech moves at once, the editor shows the new place, and a paused voice stays
// paused there. Nothing happens while the voice is silent. UI thread.
class SpeechMoves : public QObject
{
    Q_OBJECT
public:
    SpeechMoves(FrameHost &host, ClassicSpeech &speech, QObject *parent = nullptr);

    // A double click on a word of this tab's editor while the voice speaks speaks on from
    // its sentence.
    void attach(ClassicFrame *frame);

    void previousSentence() { bySentences(-1); }
    void nextSentence() { bySentences(1); }
    void previousParagraph() { byParagraph(-1); }
    void nextParagraph() { byParagraph(1); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bySentences(int count);
    void byParagraph(int direction);

    FrameHost &m_host;
    ClassicSpeech &m_speech;
    SpVoice &m_voice;
};
