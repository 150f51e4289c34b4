/*
 * Runs one import at a time. addFromFolder asks for a folder, sets m_busy and copies on a
 * std::jthread; the result comes back as a queued call on the application object, so it runs on
 * the UI thread, and a QPointer drops it if the importer is gone. installed refreshes NeuralVoices
 * and waits for a change with checking over; checked then reports success, reports an engine
 * problem, or removes the voice and reports why. Both the success branch and fail clear m_busy and
 * emit finished.
 */
#include "speech/VoiceFolderImport.h"

#include "core/TextCatalogue.h"
#include "platform/neural/NeuralVoices.h"
#include "platform/neural/VoiceInstall.h"
#include "shell/DialogService.h"
#include "shell/FrameHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

VoiceFolderImport::VoiceFolderImport(FrameHost &host, NeuralVoices &voices, QString root, QObject *parent)
    : QObject(parent), m_host(host), m_voices(voices), m_root(std::move(root))
{
}

VoiceFolderImport::~VoiceFolderImport() = default; // waits for a copy under way

void VoiceFolderImport::addFromFolder()
{
    if (m_busy)
        return;
    const TextCatalogue &c = m_host.catalogue();
    const QString folder = m_host.dialogs().existingFolder(
        m_host.dialogParent(), c.translate("Add Voice from Folder"), c.translate("Add"), QDir::homePath());
    // Cancelled: finished is still emitted, and m_busy is never set.
    if (folder.isEmpty()) {
        Q_EMIT finished();
        return;
    }
    m_busy = true;
    m_host.showStatus(c.translate("Adding the voice..."));
    QPointer<VoiceFolderImport> self(this);
    // The thread gets copies and reaches this object only through the guarded queued call.
    const QString root = m_root;
    // A former copy posted its result before m_busy could clear, so this join waits only for its
    // thread to return.
    if (m_copy.joinable())
        m_copy.join();
    m_copy = std::jthread([self, folder, root] {
        const VoiceInstall::Result r = VoiceInstall::importFolder(folder, root);
        const QString name = r.status == VoiceInstall::Result::Status::Installed ? r.voice.name : QString();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, r, name] {
                if (self)
                    self->installed(int(r.status), name, r.message);
            },
            Qt::QueuedConnection);
    });
}

void VoiceFolderImport::installed(int status, const QString &name, const QString &message)
{
    if (VoiceInstall::Result::Status(status) != VoiceInstall::Result::Status::Installed)
        return fail(message);
    // Checked in a host with any other new voice; it joins the lists once it has spoken.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&m_voices, &NeuralVoices::changed, this, [this, connection, name] {
        // Changes while the check runs are ignored; the shared handle lets the lambda disconnect
        // itself after the first change with checking over.
        if (m_voices.isChecking())
            return;
        disconnect(*connection);
        checked(name);
    });
    m_voices.refresh();
}

void VoiceFolderImport::checked(const QString &name)
{
    const TextCatalogue &c = m_host.catalogue();
    const bool listed = std::any_of(m_voices.voices().begin(), m_voices.voices().end(),
                                    [&](const NeuralVoices::Checked &v) { return v.voice.name == name; });
    if (listed) {
        m_busy = false;
        m_host.showStatus(c.translate("The voice \"%1\" was added.").arg(name));
        Q_EMIT finished();
        return;
    }
    if (!m_voices.engineProblem().isEmpty())
        return fail(m_voices.engineProblem()); // the voice stays: it may speak once the engine does
    // The first problem that mentions the voice's name; when none does, the message has only the
    // general line.
    QString why;
    for (const QString &problem : m_voices.problems()) {
        if (why.isEmpty() && problem.contains(name))
            why = problem;
    }
    // A voice that cannot speak does not stay in the voice folder.
    VoiceInstall::remove(m_root, name);
    m_voices.refresh();
    fail(why);
}

void VoiceFolderImport::fail(const QString &message)
{
    m_busy = false;
    const TextCatalogue &c = m_host.catalogue();
    m_host.showStatus(QString());
    m_host.dialogs().showMessage(m_host.dialogParent(), c.translate("ERROR"),
                                 c.translate("The voice could not be added.") + QStringLiteral("\n\n") +
                                     message,
                                 DialogService::Icon::Error);
    Q_EMIT finished();
}
