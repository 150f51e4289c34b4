// Classic speech on the main window: the voice lists, speaking with the one shared voice,
// and what the voice's events show in the current tab (the spoken word, the microphone).
#include "app/core/MakerAddresses.h"
#include "app/core/SettingsStore.h"
#include "app/core/TextCatalogue.h"
#include "app/shell/DialogService.h"
#include "app/shell/GeneralErrorHandler.h"
#include "app/shell/MemoEditor.h"
#include "app/ui/TAppForm.h"
#include "app/ui/Workspace.h"
#include "platform/SystemShell.h"
#include "platform/speech/SpVoice.h"
#include "speech/ClassicFrame.h"
#include "speech/FontStyles.h"
#include "speech/MicPaintBox.h"
#include "speech/SpeechMarkup.h"
#include "speech/TFormURL.h"
#include "speech/VisemeImageMap.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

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

} // namespace

void TAppForm::setUpSpeech()
{
    SpVoice1 = new SpVoice(m_ctx.engine, this);
    SpVoice1->setObjectName(QStringLiteral("SpVoice1"));
    connectGuarded(SpVoice1, &SpVoice::Word, this, [this](int c, int n) { SpVoice1Word(c, n); });
    connectGuarded(SpVoice1, &SpVoice::Sentence, this, [this](int c, int n) { SpVoice1Sentence(c, n); });
    connectGuarded(SpVoice1, &SpVoice::Viseme, this, [this](int v) { SpVoice1Viseme(v); });
    connectGuarded(SpVoice1, &SpVoice::EndStream, this, [this] { SpVoice1EndStream(); });
    connectGuarded(SpVoice1, &SpVoice::audioOutputFailed, this,
                   [this](const QString &message) { SpVoice1AudioOutputFailed(message); });

    TimerVoicesInitialize = new QTimer(this);
    TimerVoicesInitialize->setObjectName(QStringLiteral("TimerVoicesInitialize"));
    TimerVoicesInitialize->setSingleShot(true);
    TimerVoicesInitialize->setInterval(1);
    connectGuarded(TimerVoicesInitialize, &QTimer::timeout, this, [this] { TimerVoicesInitializeTimer(); });

    for (QAction *a : {m_menu.speak, m_menu.silence, m_menu.contextSpeak})
        m_unbuilt.remove(a);
    m_menu.contextSpeak->setEnabled(true);
    connectGuarded(m_menu.speak, &QAction::triggered, this, [this] { SpeakAll2Click(); });
    connectGuarded(m_menu.silence, &QAction::triggered, this, [this] { Silence1Click(); });
    connectGuarded(m_menu.contextSpeak, &QAction::triggered, this, [this] { Speak1Click(); });
    connectGuarded(m_menu.editorMenu, &QMenu::aboutToShow, this, [this] { PopupMenu2Popup(); });
}

void TAppForm::connectClassicSpeech(ClassicFrame *frame)
{
    connectGuarded(frame->speakButton(), &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connectGuarded(frame->pauseButton(), &QPushButton::clicked, this, [this] { Button2Click(); });
    connectGuarded(frame->stopButton(), &QPushButton::clicked, this, [this] { Button3Click(); });
    for (QPushButton *b : {frame->speakButton(), frame->pauseButton(), frame->stopButton()})
        b->setEnabled(true);
    connectGuarded(frame->voiceList(), &QComboBox::activated, this, [this, frame] { cbVoicesChange(frame); });
    connectGuarded(frame->addVoiceButton(), &QToolButton::clicked, this, [this] { Button4Click(); });
    // The list is filled once the new tab is on screen.
    TimerVoicesInitialize->start();
}

ClassicFrame *TAppForm::currentClassicFrame() const
{
    return qobject_cast<ClassicFrame *>(m_workspace->currentFrame());
}

MemoEditor *TAppForm::currentMemo() const
{
    const FrameBase *frame = m_workspace->currentFrame();
    return frame ? frame->memo() : nullptr;
}

// --- The voice list ---

void TAppForm::TimerVoicesInitializeTimer()
{
    TimerVoicesInitialize->stop();
    SpVoice1->setEventInterests(SVEAllEvents);
    ClassicFrame *frame = currentClassicFrame();
    if (!frame)
        return;
    QComboBox *list = frame->voiceList();
    const SpObjectTokens tokens = SpVoice1->GetVoices(QString(), QString());
    QStringList descriptions;
    descriptions.reserve(tokens.Count());
    for (int i = 0; i < tokens.Count(); ++i)
        descriptions.append(tokens.Item(i).GetDescription(0));
    list->addItems(descriptions);
    if (list->count() > 0)
        list->setCurrentIndex(0);
    const QString key = QStringLiteral("Engine");
    if (!m_ctx.settings.valueExists(key))
        return;
    const QString remembered = m_ctx.settings.readString(key);
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i) == remembered) {
            list->setCurrentIndex(i);
            break;
        }
    }
}

void TAppForm::cbVoicesChange(ClassicFrame *frame)
{
    m_ctx.settings.writeString(QStringLiteral("Engine"), frame->voiceList()->currentText());
}

