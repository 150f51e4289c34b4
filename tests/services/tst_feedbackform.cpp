// The feedback window against a local feedback service over real HTTP.
#include "core/TextCatalogue.h"
#include "services/MarkPanel.h"
#include "services/TFeedbackForm.h"
#include "support/EndlessAnswer.h"
#include "support/LocalHttpServer.h"
#include "support/ScriptedDialogs.h"
#include "support/SilentServer.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The languages folder is fixed at build time from the source tree, so the tests load the language
// files that ship with the program.
const QString shippedLanguages = QStringLiteral(TALVARO_SOURCE_DIR "/resources/Languages");

// A feedback service answering every post with the current text of answer.
class FeedbackService
{
public:
    // The handler captures this and reads m_answer only when a request arrives. The constructor
    // starts the server and then points TALVARO_FEEDBACK_URL at it, so each test creates the
    // service before the Form whose sends should reach it.
    explicit FeedbackService(QByteArray answer) : m_answer(std::move(answer))
    {
        m_server.server().Post("/feedback", [this](const httplib::Request &, httplib::Response &res) {
            res.set_content(m_answer.toStdString(), "text/plain");
        });
        m_server.start();
        qputenv("TALVARO_FEEDBACK_URL", (m_server.baseUrl() + QStringLiteral("/feedback")).toUtf8());
    }
    // This returns the requests the local server has recorded so far, in arrival order, so
    // repeated sends can be counted.
    QList<LocalHttpServer::Received> received() const { return m_server.received(); }

private:
    LocalHttpServer m_server;
    const QByteArray m_answer;
};

// The ScriptedDialogs member records each message box the form would show, so tests can check
// caption, text and icon. The QPointer turns null once the form deletes itself after closing.
struct Form
{
    TextCatalogue catalogue;
    ScriptedDialogs dialogs;
    QPointer<TFeedbackForm> form;

    explicit Form(int languageId = 1033)
    {
        // The catalogue must be loaded before the form is built, because the form takes its
        // captions from it. Tests pass 1031 to get the German texts checked in
        // translatedMarkCarriesTheEnglishOne.
        catalogue.LoadLanguage(shippedLanguages, QString(), languageId);
        form = new TFeedbackForm(catalogue, dialogs);
        form->show();
    }
    // Deleting through a null QPointer does nothing, so a form that has already closed and freed
    // itself is not deleted twice.
    ~Form() { delete form.data(); }

    // Presses "Send" and waits until the answer (or its absence) has been dealt with.
    bool send()
    {
        form->BitBtn1Click();
        // The wait ends when the form is gone or no longer sending, and it holds for at most 60 s;
        // a false result fails the calling QVERIFY. When validation refuses the send, sending() is
        // already false and this returns at once.
        return QTest::qWaitFor([this] { return form.isNull() || !form->sending(); }, 60000);
    }
};

} // namespace

class TestFeedbackForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void windowAsDesigned()
    {
        Form f;
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Talvaro feedback"));
        QCOMPARE(f.form->likePanel()->text(), QStringLiteral("I like it!"));
        QCOMPARE(f.form->dislikePanel()->text(), QStringLiteral("I dislike it!"));
        QCOMPARE(f.form->sendButton()->text(), QStringLiteral("Send"));
        QCOMPARE(f.form->emailEdit()->maxLength(), 100);
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(f.form->minimumSize(), f.form->maximumSize()); // fixed size
        // Every widget reachable with Tab must offer a screen reader an accessible name or a text.
        // The object name in the failure message shows which widget lacks one.
        for (QWidget *w : f.form->findChildren<QWidget *>()) {
            if (w->focusPolicy() & Qt::TabFocus)
                QVERIFY2(!w->accessibleName().isEmpty() || !w->property("text").toString().isEmpty(),
                         qPrintable(w->objectName()));
        }
    }

    void sendsTheFormAndSucceedsOnOK()
    {
        // The service's "OK" may end in a line break and still count as success.
        FeedbackService service("OK\r\n");
        Form f;
        QTest::mouseClick(f.form->likePanel(), Qt::LeftButton);
        f.form->messageEdit()->setPlainText(QStringLiteral("  Great & fast \n"));
        f.form->emailEdit()->setText(QStringLiteral(" ann.b+t@mail-host.example.co "));
        QTest::mouseClick(f.form->sendButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(f.form.isNull() || !f.form->sending(), 20000);
        const QList<LocalHttpServer::Received> got = service.received();
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].method, QByteArray("POST"));
        // The body is form-encoded: spaces become "+" and "&", "!", "+" and "@" are
        // percent-encoded. The message and e-mail are trimmed, and the mark's text comes first,
        // separated from the message by a CR (%0D).
        QCOMPARE(got[0].body, QByteArray("cmd=feedback&appname=ORVELTA+-+Talvaro&version=4.3"
                                         "&feedback=I+like+it%21%0DGreat+%26+fast"
                                         "&email=ann.b%2Bt%40mail-host.example.co"));
        // The request asks the server to close the connection after its answer.
        QCOMPARE(got[0].headers.value("connection"), QByteArray("close"));
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Success"));
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("Your feedback is received.\r\rThank you!"));
        QCOMPARE(f.dialogs.messages[0].icon, DialogService::Icon::Information);
        // After success the window closes and frees itself, which turns the QPointer null.
        QTRY_VERIFY(f.form.isNull()); // closed and freed
    }

    void translatedMarkCarriesTheEnglishOne()
    {
        FeedbackService service("OK");
        Form f(1031);
        QCOMPARE(f.form->dislikePanel()->text(), QString::fromUtf8("Es gef\xc3\xa4llt mir nicht!"));
        QTest::mouseClick(f.form->dislikePanel(), Qt::LeftButton);
        f.form->messageEdit()->setPlainText(QStringLiteral("Zu leise"));
        QVERIFY(f.send());
        QCOMPARE(service.received().size(), 1);
        // The English mark text leads, followed by the shown German one in parentheses, encoded as
        // UTF-8. With no address entered, the body has no email field.
        QCOMPARE(service.received()[0].body,
                 QByteArray("cmd=feedback&appname=ORVELTA+-+Talvaro&version=4.3"
                            "&feedback=I+dislike+it%21+%28Es+gef%C3%A4llt+mir+nicht%21%29%0DZu+leise"));
        // The box caption comes from the loaded language.
        QCOMPARE(f.dialogs.messages.constFirst().caption, QStringLiteral("Erfolg"));
    }

    void anyOtherAnswerFailsAndKeepsTheWindow_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // The answer is compared case-sensitively, so "ok" counts as a failure just like an error
        // page or an empty body.
        QTest::newRow("lower case") << QByteArray("ok");
        QTest::newRow("an error page") << QByteArray("<html>502 Bad Gateway</html>");
        QTest::newRow("empty") << QByteArray();
    }
    void anyOtherAnswerFailsAndKeepsTheWindow()
    {
        QFETCH(QByteArray, answer);
        FeedbackService service(answer);
        Form f;
        f.form->messageEdit()->setPlainText(QStringLiteral("Hello"));
        f.form->emailEdit()->setText(QStringLiteral("a@b.co"));
        QVERIFY(f.send());
        QCOMPARE(service.received().size(), 1);
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Failure"));
        QCOMPARE(f.dialogs.messages[0].text,
                 QStringLiteral("Something went wrong. Your feedback could not be "
                                "delivered.\r\rPlease try again later."));
        QCOMPARE(f.dialogs.messages[0].icon, DialogService::Icon::Error);
        // The short wait lets a late close show up before the window is checked.
        QTest::qWait(50);
        QVERIFY(!f.form.isNull());
        QCOMPARE(f.form->messageEdit()->toPlainText(), QStringLiteral("Hello"));
        QCOMPARE(f.form->emailEdit()->text(), QStringLiteral("a@b.co"));
        // Send again: a second try goes out.
        QVERIFY(f.send());
        // A failed send leaves the form able to send again, and a second request reaches the
        // server.
        QCOMPARE(service.received().size(), 2);
    }

    void emptyMessageSendsNothing()
    {
        FeedbackService service("OK");
        Form f;
        // A mark with a message of only blanks and line breaks sends nothing and shows no box.
        // Focus moves back to the message field even though it started on the e-mail field.
        QTest::mouseClick(f.form->likePanel(), Qt::LeftButton); // a mark alone is not enough
        f.form->messageEdit()->setPlainText(QStringLiteral("  \n \t\n"));
        f.form->emailEdit()->setFocus();
        QVERIFY(f.send());
        QVERIFY(service.received().isEmpty());
        QVERIFY(f.dialogs.messages.isEmpty());
        QCOMPARE(f.form->focusWidget(), f.form->messageEdit());
    }

    void invalidAddressIsRefused()
    {
        FeedbackService service("OK");
        Form f;
        f.form->messageEdit()->setPlainText(QStringLiteral("Hello"));
        // The address is refused before anything goes out, and focus moves to the e-mail field so
        // it can be corrected.
        f.form->emailEdit()->setText(QStringLiteral("ann@localhost"));
        QVERIFY(f.send());
        QVERIFY(service.received().isEmpty());
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Failure"));
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("Invalid e-mail address!"));
        QCOMPARE(f.form->focusWidget(), f.form->emailEdit());
    }

    // A server that never answers, and one that drips its answer a byte at a time (never
    // silent for as long as the time-out), both fail once the request's deadline (both
    // time-outs) has passed; the window goes on meanwhile.
    void stuckServersFailAtTheDeadline_data()
    {
        QTest::addColumn<bool>("drips");
        QTest::newRow("silent") << false;
        QTest::newRow("dripping") << true;
    }
    void stuckServersFailAtTheDeadline()
    {
        QFETCH(bool, drips);
        // Before the server: its thread may still be dripping while the server stops.
        std::atomic<int> dripped{0};
        SilentServer silent;
        LocalHttpServer dripping;
        // Each chunk comes after a one-second sleep, so the connection is never idle for long, yet
        // the answer never completes.
        dripping.server().Post("/feedback", [&](const httplib::Request &, httplib::Response &res) {
            res.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink &sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1000));
                ++dripped;
                return sink.write("O", 1);
            });
        });
        dripping.start();
        // The row decides which server's address the form posts to.
        qputenv("TALVARO_FEEDBACK_URL",
                ((drips ? dripping.baseUrl() : silent.baseUrl()) + QStringLiteral("/feedback")).toUtf8());
        Form f;
        f.form->messageEdit()->setPlainText(QStringLiteral("Hello"));
        int ticks = 0;
        // The ticker fires every 100 ms only while the event loop runs. Ten or more ticks during
        // the wait in send() show the window kept processing events for at least about a second
        // while the request was stuck.
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(100);
        QVERIFY(f.send());
        // It went out, and no whole answer came.
        QVERIFY(drips ? dripped >= 2 : silent.held() == 1);
        // For the dripping server, at least two bytes went out before the failure; for the silent
        // one, exactly one connection was held.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Failure"));
        QVERIFY(!f.form.isNull());
    }

    // An "OK" followed by no end is no answer of the service: reading stops early (long
    // before the deadline would end it), the feedback counts as not delivered and the window
    // stays.
    void anEndlessAnswerFails()
    {
        LocalHttpServer server;
        const EndlessAnswer endless(server.server(), "/feedback", "OK\r\n");
        server.start();
        qputenv("TALVARO_FEEDBACK_URL", (server.baseUrl() + QStringLiteral("/feedback")).toUtf8());
        Form f;
        f.form->messageEdit()->setPlainText(QStringLiteral("Hello"));
        QVERIFY(f.send());
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Failure"));
        QVERIFY(!f.form.isNull());
        // 64 << 20 is 67,108,864 bytes. Staying below it shows the reader gave up long before the
        // server ran out.
        QVERIFY2(endless.sent() < (qint64(64) << 20), qPrintable(QString::number(endless.sent())));
    }

    // While the answer is awaited "Send" shows "Cancel", which ends the request; closing the
    // window ends it too, and no box follows either.
    void cancelAndClosingEndTheRequest()
    {
        SilentServer silent;
        qputenv("TALVARO_FEEDBACK_URL", (silent.baseUrl() + QStringLiteral("/feedback")).toUtf8());
        Form f;
        f.form->messageEdit()->setPlainText(QStringLiteral("Hello"));
        f.form->BitBtn1Click();
        // The test waits until the silent server holds the connection, so the request is truly in
        // flight when the button is checked.
        QTRY_COMPARE_WITH_TIMEOUT(silent.held(), 1, 10000);
        QCOMPARE(f.form->sendButton()->text(), QStringLiteral("Cancel"));
        // Cancelling takes effect synchronously: sending() is false and the caption is back to
        // "Send" without waiting.
        f.form->sendButton()->click();
        QVERIFY(!f.form->sending());
        QCOMPARE(f.form->sendButton()->text(), QStringLiteral("Send"));

        f.form->BitBtn1Click();
        QTRY_COMPARE_WITH_TIMEOUT(silent.held(), 2, 10000);
        // Closing during the second request frees the window. The 200 ms wait gives a late failure
        // box time to appear, and none must.
        f.form->close();
        QTRY_VERIFY(f.form.isNull());
        QTest::qWait(200);
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    void marksAreExclusive()
    {
        Form f;
        MarkPanel *like = f.form->likePanel();
        MarkPanel *dislike = f.form->dislikePanel();
        // A right press leaves the mark alone. The left press toggles it, and the release does not
        // toggle it again.
        QTest::mousePress(like, Qt::RightButton);
        QVERIFY(!like->isChecked()); // only the left button counts
        QTest::mousePress(like, Qt::LeftButton);
        QVERIFY(like->isChecked());
        QTest::mouseRelease(like, Qt::LeftButton);
        QVERIFY(like->isChecked()); // toggled once, on the press
        QTest::mouseClick(dislike, Qt::LeftButton);
        QVERIFY(dislike->isChecked());
        QVERIFY(!like->isChecked());
        QTest::mouseClick(dislike, Qt::LeftButton);
        QVERIFY(!dislike->isChecked());
        // Clicking the checked dislike panel again unchecks it, which leaves no mark.
        QCOMPARE(f.form->mark(), FeedbackRules::Mark::None);
        // From the keyboard, and as a screen reader presses it.
        like->setFocus();
        // The space key and click() toggle a panel just as the mouse does, and checking one panel
        // still unchecks the other.
        QTest::keyClick(like, Qt::Key_Space);
        QVERIFY(like->isChecked());
        dislike->click();
        QVERIFY(dislike->isChecked());
        QVERIFY(!like->isChecked());
    }

    void escapeCloses_data()
    {
        QTest::addColumn<QString>("where");
        // These are the widgets' object names, found with findChild. Escape must close and free
        // the window from each of them.
        QTest::newRow("message") << "Memo1";
        QTest::newRow("e-mail") << "Edit1";
        QTest::newRow("Send") << "BitBtn1";
    }
    void escapeCloses()
    {
        QFETCH(QString, where);
        Form f;
        auto *w = f.form->findChild<QWidget *>(where);
        QVERIFY(w);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(f.form.isNull());
    }

    void messageKeepsTenThousandCharacters()
    {
        Form f;
        // Text longer than 10,000 characters is cut to that length, so 12,000 characters become
        // 10,000.
        f.form->messageEdit()->setPlainText(QString(12000, u'a'));
        QCOMPARE(f.form->messageEdit()->toPlainText().size(), 10000);
    }
};

QTEST_MAIN(TestFeedbackForm)
#include "tst_feedbackform.moc"
