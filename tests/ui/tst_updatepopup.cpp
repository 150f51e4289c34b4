// The update popup.
#include "core/TextCatalogue.h"
#include "services/TNewVer.h"
#include "shell/LinkButton.h"
#include "support/SilentServer.h"
#include "support/ui/WindowFixture.h"
#include "ui/Workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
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

void showActive(QWidget *w)
{
    w->show();
    // On a loaded machine (the sanitizers' build, other tests beside) a window can take more
    // than a moment to become active, or lose it to one shown just before: ask again while
    // waiting.
    const bool active = QTest::qWaitFor(
        [w] {
            if (!w->isActiveWindow())
                w->activateWindow();
            return w->isActiveWindow();
        },
        30000);
    if (!active)
        qFatal("a window never became active");
}

// A popup shown over a window whose field has the focus, then given the focus as F6 gives
// it.
struct FocusedPopup : Popup
{
    FocusedPopup()
    {
        showActive(&window);
        field->setFocus();
        if (!QTest::qWaitFor([this] { return popup && popup->isVisible(); }))
            qFatal("the popup never showed");
        showActive(popup);
        popup->link()->setFocus(Qt::TabFocusReason);
    }
    QWidget window;
    QLineEdit *field = new QLineEdit(&window);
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
        // Its lines, wrapped or not, are shown whole.
        QVERIFY2(p.popup->link()->height() >= p.popup->link()->heightForWidth(p.popup->link()->width()),
                 qPrintable(QStringLiteral("%1 high, its text needs %2")
                                .arg(p.popup->link()->height())
                                .arg(p.popup->link()->heightForWidth(p.popup->link()->width()))));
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

    // Tab moves between the link and the close button; Escape closes the popup and gives the
    // focus back to where it was.
    void keyboardReachesLinkAndClose()
    {
        FocusedPopup p;
        QCOMPARE(QApplication::focusWidget(), p.popup->link());
        QTest::keyClick(p.popup->link(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), p.popup->closeButton());
        QTest::keyClick(p.popup->closeButton(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), p.popup->link());
        QTest::keyClick(p.popup->link(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), p.popup->closeButton());
        QTest::keyClick(p.popup->closeButton(), Qt::Key_Escape);
        QTRY_VERIFY(p.popup.isNull());
        QTRY_COMPARE(QApplication::focusWidget(), p.field);
        QVERIFY(p.shell.openedUrls.isEmpty());
    }

    void enterAndSpaceUseTheControl_data()
    {
        QTest::addColumn<bool>("onLink");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Enter on the link") << true << int(Qt::Key_Return) << true;
        QTest::newRow("Space on the link") << true << int(Qt::Key_Space) << true;
        QTest::newRow("Enter on the close button") << false << int(Qt::Key_Return) << false;
        QTest::newRow("Space on the close button") << false << int(Qt::Key_Space) << false;
    }
    void enterAndSpaceUseTheControl()
    {
        QFETCH(bool, onLink);
        QFETCH(int, key);
        QFETCH(bool, opens);
        FocusedPopup p;
        QWidget *control = onLink ? static_cast<QWidget *>(p.popup->link()) : p.popup->closeButton();
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key(key));
        QTRY_VERIFY(p.popup.isNull());
        QCOMPARE(p.shell.openedUrls.size(), opens ? 1 : 0);
        QTRY_COMPARE(QApplication::focusWidget(), p.field);
    }

    // F6 leaves the popup open and gives the focus back; while the focus is in it, the popup
    // stays past its eleven seconds' pace, and counts on once the focus has gone.
    void focusHoldsTheCountdown()
    {
        FocusedPopup p;
        QTest::qWait(2500);
        QCOMPARE(p.popup->countdown(), TNewVer::seconds);
        QTest::keyClick(p.popup->link(), Qt::Key_F6);
        QTRY_COMPARE(QApplication::focusWidget(), p.field);
        QVERIFY(p.popup);
        QTRY_VERIFY(p.popup->countdown() < TNewVer::seconds);
    }

    // Eleven seconds after it was made the popup folds and closes, pointer or not.
    void closesItselfAfterElevenSeconds()
    {
        QElapsedTimer made;
        made.start();
        Popup p;
        QTRY_VERIFY(p.popup->isVisible()); // shown a moment after it was made
        QVERIFY(QTest::qWaitForWindowExposed(p.popup));
        // The test platform activates every window it shows; on a desktop the popup stays
        // inactive, and the focus elsewhere.
        QWidget elsewhere;
        showActive(&elsewhere);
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
