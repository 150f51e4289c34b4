/*
 * Ties files opened into Classic tabs to where speech stopped in them. documentOpened() hashes the
 * text on a pool thread, and hashed() registers the editor and moves the caret to a stored place
 * for that file and hash. While the shared voice reports sentences, sentenceHeard() records the
 * current place, and keep() writes it at most every 30 seconds, again when a stream ends and on
 * destruction.
 */
#include "speech/ResumePlaces.h"

#include "core/TextCatalogue.h"
#include "platform/speech/SentenceExtent.h"
#include "platform/speech/SpVoice.h"
#include "shell/FrameHost.h"
#include "shell/GeneralErrorHandler.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicSpeech.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QThreadPool>

namespace {

// While speech goes on, its place is kept this often.
constexpr qint64 kKeepEveryMs = 30000;

bool inClassicTab(const QPlainTextEdit *editor)
{
    // Walks up the parent chain, so an editor nested anywhere inside a ClassicFrame counts.
    for (const QObject *o = editor; o; o = o->parent()) {
        if (qobject_cast<const ClassicFrame *>(o))
            return true;
    }
    return false;
}

} // namespace

ResumePlaces::ResumePlaces(FrameHost &host, ClassicSpeech &speech, const QString &settingsFolder,
                           QObject *parent)
    : QObject(parent), m_host(host), m_speech(speech),
      m_store(settingsFolder + QLatin1String(ListeningPlaces::FileName))
{
    SpVoice &voice = host.sharedVoice();
    connectGuarded(&voice, &SpVoice::Sentence, this, [this](int position, int) { sentenceHeard(position); });
    connectGuarded(&voice, &SpVoice::EndStream, this, [this] {
        keep();
        // Resetting after the write keeps a stale place from being written again by the destructor
        // or a later keep().
        m_place.reset();
    });
    connect(&speech, &ClassicSpeech::speechStarting, this, [this] {
        if (std::exchange(m_offerShown, false))
            m_host.showStatus(QString());
    });
}

ResumePlaces::~ResumePlaces()
{
    keep();
}

void ResumePlaces::documentOpened(QPlainTextEdit *editor, const QString &path, const QString &text)
{
    if (!editor || !inClassicTab(editor))
        return;
    m_documents.remove(editor);
    // From here on, any edit marks the text as no longer the file's.
    editor->document()->setModified(false);
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        return;
    // Hashing a long text takes a while: off the UI thread.
    QThreadPool::globalInstance()->start(
        [self = QPointer<ResumePlaces>(this), target = QPointer<QPlainTextEdit>(editor), file, text] {
            const QByteArray hash = ListeningPlaces::textHash(text);
            // The hash is posted back to the UI thread; the QPointers let it be dropped when the
            // tracker or the editor was destroyed while hashing.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, target, file, hash] {
                    if (self && target)
                        guarded([&] { self->hashed(target, file, hash); });
                },
                Qt::QueuedConnection);
        });
}

void ResumePlaces::hashed(QPlainTextEdit *editor, const QString &file, const QByteArray &hash)
{
    if (editor->document()->isModified())
        return; // changed before its hash was known: not the file's text
    // Connects only once per editor, so a reopened file does not stack destroyed handlers.
    if (!m_documents.contains(editor))
        connect(editor, &QObject::destroyed, this, [this, editor] { m_documents.remove(editor); });
    m_documents.insert(editor, {file, hash});
    Q_EMIT documentTracked(editor);
    const std::optional<int> place = m_store.place(file, hash);
    // A stored place at or past the end of the text is ignored; characterCount includes the final
    // paragraph separator.
    if (!place || *place >= editor->document()->characterCount())
        return;
    QTextCursor cursor(editor->document());
    cursor.setPosition(*place);
    editor->setTextCursor(cursor);
    editor->centerCursor();
    m_host.showStatus(m_host.catalogue().translate(
        "Speaking stopped here last time; Speak from the Cursor goes on from here."));
    m_offerShown = true;
}

std::optional<ResumePlaces::Document> ResumePlaces::documentIn(const QPlainTextEdit *editor) const
{
    const auto it = m_documents.constFind(editor);
    if (!editor || it == m_documents.cend() || editor->document()->isModified())
        return std::nullopt;
    return *it;
}

void ResumePlaces::sentenceHeard(int markupPosition)
{
    const std::optional<Document> document = documentIn(m_speech.spokenEditor());
    if (!document) {
        // Speech in an untracked or edited editor drops any pending place, so it is not written.
        m_place.reset();
        return;
    }
    // The place is in the last sentence when speech runs to the text's end and no sentence starts
    // after this one; stopping there forgets the document instead of remembering it.
    const bool last =
        m_speech.spokenToTheEnd() && nextSentenceStart(m_speech.spokenMarkup(), markupPosition, true) < 0;
    m_place = Place{*document, m_speech.editorPosition(markupPosition), last};
    // Keeps at once on the first sentence heard, then at most every 30 s while speech goes on.
    if (!m_sinceKept.isValid() || m_sinceKept.elapsed() >= kKeepEveryMs)
        keep();
}

void ResumePlaces::keep()
{
    if (!m_place)
        return;
    m_sinceKept.start();
    // A place that cannot be written is only a convenience lost: no message.
    if (m_place->inLastSentence)
        m_store.forget(m_place->document.file);
    else
        m_store.remember(m_place->document.file, m_place->document.hash, m_place->position);
}
