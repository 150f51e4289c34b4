// Settings > "Add Voice from Folder...": the voice picked is copied into the user's voice
// folder, checked in a host and listed; a folder that is no voice, one that is installed
// already and a voice that cannot speak are each refused with a message, and leave the
// voice folder as it was.
#include "platform/neural/NeuralVoices.h"
#include "speech/VoiceFolderImport.h"
#include "support/FileBytes.h"
#include "support/StandInVoice.h"
#include "support/shell/TestFrameHost.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestVoiceFolderImport : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString root() const { return m_dir.filePath(QStringLiteral("voices")); }

    NeuralVoices::Settings settings() const
    {
        return StandInVoice::voicesIn(root(), m_dir.filePath(QStringLiteral("checks.json")));
    }

    // Picks `folder` in the dialog and waits for the import to end.
    bool pick(TestFrameHost &host, VoiceFolderImport &import, const QString &folder)
    {
        host.scriptedDialogs.folderAnswers.enqueue(folder);
        QSignalSpy done(&import, &VoiceFolderImport::finished);
        import.addFromFolder();
        return done.count() > 0 || done.wait(60000);
    }

private Q_SLOTS:
    void addsPicksAndRefuses()
    {
        const QString amy = m_dir.filePath(QStringLiteral("mine/amy"));
        QVERIFY(StandInVoice::make(amy, QStringLiteral("en_US-amy-low")).isEmpty());
        // A model with no graph: well formed at its top, so it is copied and prepared.
        const QString hollow = m_dir.filePath(QStringLiteral("mine/hollow"));
        QVERIFY(StandInVoice::make(hollow, QStringLiteral("en_US-hollow-low")).isEmpty());
        QVERIFY(writeBytes(hollow + QStringLiteral("/en_US-hollow-low.onnx"), QByteArray("\x08\x08", 2)));

        TestFrameHost host;
        NeuralVoices voices(settings());
        VoiceFolderImport import(host, voices, root());

        // Cancelled: nothing asked of the disk.
        QSignalSpy cancelled(&import, &VoiceFolderImport::finished);
        import.addFromFolder();
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(host.scriptedDialogs.folderRequests.size(), 1);
        QCOMPARE(host.scriptedDialogs.folderRequests.front().title, QStringLiteral("Add Voice from Folder"));
        QVERIFY(!QFileInfo::exists(root()));

        QVERIFY(pick(host, import, amy));
        QVERIFY2(host.scriptedDialogs.messages.isEmpty(),
                 qPrintable(host.scriptedDialogs.messages.value(0).text));
        QCOMPARE(host.status, QStringLiteral("The voice \"amy\" was added."));
        QCOMPARE(voices.voices().size(), std::size_t(1));
        QCOMPARE(voices.voices().front().voice.folder, root() + QStringLiteral("/amy"));

        QVERIFY(pick(host, import, amy)); // again
        QCOMPARE(host.scriptedDialogs.messages.size(), 1);
        QVERIFY(host.scriptedDialogs.messages.last().text.contains(QLatin1String("installed already")));

        QVERIFY(pick(host, import, m_dir.filePath(QStringLiteral("mine")))); // no voice in it
        QCOMPARE(host.scriptedDialogs.messages.size(), 2);

        QVERIFY(pick(host, import, hollow)); // copied, then it cannot speak
        QCOMPARE(host.scriptedDialogs.messages.size(), 3);
        QVERIFY2(host.scriptedDialogs.messages.last().text.contains(QLatin1String("hollow")),
                 qPrintable(host.scriptedDialogs.messages.last().text));
        QCOMPARE(folderEntries(root()), QStringList{QStringLiteral("amy")});
        QCOMPARE(voices.voices().size(), std::size_t(1));
    }
};

QTEST_MAIN(TestVoiceFolderImport)
#include "tst_voicefolderimport.moc"
