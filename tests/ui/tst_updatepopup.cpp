// The update popup.
#include "core/TextCatalogue.h"
#include "services/TNewVer.h"
#include "support/SilentServer.h"
#include "support/ui/WindowFixture.h"
#include "ui/Workspace.h"

#include <QElapsedTimer>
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
};

QTEST_MAIN(TestUpdatePopup)
#include "tst_updatepopup.moc"
