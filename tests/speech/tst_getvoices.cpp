// The "Get Voices" window against a catalog served over real HTTP: the catalog's address
// kept, its voices listed and filtered by language, one downloaded with progress into the
// user's voice folder and listed once checked, then removed; a download whose file is not
// the one described leaves nothing. Every control is named for a screen reader.
#include "platform/neural/NeuralVoices.h"
#include "speech/GetVoicesWindow.h"
#include "support/CatalogServer.h"
#include "support/FileBytes.h"
#include "support/StandInVoice.h"
#include "support/shell/TestFrameHost.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

// Both tests run against a CatalogServer over HTTP, with a temporary voices folder and checks
// file.
class TestGetVoices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void downloadThenRemove()
    {
        QTemporaryDir dir;
        const CatalogServer server(dir.filePath(QStringLiteral("served")));
        // An empty error() means the server is serving.
        QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
        const QString root = dir.filePath(QStringLiteral("voices"));
        TestFrameHost host;
        NeuralVoices voices(StandInVoice::voicesIn(root, dir.filePath(QStringLiteral("checks.json"))));
        GetVoicesWindow window(host, voices, root);
        // This is the address shown before any catalog has been loaded.
        QCOMPARE(window.addressField()->text(),
                 QStringLiteral("https://huggingface.co/rhasspy/piper-voices/resolve/v1.0.0/voices.json"));
        // Each listed control must have a non-empty accessible name; the object name identifies
        // any that fails.
        for (QWidget *w : std::initializer_list<QWidget *>{window.addressField(), window.languageList(),
                                                           window.voiceList(), window.progressBar()})
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));

        window.addressField()->setText(server.address());
        QSignalSpy loaded(&window, &GetVoicesWindow::catalogLoaded);
        window.loadButton()->click();
        QVERIFY(loaded.wait(30000));
        // Loading stores the typed address as VoiceCatalog in the settings.
        QVERIFY(host.settingsText().contains(QStringLiteral("VoiceCatalog=") + server.address()));
        QCOMPARE(window.voiceList()->topLevelItemCount(), 1);
        const QTreeWidgetItem *amy = window.voiceList()->topLevelItem(0);
        QCOMPARE(amy->text(0), QStringLiteral("English (United States)"));
        QCOMPARE(amy->text(1), QStringLiteral("amy"));
        QCOMPARE(amy->text(2), QStringLiteral("low"));
        // The catalog holds one voice, so the language list has two entries: all languages and
        // English.
        QCOMPARE(window.languageList()->count(), 2); // all, and English
        QVERIFY(window.downloadButton()->isEnabled());
        QVERIFY(!window.removeButton()->isEnabled());

        int progressed = 0;
        // This counts progress updates above zero, so at least one partial value must be reported.
        connect(window.progressBar(), &QProgressBar::valueChanged, this, [&](int v) { progressed += v > 0; });
        QSignalSpy over(&window, &GetVoicesWindow::downloadOver);
        window.downloadButton()->click();
        // While downloading, Download is disabled and Cancel is enabled.
        QVERIFY(!window.downloadButton()->isEnabled());
        QVERIFY(window.cancelButton()->isEnabled());
        QVERIFY(over.wait(60000));
        QVERIFY2(window.statusLabel()->text().contains(QLatin1String("was added")),
                 qPrintable(window.statusLabel()->text()));
        QVERIFY(progressed > 0);
        QCOMPARE(folderEntries(root), QStringList{QStringLiteral("en_US-amy-low")});
        // The new folder is listed as installed ("Yes" in column 4) only once the check reports
        // exactly one voice.
        QTRY_VERIFY_WITH_TIMEOUT(!voices.isChecking() && voices.voices().size() == 1, 60000);
        QCOMPARE(window.voiceList()->topLevelItem(0)->text(4), QStringLiteral("Yes"));
        QVERIFY(window.removeButton()->isEnabled());

        // A confirmed removal empties the folder, the voice list follows, and Download is enabled
        // again.
        host.scriptedDialogs.confirmAnswers.enqueue(true);
        window.removeButton()->click();
        QCOMPARE(host.scriptedDialogs.questions.size(), 1);
        QCOMPARE(folderEntries(root), QStringList());
        QTRY_VERIFY(voices.voices().empty());
        QVERIFY(window.downloadButton()->isEnabled());
    }

    void wrongFileLeavesNothing()
    {
        QTemporaryDir dir;
        // With this server, the downloaded file fails its MD5 check, so the status names MD5 and
        // the folder stays empty.
        const CatalogServer server(dir.filePath(QStringLiteral("served")), QStringLiteral("changed"));
        const QString root = dir.filePath(QStringLiteral("voices"));
        TestFrameHost host;
        NeuralVoices voices(StandInVoice::voicesIn(root, dir.filePath(QStringLiteral("checks.json"))));
        GetVoicesWindow window(host, voices, root);
        window.addressField()->setText(server.address());
        QSignalSpy loaded(&window, &GetVoicesWindow::catalogLoaded);
        // loadCatalog is called directly and emits the same catalogLoaded signal that the button
        // leads to.
        window.loadCatalog();
        QVERIFY(loaded.wait(30000));
        QSignalSpy over(&window, &GetVoicesWindow::downloadOver);
        window.downloadButton()->click();
        QVERIFY(over.wait(60000));
        QVERIFY2(window.statusLabel()->text().contains(QLatin1String("MD5")),
                 qPrintable(window.statusLabel()->text()));
        QCOMPARE(folderEntries(root), QStringList());
        QVERIFY(window.downloadButton()->isEnabled());
    }
};

QTEST_MAIN(TestGetVoices)
#include "tst_getvoices.moc"
