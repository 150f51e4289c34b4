// The tabbed workspace: creating, switching and closing tabs of the three kinds, the
// menu items and key pages that follow the current kind, and the option rows.
#include "shell/FrameBase.h"
#include "shell/MemoEditor.h"
#include "support/ui/WindowFixture.h"
#include "ui/KeySettingsPage.h"
#include "ui/TabStrip.h"
#include "ui/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Reads a caption by position in the bar, not by frame index, so after a close the positions and
// the "New N" numbers can differ.
QString captionOf(TAppForm &w, int tab)
{
    return w.tabStrip()->tabBar()->tabText(tab);
}

// Waits until the tab-change timer has done its work: a loaded machine can take longer than
// its interval to get to it.
void settle(TAppForm &w)
{
    // Runs pending events first, so work queued by a tab change just requested gets to start the
    // timer before the wait below checks it.
    QCoreApplication::processEvents();
    // The timer is found by object name. If it is missing, QVERIFY records a failure and returns
    // from this helper, not from the calling test.
    const auto *timer = w.findChild<QTimer *>(QStringLiteral("TimerTabChanged"));
    QVERIFY(timer);
    // Polls until the timer is no longer running, using QTRY_VERIFY's default timeout.
    QTRY_VERIFY(!timer->isActive());
}

// Selects by bar position and then waits for the tab-change handling, so callers can check the new
// current frame at once.
void switchTo(TAppForm &w, int tab)
{
    w.tabStrip()->tabBar()->setCurrentIndex(tab);
    settle(w);
}

// Uses isHidden rather than isVisible, so rows of a frame on a tab not shown still count if they
// were not hidden explicitly. Names come in the frame's own row order.
QStringList visibleRowNames(FrameBase *frame)
{
    QStringList names;
    for (QWidget *row : frame->rowsInOrder())
        if (!row->isHidden())
            names.append(row->objectName());
    return names;
}

} // namespace

