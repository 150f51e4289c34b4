/*
 * Renders the current Classic tab to an MP3 or WAV file from the Save button's menu. attach makes
 * a tab's Save button pop up the one shared menu. Each menu action calls saveAs, which checks for
 * text, asks for a name through DialogService and calls SaveAs. SaveAs builds a RenderRequest from
 * the tab's text, voice, pronunciation, markup and format, runs a RenderJob with a
 * RenderProgressDialog and keeps the result in m_lastOutcome. saveAs then reads that result to
 * choose its completion or failure message.
 */
#include "speech/ClassicRendering.h"

#include "core/Mnemonics.h"
#include "core/TextCatalogue.h"
#include "platform/speech/SpVoice.h"
#include "render/AudioFormats.h"
#include "render/SpeechMarkup.h"
#include "shell/ButtonMenu.h"
#include "shell/DialogService.h"
#include "shell/FileFilter.h"
#include "shell/FrameHost.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"
#include "shell/MenuCaptions.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicSpeech.h"
#include "speech/RenderProgressDialog.h"
#include "speech/SpokenText.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>

namespace {

// The proposal of the save dialog: the last chosen name without its extension.
QString withoutExtension(const QString &path)
{
    const QFileInfo info(path);
    // For example, "C:/out/talk.wav" has the suffix "wav", so 3 + 1 characters are cut, giving
    // "C:/out/talk". A name with no suffix, including an empty one, comes back unchanged; the
    // dialog's default suffix adds the extension again.
    if (info.suffix().isEmpty())
        return path;
    return path.left(path.size() - info.suffix().size() - 1);
}

} // namespace

ClassicRendering::ClassicRendering(FrameHost &host, EspeakEngine &engine, ClassicSpeech &speech,
                                   QObject *parent)
    : QObject(parent), m_host(host), m_engine(engine), m_speech(speech),
      m_buttonMenu(std::make_unique<ButtonMenu>())
{
    const TextCatalogue &c = host.catalogue();
    // Parented to the host's dialog parent, so Qt deletes the menu with that widget, while
    // m_buttonMenu is owned here.
    m_menu = new QMenu(host.dialogParent());
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_saveMp3 = MenuCaptions::addItem(m_menu, "SaveasMP31", uiText("Save as &MP3..."));
    m_saveWav = MenuCaptions::addItem(m_menu, "SaveasWAV1", uiText("Save as &WAV..."));
    // Translated once, after both items exist.
    MenuCaptions::translate(m_menu, c);
    connectGuarded(m_saveMp3, &QAction::triggered, this, [this] { saveAsMp3(); });
    connectGuarded(m_saveWav, &QAction::triggered, this, [this] { saveAsWav(); });
}

ClassicRendering::~ClassicRendering() = default;

void ClassicRendering::attach(ClassicFrame *frame)
{
    // Every attached tab's Save button pops up the same single menu.
    QPushButton *button = frame->saveButton();
    button->setEnabled(true);
    connectGuarded(button, &QPushButton::clicked, this,
                   [this, button] { m_buttonMenu->popup(button, m_menu); });
}

void ClassicRendering::setEngines(int engines, const QString &workerProgram)
{
    // Only stored here; SaveAs reads these when it builds a request, so a change affects the next
    // render.
    m_engines = engines;
    m_workerProgram = workerProgram;
}

void ClassicRendering::saveAsMp3()
{
    saveAs("MP3");
}

void ClassicRendering::saveAsWav()
{
    saveAs("WAV");
}

