// The update popup, and the main window's check from its timer to the popup and the menu
// item, with the update service on a local server.
#include "app/core/TextCatalogue.h"
#include "app/ui/Workspace.h"
#include "services/TNewVer.h"
#include "services/UpdateNotifier.h"
#include "support/LocalHttpServer.h"
#include "support/SilentServer.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

const QString shippedLanguages = QStringLiteral(TALVARO_SOURCE_DIR "/resources/Languages");

struct Popup
{
    TextCatalogue catalogue;
    RecordingShell shell;
    QPointer<TNewVer> popup;

    explicit Popup(const QUrl &address = QUrl(QStringLiteral("https://orvelta.example/get")),
                   int languageId = 1033)
    {
        catalogue.LoadLanguage(shippedLanguages, QString(), languageId);
        popup = new TNewVer(catalogue, QStringLiteral("4.4"), address, shell);
    }
    ~Popup() { delete popup.data(); }
};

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

class TestUpdatePopup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placedTopRightWithItsTexts()
    {
        Popup p(QUrl(QStringLiteral("https://orvelta.example/get")), 1031);
        QTRY_VERIFY(p.popup->isVisible()); // shown a moment after it was made
        QVERIFY(QTest::qWaitForWindowExposed(p.popup));
        QTRY_COMPARE(p.popup->size(), QSize(320, 68)); // after the unfolding
        const QRect work = p.popup->screen()->availableGeometry();
        QCOMPARE(p.popup->geometry().topRight(), QPoint(work.right() - 5, work.top() + 5));
        QCOMPARE(p.popup->link()->text(), QStringLiteral("Zum Herunterladen klicken Talvaro 4.4"));
        QVERIFY(p.popup->link()->font().underline());
        QCOMPARE(p.popup->link()->cursor().shape(), Qt::PointingHandCursor);
        auto *title = p.popup->findChild<QLabel *>(QStringLiteral("Label1"));
        QCOMPARE(title->text(), QString::fromUtf8("UPDATE VERF\xc3\x9c"
                                                  "GBAR"));
        QVERIFY(title->font().bold());
        QCOMPARE(p.popup->closeButton()->size(), QSize(22, 22));
        QVERIFY(p.popup->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(p.popup->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(p.popup->testAttribute(Qt::WA_ShowWithoutActivating));
    }

    void linkOpensTheAddressAndCloses()
    {
        Popup p;
        QTRY_VERIFY(p.popup->isVisible()); // shown a moment after it was made
        QVERIFY(QTest::qWaitForWindowExposed(p.popup));
        QTest::mouseClick(p.popup->link(), Qt::RightButton);
        QVERIFY(p.shell.openedUrls.isEmpty());
        QTest::mouseClick(p.popup->link(), Qt::LeftButton);
        QCOMPARE(p.shell.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://orvelta.example/get"))});
        QTRY_VERIFY(p.popup.isNull());
    }

    void closeButtonCloses()
    {
        Popup p;
        QTRY_VERIFY(p.popup->isVisible()); // shown a moment after it was made
        QVERIFY(QTest::qWaitForWindowExposed(p.popup));
        QTest::mouseClick(p.popup->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(p.popup.isNull());
        QVERIFY(p.shell.openedUrls.isEmpty());
    }

    void backgroundDragsWithLeftAndMiddleOnly()
    {
        Popup p;
        QTRY_VERIFY(p.popup->isVisible()); // shown a moment after it was made
        QVERIFY(QTest::qWaitForWindowExposed(p.popup));
        QTRY_COMPARE(p.popup->size(), QSize(320, 68));
        const QPoint start = p.popup->pos();
        QTest::mousePress(p.popup, Qt::RightButton, {}, QPoint(100, 60));
        QTest::mouseMove(p.popup, QPoint(140, 62));
        QTest::mouseRelease(p.popup, Qt::RightButton, {}, QPoint(140, 62));
        QCOMPARE(p.popup->pos(), start);
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton}) {
            const QPoint before = p.popup->pos();
            QTest::mousePress(p.popup, button, {}, QPoint(100, 60));
            QTest::mouseMove(p.popup, QPoint(70, 80));
            QTest::mouseRelease(p.popup, button, {}, QPoint(70, 80));
            QCOMPARE(p.popup->pos(), before + QPoint(-30, 20));
        }
        // The link does not drag.
        const QPoint before = p.popup->pos();
        QTest::mousePress(p.popup->link(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(p.popup, QPoint(150, 50));
        QCOMPARE(p.popup->pos(), before);
    }

    // Eleven seconds after it was made the popup folds and closes, pointer or not.
    void closesItselfAfterElevenSeconds()
    {
        QElapsedTimer made;
        made.start();
        Popup p;
        QTRY_VERIFY(p.popup->isVisible()); // shown a moment after it was made
        QVERIFY(QTest::qWaitForWindowExposed(p.popup));
        QTest::mouseMove(p.popup->link());
        QTRY_COMPARE(p.popup->link()->palette().color(QPalette::WindowText),
                     p.popup->palette().color(QPalette::Highlight));
        QTRY_VERIFY_WITH_TIMEOUT(p.popup.isNull(), 20000);
        QVERIFY2(made.elapsed() >= 10900, qPrintable(QString::number(made.elapsed())));
        QVERIFY(p.shell.openedUrls.isEmpty());
    }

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
};

QTEST_MAIN(TestUpdatePopup)
#include "tst_updatepopup.moc"
