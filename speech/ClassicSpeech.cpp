/*
 * Reads a Classic tab aloud through the voice SpVoice1 and shows the voice's progress in the
 * editor. speak, speakAll and speakFrom choose the text and set the map from spoken positions to
 * editor positions. Konus then stops any speech, sets the voice and dictionary, and speaks the XML
 * markup asynchronously. The voice's Word, Sentence, Viseme and EndStream events come back to
 * showWord, showSentence, moveMouth and comeToRest. These turn markup positions into editor
 * positions through m_spokenMap and MarkupPrefixLength, then highlight the text or animate the
 * microphone in the current tab.
 */
#include "speech/ClassicSpeech.h"

#include "core/TextCatalogue.h"
#include "platform/speech/SentenceExtent.h"
#include "platform/speech/SpVoice.h"
#include "render/SpeechMarkup.h"
#include "shell/DialogService.h"
#include "shell/FrameHost.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicFrame.h"
#include "speech/FontStyles.h"
#include "speech/MicAnimation.h"
#include "speech/MicPaintBox.h"
#include "speech/SpeechView.h"
#include "speech/TextUnits.h"

#include <QComboBox>
#include <QPushButton>
#include <QTextCursor>

namespace {

// Skipping this many sentences ends whatever the voice is saying.
constexpr int AllSentences = 2147483647;

} // namespace

ClassicSpeech::ClassicSpeech(FrameHost &host, QObject *parent)
    : QObject(parent), m_host(host), SpVoice1(host.sharedVoice()), m_view(new SpeechView(this))
{
    // Event positions and lengths are markup offsets; each handler converts them with
    // editorPosition.
    connectGuarded(&SpVoice1, &SpVoice::Word, this, [this](int c, int n) { showWord(c, n); });
    connectGuarded(&SpVoice1, &SpVoice::Sentence, this, [this](int c, int n) { showSentence(c, n); });
    connectGuarded(&SpVoice1, &SpVoice::Viseme, this, [this](int v) { moveMouth(v); });
    connectGuarded(&SpVoice1, &SpVoice::EndStream, this, [this] { comeToRest(); });
    connectGuarded(&SpVoice1, &SpVoice::audioOutputFailed, this,
                   [this](const QString &message) { reportAudioFailure(message); });
}

// Enables the three speech buttons and lets the view follow this tab's editor.
void ClassicSpeech::attach(ClassicFrame *frame)
{
    connectGuarded(frame->speakButton(), &QPushButton::clicked, this, [this] { speak(); });
    connectGuarded(frame->pauseButton(), &QPushButton::clicked, this, [this] { pauseOrResume(); });
    connectGuarded(frame->stopButton(), &QPushButton::clicked, this, [this] { stop(); });
    for (QPushButton *b : {frame->speakButton(), frame->pauseButton(), frame->stopButton()})
        b->setEnabled(true);
    m_view->attach(frame->memo());
}

ClassicFrame *ClassicSpeech::currentClassicFrame() const
{
    return qobject_cast<ClassicFrame *>(m_host.currentFrame());
}

MemoEditor *ClassicSpeech::currentMemo() const
{
    const FrameBase *frame = m_host.currentFrame();
    return frame ? frame->memo() : nullptr;
}

SpObjectToken ClassicSpeech::selectedVoiceToken() const
{
    const ClassicFrame *frame = currentClassicFrame();
    // With no Classic tab, -1 is passed. Otherwise the combo's index is used directly in
    // GetVoices' list, so both must list the voices in the same order.
    const int index = frame ? frame->voiceList()->currentIndex() : -1;
    return SpVoice1.GetVoices(QString(), QString()).Item(index);
}

std::shared_ptr<const PronunciationMatcher>
ClassicSpeech::pronunciationFor(const QPlainTextEdit *editor) const
{
    // Gives nullptr when no pronunciation provider is set or when there is no editor.
    return m_pronunciation && editor ? m_pronunciation(editor) : nullptr;
}

// --- Speaking ---

QString ClassicSpeech::SpeakXML(const QString &text)
{
    const ClassicFrame *frame = currentClassicFrame();
    // With no Classic tab, default settings are used. The prefix length is stored because every
    // later position conversion subtracts it.
    const MarkedUpText markup =
        SpeechMarkup::speakXml(text, frame ? frame->speechSettings() : SpeechSettings{});
    MarkupPrefixLength = markup.prefixLength;
    return markup.markup;
}

