#pragma once

#include "platform/speech/VoiceToken.h"
#include "shell/MemoEditor.h"
#include "speech/SpokenText.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class ClassicFrame;
class FrameHost;
class PronunciationMatcher;
class QPlainTextEdit;
class SpeechView;
class SpVoice;

// What the Classic tabs do with the program's one voice (the host's SpVoice1): speaking
// a tab's text or selection, or from the sentence at its caret on, pause and resume, stop,
// and what the voice reports while it speaks, always shown in the tab that is current when
// it arrives (the spoken word selected, the sentence's styles cleared, the microphone's
// mouth, the editor at rest at the end). One for the program, on the UI thread; errors are
// thrown for the caller's guarded() to report.
class ClassicSpeech : public QObject
{
    Q_OBJECT
public:
    explicit ClassicSpeech(FrameHost &host, QObject *parent = nullptr);

    // Wires a new Classic tab's Speak, Pause and Stop buttons to this.
    void attach(ClassicFrame *frame);

    // The Speak button: the current tab's selection when it holds more than blanks, else
    // its whole text. The pause button reads "Pause" again.
    void speak(); // BitBtn2Click
    // File > "Speak": the whole text, whatever is selected.
    void speakAll(); // SpeakAll2Click
    // From the start of the sentence at the current tab's caret (its selection's start) to
    // the end of its text; stopped there, the caret stays where speech stopped.
    void speakFromCursor();
    // The same from a position of the current tab's editor.
    void speakFrom(int editorPosition);
    // The pause button: its caption is the only record of a pause made here.
    void pauseOrResume(); // Button2Click
    // The Stop button: cuts off the utterance; the pause caption stays.
    void stop(); // Button3Click
    // Insert > "Silence": one second of silence at the caret.
    void insertSilence(); // Silence1Click

    // Konus (speak): a text in line form, spoken aloud with the current tab's voice and
    // settings; an empty text only warns.
    void Konus(const QString &text);
    // The text in the voice's markup with the current tab's settings; sets
    // MarkupPrefixLength.
    QString SpeakXML(const QString &text);
    // The current tab's chosen voice, by its position in a fresh enumeration. Throws
    // SpeechError when nothing is chosen.
    SpObjectToken selectedVoiceToken() const;

    // The pronunciation dictionary a tab's text is read with, by its editor (the window knows
    // which document each holds). None until it is set: the text as it stands.
    using PronunciationLookup =
        std::function<std::shared_ptr<const PronunciationMatcher>(const QPlainTextEdit *)>;
    void setPronunciation(PronunciationLookup lookup) { m_pronunciation = std::move(lookup); }
    std::shared_ptr<const PronunciationMatcher> pronunciationFor(const QPlainTextEdit *editor) const;

    // Where the spoken text starts in the editor, and how many markup characters precede it.
    int speakStartOffset() const { return SpeakStartOffset; }
    int markupPrefixLength() const { return MarkupPrefixLength; }

    // The last speech started here: the editor its text came from (null once its tab has
    // gone), the markup the voice was given, and the way between their positions.
    MemoEditor *spokenEditor() const { return m_spokenEditor; }
    // Whether it runs to the end of the editor's text (a selection need not).
    bool spokenToTheEnd() const { return m_toTheEnd; }
    const QString &spokenMarkup() const { return m_markup; }
    int editorPosition(int markupPosition) const;
    int markupPosition(int editorPosition) const;
    // Shows where the voice stands now (after a move, even while paused) as its Sentence
    // event would, the editor following it again.
    void showVoicePlace();
    SpeechView &view() const { return *m_view; }

Q_SIGNALS:
    // A new speech is about to cut off whatever the voice says.
    void speechStarting();

private:
    ClassicFrame *currentClassicFrame() const;
    MemoEditor *currentMemo() const;
    void speakWholeText(ClassicFrame *frame);
    void resetPauseCaption(ClassicFrame *frame);

    void showWord(int characterPosition, int length);     // SpVoice1Word
    void showSentence(int characterPosition, int length); // SpVoice1Sentence
    void moveMouth(int visemeId);                         // SpVoice1Viseme
    void comeToRest();                                    // SpVoice1EndStream
    void reportAudioFailure(const QString &message);      // SpVoice1AudioOutputFailed

    FrameHost &m_host;
    SpVoice &SpVoice1;
    SpeechView *m_view;
    int SpeakStartOffset = 0;
    int MarkupPrefixLength = 0;
    // The last sentence reported, as reported (positions within the markup).
    int OldSentencePos = 0;
    int OldSentenceLen = 0;
    // From the text being spoken back to the editor it came from.
    SpokenTextMap m_spokenMap;
    QPointer<MemoEditor> m_spokenEditor;
    bool m_toTheEnd = false;
    QString m_markup;
    // Speech from the caret comes to rest where it stopped, not at the end of the text.
    bool m_restWhereStopped = false;
    // The sentence heard last in this speech (a position within the markup); -1 before one.
    int m_sentenceHeard = -1;
    PronunciationLookup m_pronunciation;
};
