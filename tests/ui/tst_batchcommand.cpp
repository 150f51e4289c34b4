// File > "Batch Conversion..." on the main window: enabled on Classic tabs only, a new
// window each time, and the current tab held while a run converts in it.
#include "batch/BatchSession.h"
#include "batch/TFormBatchConversion.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicFrame.h"
#include "support/FileBytes.h"
#include "support/ui/WindowFixture.h"
#include "ui/TabStrip.h"
#include "ui/Workspace.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestBatchCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void enabledOnClassicTabsOnly()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        QAction *batch = w.menu().batch;
        QCOMPARE(batch->objectName(), u"BatchConversion1"_s);
        QVERIFY(batch->isEnabled());
        w.YeniSekmeOlusturAI();
        QTRY_VERIFY(!batch->isEnabled());
        w.YeniSekmeOlusturReplicate();
        QTRY_VERIFY(!batch->isEnabled());
        w.YeniSekmeOlustur();
        QTRY_VERIFY(batch->isEnabled());

        batch->trigger();
        batch->trigger();
        const QList<TFormBatchConversion *> windows = w.findChildren<TFormBatchConversion *>();
        QCOMPARE(windows.size(), 2);
        for (TFormBatchConversion *window : windows) {
            QVERIFY(window->isVisible());
            QVERIFY(window->isWindow());
        }
    }

    // During a run the tab strip, the keys that step through tabs and the commands that
    // make, close or leave tabs are refused; the run ends in the tab it began in.
    void runHoldsTheCurrentTab()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.YeniSekmeOlustur();
        QTRY_COMPARE(w.workspace().tabCount(), 2);
        FrameBase *held = w.workspace().currentFrame();
        auto *classic = qobject_cast<ClassicFrame *>(held);
        QVERIFY(classic);
        QTRY_VERIFY_WITH_TIMEOUT(classic->voiceList()->count() > 0, 10000);
        const QString doc = m_dir.filePath(u"a.txt"_s);
        QVERIFY(writeBytes(doc, "Held tab."));
        const QString destination = m_dir.filePath(u"out"_s);

        TFormBatchConversion *window = w.openBatchConversion();
        window->addFiles({doc, doc});
        window->destinationEdit()->setText(destination);
        QList<bool> enabledDuring;
        FrameBase *afterKeys = nullptr;
        connect(window, &TFormBatchConversion::rowStarted, this, [&](int row) {
            if (row != 1)
                return;
            for (QAction *a : {w.menu().newClassic, w.menu().closeTab, w.menu().exit, w.menu().openAiApi})
                enabledDuring.append(a->isEnabled());
            enabledDuring.append(w.tabStrip()->isEnabled());
            // The keys reach the window's shortcuts only while it is the active one.
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QTest::keyClick(&w, Qt::Key_PageUp, Qt::ControlModifier);
            QTest::mouseClick(w.tabStrip()->tabBar(), Qt::LeftButton, {},
                              w.tabStrip()->tabBar()->tabRect(0).center());
            QCoreApplication::processEvents();
            afterKeys = w.workspace().currentFrame();
            QVERIFY(!w.close());
        });
        window->convert();

        QCOMPARE(enabledDuring, (QList<bool>{false, false, false, false, false}));
        QCOMPARE(afterKeys, held);
        QCOMPARE(w.workspace().currentFrame(), held);
        QCOMPARE(held->memo()->toPlainText(), u"Held tab."_s);
        QCOMPARE(folderEntries(destination), (QStringList{u"a (2).mp3"_s, u"a.mp3"_s}));
        QVERIFY(w.isVisible());

        // Afterwards everything is back.
        QVERIFY(!w.batchSession().running());
        for (QAction *a : {w.menu().newClassic, w.menu().closeTab, w.menu().exit, w.menu().openAiApi})
            QVERIFY(a->isEnabled());
        QVERIFY(w.tabStrip()->isEnabled());
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_PageUp, Qt::ControlModifier);
        QTRY_VERIFY(w.workspace().currentFrame() != held);
    }
};

QTEST_MAIN(TestBatchCommand)
#include "tst_batchcommand.moc"