void ClassicSpeech::Konus(const QString &text)
{
    const TextCatalogue &c = m_host.catalogue();
    if (text.isEmpty()) {
        m_host.dialogs().showMessage(m_host.dialogParent(), c.translate("Warning"),
                                     c.translate("Nothing to read!"), DialogService::Icon::Warning);
        return;
    }
    // Resume comes before Skip, so that a paused voice also drops what it was saying before the
    // new voice and text are set.
    Q_EMIT speechStarting();
    SpVoice1.Resume();
    SpVoice1.Skip(QStringLiteral("Sentence"), AllSentences);
    SpVoice1.setVoice(selectedVoiceToken());
    SpVoice1.setDictionary(pronunciationFor(currentMemo()));
    m_markup = SpeakXML(SpeechMarkup::joinLines(text));
    // -1 means no sentence has been heard yet, which comeToRest treats as not stopped early.
    m_sentenceHeard = -1;
    m_view->follow();
    SpVoice1.Speak(m_markup, SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsXML);
}

void ClassicSpeech::resetPauseCaption(ClassicFrame *frame)
{
    // pauseOrResume compares the caption text, so it must read "Pause" whenever new speech starts.
    frame->pauseButton()->setText(m_host.catalogue().translate("Pause"));
}

void ClassicSpeech::speak()
{
    ClassicFrame *frame = currentClassicFrame();
    if (!frame)
        return;
    resetPauseCaption(frame);
    const QTextCursor cursor = frame->memo()->textCursor();
    const QString selected = SpeechMarkup::selectionAsText(cursor.selectedText());
    // A selection with nothing speakable falls through to reading the whole text.
    if (SpeechMarkup::hasSpeakableText(selected)) {
        // The map counts from the selection's start, so spoken offsets map back to editor
        // positions in the whole document.
        SpeakStartOffset = cursor.selectionStart();
        m_spokenMap = SpokenTextMap(SpeakStartOffset);
        m_spokenEditor = frame->memo();
        m_toTheEnd = false;
        m_restWhereStopped = false;
        Konus(selected);
        return;
    }
    speakWholeText(frame);
}

void ClassicSpeech::speakAll()
{
    ClassicFrame *frame = currentClassicFrame();
    if (!frame)
        return;
    resetPauseCaption(frame);
    speakWholeText(frame);
}

void ClassicSpeech::speakWholeText(ClassicFrame *frame)
{
    SpeakStartOffset = 0;
    const MemoEditor *memo = frame->memo();
    SpokenText spoken =
        wholeTextInLineForm(*memo->document(), memo->lineWrapMode() != QPlainTextEdit::NoWrap);
    m_spokenMap = std::move(spoken.map);
    m_spokenEditor = frame->memo();
    m_toTheEnd = true;
    m_restWhereStopped = false;
    Konus(spoken.lineForm);
}

void ClassicSpeech::speakFromCursor()
{
    if (const ClassicFrame *frame = currentClassicFrame())
        speakFrom(frame->memo()->textCursor().selectionStart());
}

void ClassicSpeech::speakFrom(int editorPosition)
{
    ClassicFrame *frame = currentClassicFrame();
    if (!frame)
        return;
    resetPauseCaption(frame);
    MemoEditor *memo = frame->memo();
    const int start = TextUnits::sentenceStartAt(*memo->document(), editorPosition);
    // A negative start means no sentence was found. The empty string makes Konus show "Nothing to
    // read!".
    if (start < 0) {
        Konus(QString()); // nothing to read
        return;
    }
    // Spoken as a selection from there to the end: positions stay editor positions.
    QTextCursor rest(memo->document());
    rest.setPosition(start);
    rest.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    SpeakStartOffset = start;
    m_spokenMap = SpokenTextMap(start);
    m_spokenEditor = memo;
    m_toTheEnd = true;
    // Set only here, so only speech from the caret leaves the caret where it stopped.
    m_restWhereStopped = true;
    Konus(SpeechMarkup::selectionAsText(rest.selectedText()));
}

void ClassicSpeech::pauseOrResume()
{
    ClassicFrame *frame = currentClassicFrame();
    if (!frame)
        return;
    QPushButton *button = frame->pauseButton();
    const TextCatalogue &c = m_host.catalogue();
    // The caption is the state. "Pause" pauses the voice and shows "Resume"; any other text
    // resumes it and shows "Pause".
    if (button->text() == c.translate("Pause")) {
        button->setText(c.translate("Resume"));
        SpVoice1.Pause();
    } else {
        button->setText(c.translate("Pause"));
        SpVoice1.Resume();
    }
}

void ClassicSpeech::stop()
{
    SpVoice1.Resume();
    // The same Resume-then-Skip pair as in Konus, with no new text after it.
    SpVoice1.Skip(QStringLiteral("Sentence"), AllSentences);
}

