// The main window's side of the maker's services: the update check from the window's
// timer to the popup and the menu item, and Help > "Send Feedback...", with the update
// service on a local server.
#include "services/TFeedbackForm.h"
#include "services/TNewVer.h"
#include "services/UpdateNotifier.h"
#include "shell/FrameBase.h"
#include "shell/LinkButton.h"
#include "shell/MemoEditor.h"
#include "support/LocalHttpServer.h"
#include "support/SilentServer.h"
#include "support/ui/WindowFixture.h"
#include "ui/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {

// The update service on a local server, named in TALVARO_UPDATE_URL while it lives.
class UpdateService
{
public:
    explicit UpdateService(const char *answer)
    {
        m_server.server().Post("/update", [answer](const httplib::Request &, httplib::Response &res) {
            res.set_content(answer, "text/plain");
        });
        m_server.start();
        qputenv("TALVARO_UPDATE_URL", (m_server.baseUrl() + QStringLiteral("/update")).toUtf8());
    }
    ~UpdateService() { qunsetenv("TALVARO_UPDATE_URL"); }
    qsizetype requests() const { return m_server.received().size(); }

private:
    LocalHttpServer m_server;
};

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestServiceCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The window's timer starts the check; when it is done the menu item is usable and
    // the popup offers the new version.
    void windowShowsThePopupAfterTheCheck()
    {
        UpdateService service("<version>4.4</version>\n<url>https://orvelta.example/get/4.4</url>");
        WindowFixture fx;
        TAppForm &w = fx.start();
        QAction *item = w.menu().updateNotifications;
        QVERIFY(item->isChecked());
        QVERIFY(!item->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(w.updates()->popup() != nullptr, 15000);
        QVERIFY(item->isEnabled());
        QVERIFY(item->isChecked());
        QCOMPARE(service.requests(), 1);
        QCOMPARE(w.updates()->popup()->link()->text(), QStringLiteral("Click to download Talvaro 4.4"));
        QTest::mouseClick(w.updates()->popup()->link(), Qt::LeftButton);
        QCOMPARE(fx.shell.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://orvelta.example/get/4.4"))});

        // Switching notifications off is stored for the next start.
        item->trigger();
        QVERIFY(!item->isChecked());
        QVERIFY(readFile(fx.folder() + QStringLiteral("updatecheck.ini"))
                    .contains(QStringLiteral("ShowUpdate=0")));
        item->trigger();
        QVERIFY(readFile(fx.folder() + QStringLiteral("updatecheck.ini"))
                    .contains(QStringLiteral("ShowUpdate=1")));
    }

    // F6 from the window's last part reaches the popup; F6 there goes back; Escape closes it
    // and the keyboard is where it was.
    void f6ReachesThePopup()
    {
        UpdateService service("<version>4.4</version>\n<url>https://orvelta.example/get/4.4</url>");
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_VERIFY_WITH_TIMEOUT(w.updates()->popup() != nullptr, 15000);
        QPointer<TNewVer> popup = w.updates()->popup();
        QTRY_VERIFY(popup->isVisible());
        // The test platform activates every window it shows; a desktop leaves the popup inactive.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.workspace().currentFrame()->memo()->setFocus();
        QVERIFY(QTest::qWaitFor([&w] { return w.workspace().currentFrame()->memo()->hasFocus(); }));
        // The editor, the controls below it, then the popup.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QWidget *control = QApplication::focusWidget();
        QVERIFY(control && w.isAncestorOf(control));
        QTest::keyClick(control, Qt::Key_F6);
        QTRY_COMPARE(QApplication::focusWidget(), popup->link());
        QTest::keyClick(popup->link(), Qt::Key_F6);
        QTRY_COMPARE(QApplication::focusWidget(), control);
        QVERIFY(popup);
        QTest::keyClick(control, Qt::Key_F6);
        QTRY_COMPARE(QApplication::focusWidget(), popup->link());
        QTest::keyClick(popup->link(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), popup->closeButton());
        QTest::keyClick(popup->closeButton(), Qt::Key_Escape);
        QTRY_VERIFY(popup.isNull());
        QTRY_COMPARE(QApplication::focusWidget(), control);
        QVERIFY(fx.shell.openedUrls.isEmpty());
    }

    void switchedOffShowsUncheckedAfterTheCheck()
    {
        UpdateService service("<version>4.4</version>");
        WindowFixture fx;
        QFile store(fx.folder() + QStringLiteral("updatecheck.ini"));
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write("[Settings]\nShowUpdate=0\n");
        store.close();
        TAppForm &w = fx.start();
        QTRY_VERIFY_WITH_TIMEOUT(w.updates()->checkFinished(), 15000);
        QVERIFY(w.menu().updateNotifications->isEnabled());
        QVERIFY(!w.menu().updateNotifications->isChecked());
        QVERIFY(w.updates()->popup() == nullptr);
        QCOMPARE(service.requests(), 0);
    }

    // A hostile address from the service: the link opens the maker's home page instead.
    void foreignSchemeOpensTheHomePage()
    {
        UpdateService service("<version>9.0</version>\n<url>file:///usr/bin/xterm</url>");
        WindowFixture fx;
        TAppForm &w = fx.start();
        QTRY_VERIFY_WITH_TIMEOUT(w.updates()->popup() != nullptr, 15000);
        QVERIFY(fx.shell.openedUrls.isEmpty()); // nothing opened before the click
        QTest::mouseClick(w.updates()->popup()->link(), Qt::LeftButton);
        QCOMPARE(fx.shell.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://orvelta.example/"))});
    }

    // A server that never answers: the window comes up and works; closing it does not wait
    // for the server.
    void silentServerNeverHoldsTheWindow()
    {
        SilentServer silent;
        qputenv("TALVARO_UPDATE_URL", (silent.baseUrl() + QStringLiteral("/update")).toUtf8());
        QElapsedTimer closing;
        {
            WindowFixture fx;
            TAppForm &w = fx.start();
            QTRY_COMPARE_WITH_TIMEOUT(silent.held(), 1, 15000); // the check is under way
            QVERIFY(!w.updates()->checkFinished());
            QVERIFY(!w.menu().updateNotifications->isEnabled());
            QVERIFY(w.workspace().currentFrame() != nullptr);
            closing.start();
        }
        // Waiting out the 10-second time-out would take over 8 seconds more.
        QVERIFY2(closing.elapsed() < 5000, qPrintable(QString::number(closing.elapsed())));
        qunsetenv("TALVARO_UPDATE_URL");
    }
    void helpMenuOpensTheWindowModally()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        QVERIFY(w.menu().feedback->isEnabled());
        w.menu().feedback->trigger();
        auto *form = w.findChild<TFeedbackForm *>();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QCOMPARE(form->windowModality(), Qt::ApplicationModal);
        QPointer<TFeedbackForm> alive(form);
        form->close();
        QTRY_VERIFY(alive.isNull()); // freed when closed
    }
};

QTEST_MAIN(TestServiceCommands)
#include "tst_servicecommands.moc"
