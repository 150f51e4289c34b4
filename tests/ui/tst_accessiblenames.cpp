// Every control is heard: each one the focus can reach in the main window (all three kinds
// of tab, both key pages), the batch window and the dialogs has a name a screen reader
// speaks, in the interface language; a list is named by a label, as screen readers on this
// desktop expect; windows are windows, the update popup a notification.
#include "batch/TFormBatchConversion.h"
#include "core/Mnemonics.h"
#include "platform/speech/EspeakEngine.h"
#include "render/RenderJob.h"
#include "services/TFeedbackForm.h"
#include "services/TNewVer.h"
#include "shell/FrameBase.h"
#include "speech/DictionaryEntryDialog.h"
#include "speech/DictionaryWindow.h"
#include "speech/RenderProgressDialog.h"
#include "speech/TFormURL.h"
#include "support/ui/WindowFixture.h"
#include "ui/AboutBox.h"
#include "ui/KeySettingsPage.h"
#include "ui/PronunciationCommands.h"
#include "ui/TTranslateForm.h"
#include "ui/TabStrip.h"
#include "ui/Workspace.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <memory>

namespace {

const QString shippedFolder = QStringLiteral(TALVARO_SOURCE_DIR "/resources/Languages");

QString nameOf(QObject *o)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(o);
    return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

// The names of the labels a control is labelled by.
QStringList labelsOf(QObject *o)
{
    QStringList out;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(o);
    if (!iface)
        return out;
    for (const auto &[label, relation] : iface->relations(QAccessible::Label))
        out.append(label->text(QAccessible::Name).trimmed());
    return out;
}

QString pathOf(const QWidget *w)
{
    QStringList parts;
    for (const QWidget *p = w; p; p = p->parentWidget())
        parts.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                                : p->objectName());
    return parts.join(u'/');
}

// What a screen reader says for the control, or an empty text when it says nothing
// useful: a list's name here is its current item, so a list is named by its labels.
QString heardName(QWidget *w)
{
    if (qobject_cast<QComboBox *>(w)) {
        const QStringList labels = labelsOf(w);
        return labels.isEmpty() ? QString() : labels.join(u' ');
    }
    return nameOf(w);
}

bool reachedByTab(const QWidget *w)
{
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

// Every control of the window that the keyboard reaches, or that reports progress or
// status, without a name.
QStringList unnamedIn(QWidget *window)
{
    QStringList unnamed;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : std::as_const(widgets)) {
        // Menus are checked item by item elsewhere; a list's drop-down is its own window.
        if (w->window() != window || qobject_cast<QMenu *>(w))
            continue;
        const bool reports = qobject_cast<QProgressBar *>(w) || qobject_cast<QStatusBar *>(w);
        if ((reachedByTab(w) || reports || w == window) && heardName(w).isEmpty())
            unnamed.append(pathOf(w));
    }
    return unnamed;
}

// The main window with a tab of each kind and both key pages built; the other windows
// and dialogs over it.
struct AllWindows
{
    explicit AllWindows(WindowFixture &fx) : window(fx.start())
    {
        window.YeniSekmeOlusturAI();
        window.YeniSekmeOlusturReplicate();
        batch = window.openBatchConversion();
        about = std::make_unique<AboutBox>(window.appContext().catalogue, fx.shell, &window);
        chooser = std::make_unique<TTranslateForm>(window.appContext(), &window);
        feedback = std::make_unique<TFeedbackForm>(window.appContext().catalogue, fx.dialogs, &window);
        addVoice = std::make_unique<TFormURL>(window.appContext().catalogue,
                                              QStringLiteral("https://orvelta.example/voices"), &window);
        popup = std::make_unique<TNewVer>(window.appContext().catalogue, QStringLiteral("4.4"),
                                          QUrl(QStringLiteral("https://orvelta.example/download")), fx.shell);
        job = std::make_unique<RenderJob>(WindowFixture::engine(), RenderRequest{});
        progress = std::make_unique<RenderProgressDialog>(*job, window.appContext().catalogue, &window);
        window.pronunciation().showWindow();
        dictionary = window.pronunciation().window();
        entry = std::make_unique<DictionaryEntryDialog>(
            window.appContext().catalogue, fx.dialogs, [](const PronunciationEntry &) {}, &window);
        all = {&window,        batch,       about.get(),    chooser.get(), feedback.get(),
               addVoice.get(), popup.get(), progress.get(), dictionary,    entry.get()};
    }
    TAppForm &window;
    TFormBatchConversion *batch;
    std::unique_ptr<AboutBox> about;
    std::unique_ptr<TTranslateForm> chooser;
    std::unique_ptr<TFeedbackForm> feedback;
    std::unique_ptr<TFormURL> addVoice;
    std::unique_ptr<TNewVer> popup;
    std::unique_ptr<RenderJob> job;
    std::unique_ptr<RenderProgressDialog> progress;
    DictionaryWindow *dictionary;
    std::unique_ptr<DictionaryEntryDialog> entry;
    QList<QWidget *> all;
};