void ClassicSpeech::insertSilence()
{
    // Inserts the tag as plain text at the caret; MSEC="1000" asks for 1000 milliseconds.
    if (MemoEditor *memo = currentMemo())
        memo->insertPlainText(QStringLiteral("<SILENCE MSEC=\"1000\"/>"));
}

// --- What the voice reports while it speaks: always shown in the current tab ---

int ClassicSpeech::editorPosition(int markupPosition) const
{
    // With a prefix length of 50, markup position 62 is spoken position 12, which the map turns
    // into an editor position.
    return m_spokenMap.editorPosition(markupPosition - MarkupPrefixLength);
}

int ClassicSpeech::markupPosition(int editorPosition) const
{
    return m_spokenMap.spokenPosition(editorPosition) + MarkupPrefixLength;
}

void ClassicSpeech::showVoicePlace()
{
    const SpVoiceStatus status = SpVoice1.Status();
    // Does nothing unless the voice reports that it is speaking.
    if (!status.speaking)
        return;
    m_view->follow();
    showSentence(status.InputSentencePosition, status.InputSentenceLength);
}

void ClassicSpeech::showWord(int characterPosition, int length)
{
    MemoEditor *memo = currentMemo();
    if (!memo)
        return;
    const int start = editorPosition(characterPosition);
    // Both ends are converted, so the length is the editor distance and not the markup distance.
    m_view->select(memo, start, editorPosition(characterPosition + length) - start);
}

void ClassicSpeech::showSentence(int characterPosition, int length)
{
    MemoEditor *memo = currentMemo();
    if (!memo)
        return;
    QTextDocument &document = *memo->document();
    // The previous sentence's styles are cleared first, using the offsets stored at the end of the
    // last call.
    const int oldStart = editorPosition(OldSentencePos);
    FontStyles::clear(document, oldStart, editorPosition(OldSentencePos + OldSentenceLen));
    // A length of zero or less puts the caret at the old sentence's start and records nothing.
    if (length <= 0) {
        m_view->select(memo, oldStart, 0);
        return;
    }
    const int start = editorPosition(characterPosition);
    const int end = editorPosition(characterPosition + length);
    FontStyles::clear(document, start, end);
    // The caret waits at the sentence's start until its first word is selected.
    m_view->showSentence(memo, start, end - start);
    // Stored as markup offsets, and converted again the next time they are used.
    OldSentencePos = characterPosition;
    OldSentenceLen = length;
    m_sentenceHeard = characterPosition;
}

void ClassicSpeech::moveMouth(int visemeId)
{
    ClassicFrame *frame = currentClassicFrame();
    if (!frame)
        return;
    const int picture = MicAnimation::pictureForViseme(visemeId);
    frame->micBox()->drawPicture(picture);
    // A blinking picture is drawn at once and then replaced with closed eyes.
    if (MicAnimation::blinksWith(picture))
        frame->micBox()->drawPicture(MicAnimation::EyesClosedPicture);
}

void ClassicSpeech::comeToRest()
{
    MemoEditor *memo = currentMemo();
    if (!memo)
        return;
    QTextDocument &document = *memo->document();
    // characterCount() includes the final paragraph separator, so the styled range stops one
    // character short of it.
    FontStyles::clear(document, 0, document.characterCount() - 1);
    // Speech from the caret that was stopped before the end leaves the caret at the sentence
    // it stopped in, so that speaking from the caret again goes on there.
    const bool stoppedEarly = m_restWhereStopped && memo == m_spokenEditor && m_sentenceHeard >= 0 &&
                              nextSentenceStart(m_markup, m_sentenceHeard, true) >= 0;
    if (stoppedEarly) {
        m_view->select(memo, editorPosition(m_sentenceHeard), 0);
    } else {
        QTextCursor cursor(&document);
        cursor.movePosition(QTextCursor::End);
        memo->setTextCursor(cursor);
    }
    // Focus returns to the editor in both cases.
    memo->setFocus();
}

// Leaves the microphone at rest, then shows the failure message after passing it through the
// catalogue.
void ClassicSpeech::reportAudioFailure(const QString &message)
{
    // The voice fell silent mid-word: the microphone closes its mouth.
    if (ClassicFrame *frame = currentClassicFrame())
        frame->micBox()->drawPicture(MicAnimation::RestingPicture);
    // The sound layer words its failures in English, marked for the catalogue where it does.
    m_host.dialogs().showMessage(m_host.dialogParent(), m_host.catalogue().translate("Error"),
                                 m_host.catalogue().translate(message), DialogService::Icon::Error);
}