SpObjectToken TAppForm::selectedVoiceToken() const
{
    const ClassicFrame *frame = currentClassicFrame();
    const int index = frame ? frame->voiceList()->currentIndex() : -1;
    return SpVoice1->GetVoices(QString(), QString()).Item(index);
}

void TAppForm::Button4Click()
{
    TFormURL dialog(m_ctx.catalogue, MakerAddresses::addVoicesPage(), this);
    if (dialog.exec() == QDialog::Accepted)
        m_ctx.shell.openUrl(QUrl(dialog.address()));
}

// --- Speaking ---

QString TAppForm::SpeakXML(const QString &text)
{
    const ClassicFrame *frame = currentClassicFrame();
    const SpeechMarkup markup =
        SpeechText::speakXml(text, frame ? frame->speechSettings() : SpeechSettings{});
    MarkupPrefixLength = markup.prefixLength;
    return markup.markup;
}

void TAppForm::Konus(const QString &text)
{
    const TextCatalogue &c = m_ctx.catalogue;
    if (text.isEmpty()) {
        m_ctx.dialogs.showMessage(this, c.translate("Warning"), c.translate("Nothing to read!"),
                                  DialogService::Icon::Warning);
        return;
    }
    SpVoice1->Resume();
    SpVoice1->Skip(QStringLiteral("Sentence"), 2147483647);
    SpVoice1->setVoice(selectedVoiceToken());
    const QString markup = SpeakXML(SpeechText::joinLines(text));
    SpVoice1->Speak(markup, SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsXML);
}

void TAppForm::BitBtn2Click()
{
    ClassicFrame *frame = currentClassicFrame();
    if (!frame)
        return;
    frame->pauseButton()->setText(m_ctx.catalogue.translate("Pause"));
    const QTextCursor cursor = frame->memo()->textCursor();
    const QString selected = SpeechText::selectionAsText(cursor.selectedText());
    if (SpeechText::hasSpeakableText(selected)) {
        SpeakStartOffset = cursor.selectionStart();
        m_spokenMap = SpokenTextMap(SpeakStartOffset);
        Konus(selected);
        return;
    }
    speakWholeText(frame);
}

void TAppForm::SpeakAll2Click()
{
    ClassicFrame *frame = currentClassicFrame();
    if (!frame)
        return;
    frame->pauseButton()->setText(m_ctx.catalogue.translate("Pause"));
    speakWholeText(frame);
}

void TAppForm::speakWholeText(ClassicFrame *frame)
{
    SpeakStartOffset = 0;
    const MemoEditor *memo = frame->memo();
    SpokenText spoken =
        wholeTextInLineForm(*memo->document(), memo->lineWrapMode() != QPlainTextEdit::NoWrap);
    m_spokenMap = std::move(spoken.map);
    Konus(spoken.lineForm);
}

void TAppForm::Button2Click()
{
    ClassicFrame *frame = currentClassicFrame();
    if (!frame)
        return;
    QPushButton *button = frame->pauseButton();
    const TextCatalogue &c = m_ctx.catalogue;
    // The caption is the only record of a pause made here.
    if (button->text() == c.translate("Pause")) {
        button->setText(c.translate("Resume"));
        SpVoice1->Pause();
    } else {
        button->setText(c.translate("Pause"));
        SpVoice1->Resume();
    }
}

void TAppForm::Button3Click()
{
    SpVoice1->Resume();
    SpVoice1->Skip(QStringLiteral("Sentence"), 2147483647);
}

void TAppForm::Silence1Click()
{
    if (MemoEditor *memo = currentMemo())
        memo->insertPlainText(QStringLiteral("<SILENCE MSEC=\"1000\"/>"));
}

void TAppForm::PopupMenu2Popup()
{
    const bool classic = currentClassicFrame() != nullptr;
    m_menu.contextSpeak->setVisible(classic);
    m_menu.contextSpeakSeparator->setVisible(classic);
}

void TAppForm::Speak1Click()
{
    if (ClassicFrame *frame = currentClassicFrame())
        frame->speakButton()->click();
}

// --- What the voice reports while it speaks: always shown in the current tab ---

int TAppForm::editorPosition(int markupPosition) const
{
    return m_spokenMap.editorPosition(markupPosition - MarkupPrefixLength);
}

void TAppForm::SpVoice1Word(int characterPosition, int length)
{
    MemoEditor *memo = currentMemo();
    if (!memo)
        return;
    const int start = editorPosition(characterPosition);
    selectRange(memo, start, editorPosition(characterPosition + length) - start);
}

void TAppForm::SpVoice1Sentence(int characterPosition, int length)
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

void TAppForm::SpVoice1Viseme(int visemeId)
{
    ClassicFrame *frame = currentClassicFrame();
    if (!frame)
        return;
    const int picture = MicAnimation::pictureForViseme(visemeId);
    frame->micBox()->drawPicture(picture);
    if (MicAnimation::blinksWith(picture))
        frame->micBox()->drawPicture(MicAnimation::EyesClosedPicture);
}

void TAppForm::SpVoice1EndStream()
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

void TAppForm::SpVoice1AudioOutputFailed(const QString &message)
{
    m_ctx.dialogs.showMessage(this, m_ctx.catalogue.translate("Error"), message, DialogService::Icon::Error);
}