class TestWorkspace : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The starting state is one tab, "New 1", holding frame 1 with the Classic panel. The
    // placeholder text is fully selected, and its length, 23 characters, is shown in the counter
    // label.
    void firstTabIsClassicNewOne()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        QCOMPARE(w.windowTitle(), QStringLiteral("ORVELTA - Talvaro"));
        QCOMPARE(w.workspace().tabCount(), 1);
        QCOMPARE(captionOf(w, 0), QStringLiteral("New 1"));
        FrameBase *frame = w.workspace().currentFrame();
        QCOMPARE(frame->tag(), 1);
        QCOMPARE(frame->objectName(), QStringLiteral("Frame1"));
        QVERIFY(frame->findChild<QWidget *>(QStringLiteral("PanelClassic")));
        QCOMPARE(frame->memo()->toPlainText(), QStringLiteral("Write something here..."));
        QCOMPARE(frame->memo()->textCursor().selectedText(), QStringLiteral("Write something here..."));
        QCOMPARE(frame->counterLabel()->text(), QStringLiteral("23"));
        // Only the sound level bar moved from its design position, so it alone is stored.
        QCOMPARE(fx.settingsText().trimmed(), QStringLiteral("[Settings]\nVolume=100"));
    }

    // Frame indices are not reused. Frames 1, 2 and 3 are made, and the tab at position 1 (frame
    // 2) is closed. The next tab then gets index 4, its caption reads "New 4", table slot 2 stays
    // empty, and three frames remain.
    void indicesAreNotReused()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.YeniSekmeOlustur();
        w.YeniSekmeOlustur();
        switchTo(w, 1);
        QCOMPARE(w.workspace().CurrentFrameIndex(), 2);
        w.menu().closeTab->trigger();
        w.YeniSekmeOlustur();
        QCOMPARE(w.workspace().CurrentFrameIndex(), 4);
        QCOMPARE(w.workspace().currentFrame()->objectName(), QStringLiteral("Frame4"));
        QCOMPARE(captionOf(w, 2), QStringLiteral("New 4"));
        QCOMPARE(w.workspace().frame(2), nullptr);
        QCOMPARE(w.workspace().frames().size(), 3);
    }

    // With frames 1, 2 and 3 and the middle tab current, the bar's close signal for position 1
    // leaves two tabs. Frame 3 is then current at position 1, and the focus lands in its memo.
    void closingTheMiddleTabActivatesItsRightNeighbour()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.YeniSekmeOlustur();
        w.YeniSekmeOlustur();
        switchTo(w, 1);
        Q_EMIT w.tabStrip()->tabBar()->tabCloseRequested(1);
        settle(w);
        QCOMPARE(w.workspace().tabCount(), 2);
        QCOMPARE(w.workspace().CurrentFrameIndex(), 3);
        QCOMPARE(w.tabStrip()->tabBar()->currentIndex(), 1);
        QTRY_COMPARE(w.focusWidget(), static_cast<QWidget *>(w.workspace().currentFrame()->memo()));
    }

    // The single tab is closed once by its close button and once through the menu.
    void closingTheLastTabEndsTheProgram_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("close button") << false;
        QTest::newRow("File > Close Tab") << true;
    }
    // Closing the only tab asks the shell to quit exactly once instead of removing the tab, so one
    // tab is still counted afterwards.
    void closingTheLastTabEndsTheProgram()
    {
        QFETCH(bool, byMenu);
        WindowFixture fx;
        TAppForm &w = fx.start();
        if (byMenu)
            w.menu().closeTab->trigger();
        else
            Q_EMIT w.tabStrip()->tabBar()->tabCloseRequested(0);
        QCOMPARE(fx.shell.quitRequests, 1);
        QCOMPARE(w.workspace().tabCount(), 1);
    }

    // The match on DefaultNewTab is case-sensitive, so "openai" falls back to a Classic panel.
    void defaultNewTabDecidesTheAddButton_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("panel");
        QTest::newRow("OpenAI") << "OpenAI"
                                << "PanelOpenAI";
        QTest::newRow("Replicate") << "Replicate"
                                   << "PanelReplicate";
        QTest::newRow("Classic") << "Classic"
                                 << "PanelClassic";
        QTest::newRow("lower case is not OpenAI") << "openai"
                                                  << "PanelClassic";
    }
    // The stored value sets both the first tab's kind and the kind the add button makes. The
    // Classic default menu item is checked only when that kind is Classic.
    void defaultNewTabDecidesTheAddButton()
    {
        QFETCH(QString, stored);
        QFETCH(QString, panel);
        WindowFixture fx;
        fx.presetSettings(QStringLiteral("[Settings]\nDefaultNewTab=%1\n").arg(stored));
        TAppForm &w = fx.start();
        QVERIFY(w.workspace().currentFrame()->findChild<QWidget *>(panel));
        w.tabStrip()->addButton()->click();
        settle(w);
        QCOMPARE(w.workspace().tabCount(), 2);
        QVERIFY(w.workspace().currentFrame()->findChild<QWidget *>(panel));
        const bool classic = panel == QLatin1String("PanelClassic");
        QCOMPARE(w.menu().defaultClassic->isChecked(), classic);
    }

    // A Replicate tab shows its page. An OpenAI tab made after it swaps the pages, checks the
    // OpenAI item and disables the silence item. Only the OpenAI tab is settled before the checks.
    void openAiTabShowsItsPageAndHidesTheOther()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.YeniSekmeOlusturReplicate();
        QVERIFY(w.replicatePage()->isVisible());
        w.YeniSekmeOlusturAI();
        settle(w);
        QVERIFY(w.openAiPage()->isVisible());
        QVERIFY(!w.replicatePage()->isVisible());
        QVERIFY(w.menu().openAiApi->isChecked());
        QVERIFY(!w.menu().silence->isEnabled());
        // The page stands at the very top, above the tab strip.
        QVERIFY(w.openAiPage()->geometry().bottom() <= w.tabStrip()->geometry().top());

        // Back on the Classic tab both pages go.
        switchTo(w, 0);
        QVERIFY(!w.openAiPage()->isVisible());
        QVERIFY(!w.replicatePage()->isVisible());
        QVERIFY(!w.menu().openAiApi->isChecked());
    }

    // Choosing the Replicate item while a Classic tab is current makes a new Replicate tab rather
    // than changing the current one, so the count goes from 1 to 2.
    void replicateApiOnAClassicTabOpensAReplicateTab()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.menu().replicateApi->trigger();
        settle(w);
        QCOMPARE(w.workspace().tabCount(), 2);
        QVERIFY(w.workspace().currentFrame()->findChild<QWidget *>(QStringLiteral("PanelReplicate")));
        QVERIFY(w.replicatePage()->isVisible());
        QVERIFY(w.menu().replicateApi->isChecked());
        // Choosing it again hides the page and keeps the tab.
        w.menu().replicateApi->trigger();
        QVERIFY(!w.replicatePage()->isVisible());
        QCOMPARE(w.workspace().tabCount(), 2);
    }

    // One tab of each kind exists before the options item is unchecked, and each then keeps only
    // its kind's panel row. Rechecking restores rows in each frame's order: five for Classic, and
    // four each for OpenAI and Replicate, the latter ending with the status bar.
    void optionsHideAndRestoreTheRows()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.YeniSekmeOlusturAI();
        w.YeniSekmeOlusturReplicate();
        const QList<FrameBase *> frames = w.workspace().frames();
        // The item starts checked, so one trigger turns it off.
        w.menu().options->trigger(); // unchecks
        QVERIFY(!w.menu().options->isChecked());
        QCOMPARE(visibleRowNames(frames[0]), QStringList{"PanelClassic"});
        QCOMPARE(visibleRowNames(frames[1]), QStringList{"PanelOpenAI"});
        QCOMPARE(visibleRowNames(frames[2]), QStringList{"PanelReplicate"});

        // A Classic tab made now starts without its rows; a cloud tab shows its own.
        w.YeniSekmeOlustur();
        QCOMPARE(visibleRowNames(w.workspace().currentFrame()), QStringList{"PanelClassic"});
        w.YeniSekmeOlusturAI();
        QCOMPARE(visibleRowNames(w.workspace().currentFrame()).size(), 4);

        w.menu().options->trigger();
        QCOMPARE(visibleRowNames(frames[0]),
                 (QStringList{"Panel5", "Panel8", "Panel2", "Panel6", "PanelClassic"}));
        QCOMPARE(visibleRowNames(frames[1]), (QStringList{"Panel3", "Panel2", "Panel1", "PanelOpenAI"}));
        QCOMPARE(visibleRowNames(frames[2]),
                 (QStringList{"Panel3", "Panel1", "PanelReplicate", "StatusBar1"}));
    }

    // The rows show the volume bar moving in steps of five. 42 lands on position 8 and is written
    // back as 40, and 100 is position 20. Letters fall back to 100, speed 15 is cut to the bar's
    // end at 10, and hexadecimal 0x3 and 0x64 are read as 3 and 100.
    void storedSpeechSettingsAreClamped_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("volumeBar");
        QTest::addColumn<QString>("storedVolume");
        QTest::addColumn<QString>("storedSpeed");
        QTest::newRow("42 is position 8") << "Volume=42" << 0 << 8 << "40"
                                          << "";
        QTest::newRow("letters are the default") << "Volume=abc" << 0 << 20 << "100"
                                                 << "";
        QTest::newRow("speed beyond the bar") << "Speed=15\nVolume=100" << 10 << 20 << "100"
                                              << "10";
        QTest::newRow("hexadecimal") << "Speed=0x3\nVolume=0x64" << 3 << 20 << "100"
                                     << "3";
    }
    // Both sides of the clamping are checked: TrackBar1 for speed and TrackBar3 for volume after
    // loading, and the strings the settings hold after start-up.
    void storedSpeechSettingsAreClamped()
    {
        QFETCH(QString, ini);
        QFETCH(int, speed);
        QFETCH(int, volumeBar);
        QFETCH(QString, storedVolume);
        QFETCH(QString, storedSpeed);
        WindowFixture fx;
        fx.presetSettings(QStringLiteral("[Settings]\n") + ini + QLatin1Char('\n'));
        TAppForm &w = fx.start();
        FrameBase *frame = w.workspace().currentFrame();
        QCOMPARE(frame->findChild<QSlider *>(QStringLiteral("TrackBar1"))->value(), speed);
        QCOMPARE(frame->findChild<QSlider *>(QStringLiteral("TrackBar3"))->value(), volumeBar);
        QCOMPARE(w.settings().readString(QStringLiteral("Volume")), storedVolume);
        QCOMPARE(w.settings().readString(QStringLiteral("Speed")), storedSpeed);
    }

    // Only an exact, case-sensitive caption restores a format. Other text in another case, or an
    // unknown caption, leaves "48kHz 16Bit Mono" selected.
    void formatIsRestoredByExactCaption_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("exact") << "22kHz 16Bit Stereo"
                               << "22kHz 16Bit Stereo";
        QTest::newRow("other case") << "22khz 16bit stereo"
                                    << "48kHz 16Bit Mono";
        QTest::newRow("unknown") << "96kHz"
                                 << "48kHz 16Bit Mono";
    }
    void formatIsRestoredByExactCaption()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        WindowFixture fx;
        fx.presetSettings(QStringLiteral("[Settings]\nFormat=%1\n").arg(stored));
        TAppForm &w = fx.start();
        auto *formats = w.workspace().currentFrame()->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        QCOMPARE(formats->currentText(), shown);
    }

    // Word wrap is on only for exactly "ON"; lower-case "on" counts as off.
    void wordWrapNeedsExactlyOn_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("ON") << "ON" << true;
        QTest::newRow("on") << "on" << false;
        QTest::newRow("OFF") << "OFF" << false;
    }
    // The menu check and the memo's wrap mode must both follow the stored value.
    void wordWrapNeedsExactlyOn()
    {
        QFETCH(QString, stored);
        QFETCH(bool, on);
        WindowFixture fx;
        fx.presetSettings(QStringLiteral("[Settings]\nWordWrap=%1\n").arg(stored));
        TAppForm &w = fx.start();
        QCOMPARE(w.menu().wordWrap->isChecked(), on);
        QCOMPARE(w.workspace().currentFrame()->memo()->lineWrapMode() != QPlainTextEdit::NoWrap, on);
    }

    // Triggering the Replicate default writes "Replicate" and takes the check off Classic, so only
    // one default item is checked at a time.
    void defaultNewTabMenuWritesTheSetting()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.menu().defaultReplicate->trigger();
        QCOMPARE(w.settings().readString(QStringLiteral("DefaultNewTab")), QStringLiteral("Replicate"));
        QVERIFY(w.menu().defaultReplicate->isChecked());
        QVERIFY(!w.menu().defaultClassic->isChecked());
    }

    // Setting LastFrameIndex two below FrameTableSize leaves one free slot, so the next tab takes
    // FrameTableSize - 1. The Classic and OpenAI tries after it add no tab and raise one message
    // each, two in all, the first being the restart notice. The current index does not move.
    void aFullFrameTableRefusesNewTabs()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.workspace().LastFrameIndex = Workspace::FrameTableSize - 2;
        w.YeniSekmeOlustur();
        QCOMPARE(w.workspace().CurrentFrameIndex(), Workspace::FrameTableSize - 1);
        QCOMPARE(w.workspace().tabCount(), 2);
        w.YeniSekmeOlustur();
        w.YeniSekmeOlusturAI();
        QCOMPARE(w.workspace().tabCount(), 2);
        QCOMPARE(fx.dialogs.messages.size(), 2);
        QCOMPARE(fx.dialogs.messages[0].text,
                 QStringLiteral("No more tabs can be opened until Talvaro is restarted."));
        QCOMPARE(w.workspace().CurrentFrameIndex(), Workspace::FrameTableSize - 1);
    }

    // After YeniSekmeOlustur, frame 2 is current. A right click at the centre of tab 0 makes frame
    // 1 current.
    void rightClickActivatesATab()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.YeniSekmeOlustur();
        QTabBar *bar = w.tabStrip()->tabBar();
        QTest::mouseClick(bar, Qt::RightButton, {}, bar->tabRect(0).center());
        settle(w);
        QCOMPARE(w.workspace().CurrentFrameIndex(), 1);
    }

    // From the OpenAI tab (frame 2, the last of two), Ctrl+PageDown reaches frame 1 and
    // Ctrl+PageUp returns to frame 2. With two tabs, either key moves to the other tab.
    void keyboardMovesBetweenTabs()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.YeniSekmeOlusturAI();
        // The window is activated so the key clicks reach its shortcuts.
        w.activateWindow();
        QTest::keyClick(&w, Qt::Key_PageDown, Qt::ControlModifier);
        settle(w);
        QCOMPARE(w.workspace().CurrentFrameIndex(), 1);
        QTest::keyClick(&w, Qt::Key_PageUp, Qt::ControlModifier);
        settle(w);
        QCOMPARE(w.workspace().CurrentFrameIndex(), 2);
    }

    // startWindowMove is swapped for a counter, so the test counts hand-overs instead of really
    // moving the window. The press point, ten pixels from the strip's right edge, is checked to
    // lie outside the tab bar.
    void draggingTheEmptyStripMovesOnlyAfterThePointerMoves()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.resize(800, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TabStrip *strip = w.tabStrip();
        int moves = 0;
        strip->startWindowMove = [&moves] { ++moves; };
        const QPoint empty(strip->width() - 10, strip->height() / 2);
        QVERIFY(!strip->tabBar()->geometry().contains(empty));
        // A click and a double click: no move, and the window is maximised.
        QTest::mousePress(strip, Qt::LeftButton, {}, empty);
        QTest::mouseRelease(strip, Qt::LeftButton, {}, empty);
        QTest::mouseDClick(strip, Qt::LeftButton, {}, empty);
        QCOMPARE(moves, 0);
        QTRY_VERIFY(w.isMaximized());
        // A press and a drag of a few pixels hands the window to the move.
        QTest::mousePress(strip, Qt::LeftButton, {}, empty);
        // The move events are built by hand so they carry the left button as held. A one-pixel
        // move stays within the drag distance and starts no move.
        QMouseEvent drag(QEvent::MouseMove, QPointF(empty + QPoint(-1, 0)),
                         strip->mapToGlobal(QPointF(empty + QPoint(-1, 0))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(strip, &drag);
        QCOMPARE(moves, 0);
        // Going startDragDistance plus 5 pixels to the left passes the threshold, and exactly one
        // move is handed over.
        const QPoint far = empty + QPoint(-QApplication::startDragDistance() - 5, 0);
        QMouseEvent dragFar(QEvent::MouseMove, QPointF(far), strip->mapToGlobal(QPointF(far)), Qt::NoButton,
                            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &dragFar);
        QCOMPARE(moves, 1);
        QTest::mouseRelease(strip, Qt::LeftButton, {}, far);
    }

    // Both close buttons show at normal tab width. A style sheet forcing 30-pixel tabs hides both,
    // and clearing the sheet shows them again.
    void closeButtonHidesOnATabTooNarrowForIt()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.resize(800, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.YeniSekmeOlustur();
        QTabBar *bar = w.tabStrip()->tabBar();
        const auto closeShown = [bar](int i) { return bar->tabButton(i, QTabBar::RightSide)->isVisible(); };
        QTRY_VERIFY(closeShown(0) && closeShown(1));
        // A theme that draws narrow tabs: 30 pixels leave no room for a close button.
        bar->setStyleSheet(QStringLiteral("QTabBar::tab { width: 30px; }"));
        // The wait for the 30-pixel width comes first, so the visibility check runs after the
        // restyle has been laid out.
        QTRY_COMPARE(bar->tabRect(0).width(), 30);
        QTRY_VERIFY(!closeShown(0) && !closeShown(1));
        bar->setStyleSheet(QString());
        QTRY_VERIFY(closeShown(0) && closeShown(1));
    }

    // The last tab's rectangle is shifted by the bar's position so it can be compared with the add
    // button's geometry. The button must start at or right of the tab's right edge, less than 20
    // pixels away.
    void addButtonStandsRightOfTheLastTab()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.YeniSekmeOlustur();
        QTabBar *bar = w.tabStrip()->tabBar();
        const QRect last = bar->tabRect(bar->count() - 1).translated(bar->pos());
        const QRect add = w.tabStrip()->addButton()->geometry();
        const QString where =
            QStringLiteral("last tab ends at %1, add button starts at %2").arg(last.right()).arg(add.left());
        QVERIFY2(add.left() >= last.right() && add.left() - last.right() < 20, qPrintable(where));
    }
};

// QTEST_MAIN supplies main with a QApplication, which the widgets these tests build need.
QTEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
