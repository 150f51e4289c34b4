#include "speech/ClassicSpeech.h"

#include "core/TextCatalogue.h"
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

#include <QComboBox>
#include <QPushButton>
#include <QTextCursor>

namespace {

// Selects [start, start + length) of the editor, clamped to its text, and scrolls it into view.
void selectRange(MemoEditor *memo, int start, int length)
{
    const int last = memo->document()->characterCount() - 1;
    start = qBound(0, start, last);
    QTextCursor cursor(memo->document());
    cursor.setPosition(start);
    cursor.setPosition(qBound(start, start + length, last), QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
}

// Skipping this many sentences ends whatever the voice is saying.
constexpr int AllSentences = 2147483647;

} // namespace

ClassicSpeech::ClassicSpeech(FrameHost &host, QObject *parent)
    : QObject(parent), m_host(host), SpVoice1(host.sharedVoice())
{
    connectGuarded(&SpVoice1, &SpVoice::Word, this, [this](int c, int n) { showWord(c, n); });
    connectGuarded(&SpVoice1, &SpVoice::Sentence, this, [this](int c, int n) { showSentence(c, n); });
    connectGuarded(&SpVoice1, &SpVoice::Viseme, this, [this](int v) { moveMouth(v); });
    connectGuarded(&SpVoice1, &SpVoice::EndStream, this, [this] { comeToRest(); });
    connectGuarded(&SpVoice1, &SpVoice::audioOutputFailed, this,
                   [this](const QString &message) { reportAudioFailure(message); });
}

void ClassicSpeech::attach(ClassicFrame *frame)
{
    connectGuarded(frame->speakButton(), &QPushButton::clicked, this, [this] { speak(); });
    connectGuarded(frame->pauseButton(), &QPushButton::clicked, this, [this] { pauseOrResume(); });
    connectGuarded(frame->stopButton(), &QPushButton::clicked, this, [this] { stop(); });
    for (QPushButton *b : {frame->speakButton(), frame->pauseButton(), frame->stopButton()})
        b->setEnabled(true);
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
    const int index = frame ? frame->voiceList()->currentIndex() : -1;
    return SpVoice1.GetVoices(QString(), QString()).Item(index);
}

// --- Speaking ---

QString ClassicSpeech::SpeakXML(const QString &text)
{
    const ClassicFrame *frame = currentClassicFrame();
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
    SpVoice1.Resume();
    SpVoice1.Skip(QStringLiteral("Sentence"), AllSentences);
    SpVoice1.setVoice(selectedVoiceToken());
    const QString markup = SpeakXML(SpeechMarkup::joinLines(text));
    SpVoice1.Speak(markup, SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsXML);
}

void ClassicSpeech::resetPauseCaption(ClassicFrame *frame)
{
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
    if (SpeechMarkup::hasSpeakableText(selected)) {
        SpeakStartOffset = cursor.selectionStart();
        m_spokenMap = SpokenTextMap(SpeakStartOffset);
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
    Konus(spoken.lineForm);
}

void ClassicSpeech::pauseOrResume()
{
    ClassicFrame *frame = currentClassicFrame();
    if (!frame)
        return;
    QPushButton *button = frame->pauseButton();
    const TextCatalogue &c = m_host.catalogue();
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
    SpVoice1.Skip(QStringLiteral("Sentence"), AllSentences);
}

void ClassicSpeech::insertSilence()
{
    if (MemoEditor *memo = currentMemo())
        memo->insertPlainText(QStringLiteral("<SILENCE MSEC=\"1000\"/>"));
}

// --- What the voice reports while it speaks: always shown in the current tab ---

int ClassicSpeech::editorPosition(int markupPosition) const
{
    return m_spokenMap.editorPosition(markupPosition - MarkupPrefixLength);
}

void ClassicSpeech::showWord(int characterPosition, int length)
{
    MemoEditor *memo = currentMemo();
    if (!memo)
        return;
    const int start = editorPosition(characterPosition);
    selectRange(memo, start, editorPosition(characterPosition + length) - start);
}

void ClassicSpeech::showSentence(int characterPosition, int length)
{
    MemoEditor *memo = currentMemo();
    if (!memo)
        return;
    QTextDocument &document = *memo->document();
    const int oldStart = editorPosition(OldSentencePos);
    FontStyles::clear(document, oldStart, editorPosition(OldSentencePos + OldSentenceLen));
    if (length <= 0) {
        selectRange(memo, oldStart, 0);
        return;
    }
    const int start = editorPosition(characterPosition);
    FontStyles::clear(document, start, editorPosition(characterPosition + length));
    // The caret waits at the sentence's start until its first word is selected.
    selectRange(memo, start, 0);
    OldSentencePos = characterPosition;
    OldSentenceLen = length;
}

void ClassicSpeech::moveMouth(int visemeId)
{
    ClassicFrame *frame = currentClassicFrame();
    if (!frame)
        return;
    const int picture = MicAnimation::pictureForViseme(visemeId);
    frame->micBox()->drawPicture(picture);
    if (MicAnimation::blinksWith(picture))
        frame->micBox()->drawPicture(MicAnimation::EyesClosedPicture);
}

void ClassicSpeech::comeToRest()
{
    MemoEditor *memo = currentMemo();
    if (!memo)
        return;
    QTextDocument &document = *memo->document();
    FontStyles::clear(document, 0, document.characterCount() - 1);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    memo->setTextCursor(cursor);
    memo->setFocus();
}

void ClassicSpeech::reportAudioFailure(const QString &message)
{
    // The voice fell silent mid-word: the microphone closes its mouth.
    if (ClassicFrame *frame = currentClassicFrame())
        frame->micBox()->drawPicture(MicAnimation::RestingPicture);
    // The sound layer words its failures in English, marked for the catalogue where it does.
    m_host.dialogs().showMessage(m_host.dialogParent(), m_host.catalogue().translate("Error"),
                                 m_host.catalogue().translate(message), DialogService::Icon::Error);
}
