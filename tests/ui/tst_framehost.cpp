// What the window hands its frames: the key fields as entered, the busy cursor, the
// current tab's frame and the one shared voice.
#include "platform/speech/SpVoice.h"
#include "support/ui/WindowFixture.h"
#include "ui/KeySettingsPage.h"
#include "ui/Workspace.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

// Each test reaches the window only through a FrameHost reference bound to the TAppForm, so only
// what that interface hands out is checked.
class FrameHostTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keysAsEntered()
    {
        WindowFixture fx;
        // The preset file holds only an OpenAI key, so the Replicate key starts empty and the
        // OpenAI one reads back as "sk-stored".
        fx.presetSettings(QStringLiteral("[Settings]\r\nKey=sk-stored\r\n"));
        TAppForm &w = fx.start();
        FrameHost &host = w;
        QCOMPARE(host.openAiKey(), QStringLiteral("sk-stored"));
        QCOMPARE(host.replicateKey(), QString());
        // The typed text counts at once, with no save step between the keystrokes and the read,
        // and the other key is left as it was.
        QTest::keyClicks(w.replicatePage()->keyEdit(), QStringLiteral("r8_typed"));
        QCOMPARE(host.replicateKey(), QStringLiteral("r8_typed"));
        QCOMPARE(host.openAiKey(), QStringLiteral("sk-stored"));
    }

    void busyCursorNestsAndComesBack()
    {
        WindowFixture fx;
        FrameHost &host = fx.start();
        QVERIFY(!QGuiApplication::overrideCursor());
        {
            // Override cursors stack in QGuiApplication: two pushes and one pop leave one still
            // set, which the check after the inner scope relies on.
            BusyCursor outer(host);
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
            {
                BusyCursor inner(host);
                QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
            }
            QVERIFY(QGuiApplication::overrideCursor());
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void currentFrameAndSharedVoice()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        FrameHost &host = w;
        QCOMPARE(host.currentFrame(), w.workspace().currentFrame());
        w.YeniSekmeOlusturAI();
        // QTRY waits for the new OpenAI tab to become the workspace's current frame before it is
        // compared.
        QTRY_COMPARE(host.currentFrame(), w.workspace().frame(w.workspace().CurrentFrameIndex()));
        QCOMPARE(host.currentFrame()->kind(), FrameBase::Kind::OpenAI);
        // The voice is compared by address with the window's "SpVoice1" child, so every frame is
        // handed that same object.
        QCOMPARE(&host.sharedVoice(), w.findChild<SpVoice *>(QStringLiteral("SpVoice1")));
    }
};

QTEST_MAIN(FrameHostTest)
#include "tst_framehost.moc"