void ClassicRendering::saveAs(const char *kind)
{
    // Works on whichever tab is current; if that tab is not a Classic tab, the command does
    // nothing.
    const ClassicFrame *frame = qobject_cast<ClassicFrame *>(m_host.currentFrame());
    if (!frame)
        return;
    const TextCatalogue &c = m_host.catalogue();
    DialogService &dialogs = m_host.dialogs();
    QWidget *parent = m_host.dialogParent();
    // An empty document gets a warning, and no save dialog is shown.
    if (frame->memo()->document()->isEmpty()) {
        dialogs.showMessage(parent, c.translate("Warning"), c.translate("Nothing to write!"),
                            DialogService::Icon::Warning);
        return;
    }
    const bool mp3 = qstrcmp(kind, "MP3") == 0;
    const QString filter = mp3 ? fileFilter(c.translate("MP3 File (*.mp3)"), QStringLiteral("*.mp3"))
                               : fileFilter(c.translate("WAV File (*.wav)"), QStringLiteral("*.wav"));
    DialogService::FileRequest request;
    // The dialog title comes from the action's translated text with its mnemonic mark removed.
    request.title = Mnemonics::withoutMark((mp3 ? m_saveMp3 : m_saveWav)->text());
    request.fileName = withoutExtension(m_lastFileName);
    request.defaultSuffix = mp3 ? QStringLiteral("mp3") : QStringLiteral("wav");
    request.filters = QStringList{filter};
    const QString fileName = dialogs.saveFileName(parent, request);
    if (fileName.isEmpty())
        return;
    // The name is kept even if the render fails, so the next dialog proposes it again.
    m_lastFileName = fileName;

    // SaveAs looks up the current tab again for itself.
    const bool saved = SaveAs(QString::fromLatin1(kind), fileName);
    // The box names the file the rendering made, which it has seen in place.
    if (saved) {
        // The box shows the outcome's outputPath rather than the typed name. With WidgetDialogs,
        // each "\r\r" becomes a blank line.
        dialogs.showMessage(parent, c.translate("Complete"),
                            c.translate("Completed!") + QStringLiteral("\r\r") +
                                c.translate("File Location:") + QLatin1Char(' ') +
                                QDir::toNativeSeparators(m_lastOutcome.outputPath),
                            DialogService::Icon::Information);
        return;
    }
    // A WAV failure adds no box here; SaveAs has already shown the Failed case.
    if (!mp3)
        return; // the engine's error has been shown
    // The encoder statuses are reported only for MP3.
    switch (m_lastOutcome.status) {
    case RenderOutcome::Status::EncoderMissing: {
        const QString missing = c.translate("The MP3 encoder ffmpeg was not found. Please install it.");
        dialogs.showMessage(parent, c.translate("Error"), QStringLiteral("MP3 Save Failed!\r\r") + missing,
                            DialogService::Icon::Error);
        break;
    }
    case RenderOutcome::Status::EncoderFailed:
        dialogs.showMessage(parent, c.translate("Error"),
                            QStringLiteral("MP3 Save Failed!") +
                                (m_lastOutcome.message.isEmpty()
                                     ? QString()
                                     : QStringLiteral("\r\r") + m_lastOutcome.message),
                            DialogService::Icon::Error);
        break;
    default: // cancelled, or the engine's error already shown
        break;
    }
}

// Uses ClassicSpeech for the voice, the pronunciation and the markup. Calling SpeakXML also
// overwrites that object's MarkupPrefixLength.
bool ClassicRendering::SaveAs(const QString &OutputFormat, const QString &OutputFilename)
{
    const ClassicFrame *frame = qobject_cast<ClassicFrame *>(m_host.currentFrame());
    if (!frame)
        return false;
    const MemoEditor *memo = frame->memo();
    const SpokenText whole =
        wholeTextInLineForm(*memo->document(), memo->lineWrapMode() != QPlainTextEdit::NoWrap);
    RenderRequest request;
    request.voiceId = m_speech.selectedVoiceToken().Id();
    request.neuralVoice = m_host.sharedVoice().neuralVoice(request.voiceId);
    request.dictionary = m_speech.pronunciationFor(memo);
    request.markup = m_speech.SpeakXML(SpeechMarkup::joinLines(whole.lineForm));
    // The format list index picks the audio format, so the list's order must match AudioFormats.
    request.formatType = AudioFormats::HangiSesFormati(frame->formatList()->currentIndex());
    request.outputPath = OutputFilename;
    request.mp3 = OutputFormat == QLatin1String("MP3");
    request.engines = m_engines;
    request.workerProgram = m_workerProgram;

    // Both are locals, and job is declared first, so progress is destroyed before the job it
    // refers to.
    RenderJob job(m_engine, request);
    RenderProgressDialog progress(job, m_host.catalogue(), m_host.dialogParent());
    // The progress dialog already exists when the job starts.
    job.start();
    m_lastOutcome = progress.runUntilFinished();
    // Only Failed is shown here; the encoder statuses and cancelling are left to the caller.
    if (m_lastOutcome.status == RenderOutcome::Status::Failed)
        m_host.dialogs().showMessage(m_host.dialogParent(), m_host.catalogue().translate("ERROR"),
                                     m_lastOutcome.message, DialogService::Icon::Error);
    // Cancelling, encoder errors and Failed all return false.
    return m_lastOutcome.status == RenderOutcome::Status::Completed;
}
