#include "ui/Application.h"

#include "core/AppIdentity.h"
#include "core/ProgramFolder.h"
#include "core/SettingsFolder.h"
#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "platform/ElevatedStart.h"
#include "platform/KeyStore.h"
#include "platform/LanguageId.h"
#include "platform/SystemShell.h"
#include "platform/neural/NeuralVoices.h"
#include "platform/speech/EspeakEngine.h"
#include "services/UpdateCheckerStore.h"
#include "shell/AppIcon.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/ReadableStyle.h"
#include "shell/WidgetDialogs.h"
#include "ui/StartArguments.h"
#include "ui/TAppForm.h"

#include <QDir>
#include <QStandardPaths>

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // QApplication has taken out the arguments it understood.
    for (int i = 1; i < argc; ++i)
        m_rawArguments.append(QByteArray(argv[i]));
    setApplicationName(AppIdentity::productName());
    setOrganizationName(AppIdentity::companyName());
    setApplicationDisplayName(QStringLiteral("Talvaro"));
    setApplicationVersion(AppIdentity::AppVersionText());
    setWindowIcon(appIcon());
    // Focus and slider ticks seen on every theme.
    ReadableStyle::install();
    // The menu entry that started us, so desktops group our windows under its icon.
    setDesktopFileName(QStringLiteral("example.orvelta.Talvaro"));
    // An error's text may quote a server or a file: shown as the other messages are, plain and cut.
    GeneralErrorHandler::setReporter([](const QString &text) {
        WidgetDialogs().showMessage(activeWindow(), QStringLiteral("Talvaro"), text,
                                    DialogService::Icon::Error);
    });
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        GeneralErrorHandler::report(QString::fromUtf8(e.what()));
    }
    return false;
}

int runTalvaro(Application &app)
{
    const QString programFolder = ProgramFolder();
    const QString settingsFolder = SettingsFolder::choose(
        programFolder, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
        AppIdentity::companyName(), AppIdentity::productName());
    SettingsStore settings(settingsFolder + QStringLiteral("settings.ini"));
    TextCatalogue catalogue;
    catalogue.LoadLanguage(programFolder + QStringLiteral("Languages"),
                           settings.readString(QStringLiteral("LanguageFile")), LanguageId::userDefault());
    WidgetDialogs dialogs;
    SystemShell shell;
    KeyStore keys(AppIdentity::AppDisplayName());
    EspeakEngine engine;
    NeuralVoices neuralVoices;

    TAppForm window(AppContext{programFolder, settingsFolder, QCoreApplication::applicationFilePath(),
                               settings, catalogue, dialogs, shell, keys, engine,
                               UpdateCheckerStore::defaultPath(), &neuralVoices});
    const StartArguments start = StartArguments::parse(app.rawArguments());
    window.openAtStart(start.files);
    window.show();
    // Voices checked before are listed at once; new ones join the lists once checked.
    neuralVoices.refresh();
    ElevatedStart::announceIfAsked(start.switches);
    return app.exec();
}