void loadShipped(WindowFixture &fx, const QString &file)
{
    QDir().mkpath(fx.folder() + QStringLiteral("Languages"));
    for (const QString &name : QDir(shippedFolder).entryList(QDir::Files))
        QFile::copy(shippedFolder + u'/' + name, fx.folder() + QStringLiteral("Languages/") + name);
    fx.loadLanguage(file);
}

} // namespace

class TestAccessibleNames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyControlHasAName_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QString();
        QTest::newRow("German") << QStringLiteral("German.lang.txt");
    }
    void everyControlHasAName()
    {
        QFETCH(QString, language);
        WindowFixture fx;
        loadShipped(fx, language);
        AllWindows windows(fx);
        QStringList unnamed;
        for (QWidget *w : std::as_const(windows.all))
            unnamed += unnamedIn(w);
        QVERIFY2(unnamed.isEmpty(), qPrintable(u"no name: " + unnamed.join(QStringLiteral(", "))));
    }

    // Names go through the same catalogue as captions: in German every control below is
    // heard in German, as the language file words its caption (without the colon).
    void namesFollowTheLanguage()
    {
        const QString file = QStringLiteral("German.lang.txt");
        QStringList lines;
        QVERIFY(TextCatalogue::readLines(shippedFolder + u'/' + file, lines));
        const auto german = [&lines](const char *key) {
            QString text = TextCatalogue::TranslateFromList(QString::fromUtf8(key), lines);
            if (text.endsWith(u':'))
                text.chop(1);
            return text.trimmed();
        };
        WindowFixture fx;
        loadShipped(fx, file);
        AllWindows windows(fx);
        QList<FrameBase *> frames = windows.window.workspace().frames();
        QCOMPARE(frames.size(), 3);
        FrameBase *classic = frames[0], *openAi = frames[1], *replicate = frames[2];
        const auto in = [](QWidget *parent, const char *name) {
            auto *w = parent->findChild<QWidget *>(QString::fromLatin1(name));
            if (!w)
                qFatal("no %s", name);
            return w;
        };
        struct Named
        {
            QWidget *widget;
            QString name;
        };
        const QList<Named> expected{
            {in(classic, "TrackBar1"), german("Speech Speed:")},
            {in(classic, "TrackBar2"), german("Voice Pitch:")},
            {in(classic, "TrackBar3"), german("Sound Level:")},
            {in(classic, "pbMic"), german("Talking microphone")},
            {in(classic, "Memo1"), german("Text")},
            {in(classic, "LabelCounter"), german("Text Length: %1").arg(classic->counterLabel()->text())},
            {in(classic, "cbVoices"), german("Voice:")},
            {in(classic, "ComboBox1"), german("Audio Format:")},
            {in(openAi, "ComboBox7"), german("Voice:")},
            {in(openAi, "ComboBox8"), german("Model:")},
            {in(replicate, "ComboBox5"), german("Sample Voice:")},
            {in(replicate, "ComboBox1"), german("Language:")},
            {in(replicate, "Edit3"), german("Clone Voice URL:")},
            {in(replicate, "StatusBar1"), german("Status")},
            {windows.window.statusBar(), german("Status")},
            {windows.window.openAiPage()->keyEdit(), german("API Key:")},
            {in(windows.batch, "ListView1"), german("Files")},
            {in(windows.batch, "ProgressBar1"), german("Progress")},
            {in(windows.batch, "StatusBar1"), german("Status")},
            {in(windows.batch, "RadioWAV"), german("WAV")},
            {in(windows.dictionary, "EditSearch"), german("Search:")},
            {in(windows.dictionary, "ListEntries"), german("Entries")},
            {in(windows.dictionary, "ComboSort"), german("Sort by:")},
            {in(windows.entry.get(), "EditSay"), german("Say:")},
            {in(windows.entry.get(), "ComboMatch"), german("Match:")},
        };
        for (const auto &[widget, name] : expected) {
            QVERIFY2(!name.isEmpty(), qPrintable(widget->objectName()));
            // A list is heard by its label's caption, colon and all.
            QString heard = heardName(widget);
            if (qobject_cast<QComboBox *>(widget) && heard.endsWith(u':'))
                heard.chop(1);
            QCOMPARE(heard, name);
        }
        // A list is labelled, not named by its current item; both choices of a group by it.
        QCOMPARE(labelsOf(in(windows.batch, "RadioWAV")),
                 QStringList{TextCatalogue::TranslateFromList(QStringLiteral("Output Format:"), lines)});
    }

    // The batch window is a window of its own to a screen reader, the update popup a
    // notification it speaks when it appears.
    void windowsHaveTheirRoles()
    {
        WindowFixture fx;
        AllWindows windows(fx);
        const auto role = [](QObject *o) { return QAccessible::queryAccessibleInterface(o)->role(); };
        QCOMPARE(role(windows.batch), QAccessible::Window);
        QCOMPARE(role(windows.popup.get()), QAccessible::Notification);
        QCOMPARE(role(&windows.window), QAccessible::Window);
        QCOMPARE(role(windows.about.get()), QAccessible::Dialog);
        QCOMPARE(nameOf(windows.batch), QStringLiteral("Batch Conversion"));
        QCOMPARE(role(windows.dictionary), QAccessible::Window);
        QCOMPARE(nameOf(windows.dictionary), QStringLiteral("Pronunciation Dictionary"));
    }

    // A check item in a menu tells a screen reader that it can be checked, and whether it is:
    // in its state, and in its description in the interface language (what AT-SPI passes on
    // from Qt 6.4), as the language file words it.
    void checkItemsSayTheirState_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QString>("notChecked");
        QTest::newRow("English") << QString() << QStringLiteral("checked") << QStringLiteral("not checked");
        QStringList lines;
        for (const QString &file : QDir(shippedFolder).entryList({QStringLiteral("*.lang.txt")})) {
            QVERIFY(TextCatalogue::readLines(shippedFolder + u'/' + file, lines));
            QTest::newRow(qPrintable(file))
                << file << TextCatalogue::TranslateFromList(QStringLiteral("checked"), lines)
                << TextCatalogue::TranslateFromList(QStringLiteral("not checked"), lines);
        }
    }
    void checkItemsSayTheirState()
    {
        QFETCH(QString, language);
        QFETCH(QString, checked);
        QFETCH(QString, notChecked);
        QVERIFY(!checked.isEmpty() && !notChecked.isEmpty() && checked != notChecked);
        WindowFixture fx;
        loadShipped(fx, language);
        TAppForm &w = fx.start();
        int seen = 0;
        for (QMenu *menu : w.findChildren<QMenu *>()) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(menu);
            for (int i = 0; i < iface->childCount(); ++i) {
                QAccessibleInterface *item = iface->child(i);
                auto *action = qobject_cast<QAction *>(item->object());
                if (!action || !action->isCheckable())
                    continue;
                QCOMPARE(item->role(), QAccessible::MenuItem);
                QCOMPARE(item->text(QAccessible::Name), Mnemonics::withoutMark(action->text()));
                QVERIFY2(item->state().checkable, qPrintable(action->objectName()));
                for (int flip = 0; flip < 2; ++flip) {
                    QCOMPARE(bool(item->state().checked), action->isChecked());
                    QCOMPARE(item->text(QAccessible::Description),
                             action->isChecked() ? checked : notChecked);
                    action->setChecked(!action->isChecked());
                }
                ++seen;
            }
        }
        QVERIFY(seen >= 10);
    }
};

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
