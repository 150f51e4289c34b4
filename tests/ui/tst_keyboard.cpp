// Every command by key: the everyday commands' shortcuts, none taken twice; F10 and the
// menus' mnemonics; Shift+F10; Ctrl+Tab out of the editor, F6 between the window's parts.
#include "services/MarkPanel.h"
#include "services/TFeedbackForm.h"
#include "shell/FrameBase.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicFrame.h"
#include "support/ui/WindowFixture.h"
#include "ui/KeySettingsPage.h"
#include "ui/TabStrip.h"
#include "ui/Workspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace {

// Starts the window and waits until it is active, since window keys only reach an active window;
// qFatal ends the whole run rather than one test.
TAppForm &activeWindow(WindowFixture &fx)
{
    TAppForm &w = fx.start();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        qFatal("the window never became active");
    return w;
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

// The keys of every command the window offers now, with what they belong to.
QMultiMap<QKeySequence, QString> keysInUse(TAppForm &w)
{
    QMultiMap<QKeySequence, QString> keys;
    for (QAction *a : w.findChildren<QAction *>()) {
        // The Edit menu shows the editor's own keys; they act only where the focus is.
        if (a->shortcutContext() == Qt::WidgetShortcut)
            continue;
        for (const QKeySequence &k : a->shortcuts())
            keys.insert(k, a->objectName());
    }
    // Every QShortcut is filed under the one label "window key", so a clash between two of them
    // shows that label twice.
    for (QShortcut *s : w.findChildren<QShortcut *>())
        keys.insert(s->key(), QStringLiteral("window key"));
    // Only the shown tab's buttons are counted, because a tab that is not shown takes no keys.
    for (QAbstractButton *b : w.workspace().currentFrame()->findChildren<QAbstractButton *>())
        if (!b->shortcut().isEmpty())
            keys.insert(b->shortcut(), b->objectName());
    return keys;
}

// The controls Tab stops at in window, in the order it visits them from first.
QList<QWidget *> tabStops(QWidget *window, QWidget *first)
{
    // Walks the focus chain from first until it comes back round to first or ends. It keeps only
    // widgets in the given window that take Tab focus, are visible and enabled, and pass no focus
    // to a proxy, so a proxied widget is not counted twice.
    QList<QWidget *> stops;
    QWidget *w = first;
    do {
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
            !w->focusProxy())
            stops.append(w);
        w = w->nextInFocusChain();
    } while (w && w != first);
    return stops;
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everydayCommandsHaveTheirKeys_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("keys");
        // Each row pairs an action's object name with one of its keys. Exit has two rows, so it
        // must answer both Ctrl+Q and Alt+F4.
        QTest::newRow("New (Classic)") << "NewClassic1" << QKeySequence(Qt::CTRL | Qt::Key_N);
        QTest::newRow("New (OpenAI)") << "NewOpenAI1" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
        QTest::newRow("New (Replicate)") << "NewReplicate1" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R);
        QTest::newRow("Open") << "Open1" << QKeySequence(Qt::CTRL | Qt::Key_O);
        QTest::newRow("Close Tab") << "CloseTab1" << QKeySequence(Qt::CTRL | Qt::Key_W);
        QTest::newRow("Speak") << "SpeakAll2" << QKeySequence(Qt::Key_F5);
        QTest::newRow("Save as MP3") << "SaveasMP32" << QKeySequence(Qt::CTRL | Qt::Key_E);
        QTest::newRow("Save as WAV") << "SaveasWAV2" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E);
        QTest::newRow("Save as TXT") << "SaveasTXT1" << QKeySequence(Qt::CTRL | Qt::Key_S);
        QTest::newRow("Batch Conversion") << "BatchConversion1" << QKeySequence(Qt::CTRL | Qt::Key_B);
        QTest::newRow("Exit") << "Exit1" << QKeySequence(Qt::CTRL | Qt::Key_Q);
        QTest::newRow("Exit, the window's key") << "Exit1" << QKeySequence(Qt::ALT | Qt::Key_F4);
        QTest::newRow("Silence") << "Silence1" << QKeySequence(Qt::CTRL | Qt::Key_I);
        QTest::newRow("Word Wrap") << "WordWrap1" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W);
        QTest::newRow("Help") << "OnlineHelp1" << QKeySequence(Qt::Key_F1);
        QTest::newRow("Pronunciation Dictionary")
            << "PronunciationDictionary1" << QKeySequence(Qt::CTRL | Qt::Key_D);
    }
    void everydayCommandsHaveTheirKeys()
    {
        QFETCH(QString, item);
        QFETCH(QKeySequence, keys);
        WindowFixture fx;
        TAppForm &w = activeWindow(fx);
        auto *action = w.findChild<QAction *>(item);
        QVERIFY(action);
        QSignalSpy triggered(action, &QAction::triggered);
        // Typed with the focus in the editor, where most work is done.
        w.workspace().currentFrame()->memo()->setFocus();
        QTest::keySequence(&w, keys);
        // Exactly one trigger: a key that also fired something else, or fired twice, would show up
        // here or in the check for shared keys.
        QCOMPARE(triggered.size(), 1);
    }

    void noTwoCommandsShareAKey()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        // Each kind of tab is made current in turn, because the buttons counted are the current
        // frame's. The failure message names every owner of the clashing key.
        for (auto make : {&TAppForm::YeniSekmeOlustur, &TAppForm::YeniSekmeOlusturAI,
                          &TAppForm::YeniSekmeOlusturReplicate}) {
            (w.*make)();
            const QMultiMap<QKeySequence, QString> keys = keysInUse(w);
            for (const QKeySequence &k : keys.uniqueKeys())
                QVERIFY2(keys.count(k) == 1,
                         qPrintable(k.toString() + u": " + QStringList(keys.values(k)).join(u", ")));
        }
    }

    // The Classic tab's Pause and Stop buttons answer to F7 and Escape; a tab not shown
    // takes no keys.
    void pauseAndStopByKey()
    {
        WindowFixture fx;
        TAppForm &w = activeWindow(fx);
        // The window opens on a Classic tab, and YeniSekmeOlustur adds a second one. qobject_cast
        // gives null for any other kind, which the QVERIFY catches.
        auto *first = qobject_cast<ClassicFrame *>(w.workspace().currentFrame());
        w.YeniSekmeOlustur();
        auto *second = qobject_cast<ClassicFrame *>(w.workspace().currentFrame());
        QVERIFY(first && second && first != second);
        // The buttons are enabled first, because a disabled button's shortcut does not click it.
        for (auto *b :
             {first->pauseButton(), first->stopButton(), second->pauseButton(), second->stopButton()})
            b->setEnabled(true);
        // This spy watches the hidden first tab's Pause button; its count stays at zero, so only
        // the shown tab answers F7.
        QSignalSpy pausedFirst(first->pauseButton(), &QPushButton::clicked);
        QSignalSpy paused(second->pauseButton(), &QPushButton::clicked);
        QSignalSpy stopped(second->stopButton(), &QPushButton::clicked);
        second->memo()->setFocus();
        QTest::keyClick(&w, Qt::Key_F7);
        QTRY_COMPARE(paused.size(), 1);
        QTest::keyClick(&w, Qt::Key_Escape);
        QTRY_COMPARE(stopped.size(), 1);
        QCOMPARE(pausedFirst.size(), 0);
    }

    void f10AndMnemonicsOpenTheMenus()
    {
        WindowFixture fx;
        TAppForm &w = activeWindow(fx);
        QMenuBar *bar = w.menuBar();
        QTest::keyClick(&w, Qt::Key_F10);
        QTRY_VERIFY(bar->actions().at(0)->menu()->isVisible());
        // The first Escape closes the open menu; the second, sent to the bar, leaves the bar's
        // keyboard mode.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTest::keyClick(bar, Qt::Key_Escape);
        QTRY_VERIFY(!bar->actions().at(0)->menu()->isVisible());

        w.workspace().currentFrame()->memo()->setFocus();
        // Alt+H is typed with the focus in the editor, and it opens the bar's last menu.
        QTest::keyClick(&w, Qt::Key_H, Qt::AltModifier); // "&Help"
        QTRY_VERIFY(bar->actions().last()->menu()->isVisible());
        // In the open menu its items' mnemonics choose: "Send &Feedback..." opens its window.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_F);
        QTRY_VERIFY(QApplication::activeModalWidget());
        QCOMPARE(QApplication::activeModalWidget()->objectName(), QStringLiteral("FeedbackForm"));
        QApplication::activeModalWidget()->close();
    }

    void shiftF10OpensTheEditorsMenu()
    {
        WindowFixture fx;
        TAppForm &w = activeWindow(fx);
        MemoEditor *memo = w.workspace().currentFrame()->memo();
        memo->setFocus();
        QMenu *shown = nullptr;
        // The timer fires even if the context menu runs its own event loop. It records the popup
        // and closes it so that keyClick can return.
        QTimer::singleShot(50, [&shown] {
            shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (shown)
                shown->close();
        });
        QTest::keyClick(&w, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(shown);
        QCOMPARE(shown, w.menu().editorMenu);
    }

    // Tab types a tab, as in any text editor; Ctrl+Tab and Ctrl+Shift+Tab leave for the
    // next and the previous tab.
    void ctrlTabLeavesTheEditor()
    {
        WindowFixture fx;
        TAppForm &w = activeWindow(fx);
        w.YeniSekmeOlustur();
        w.YeniSekmeOlusturAI();
        // A short wait lets events queued by making the tabs run before the focus is set.
        QTest::qWait(20);
        MemoEditor *memo = w.workspace().currentFrame()->memo();
        QCOMPARE(w.workspace().CurrentFrameIndex(), 3);
        memo->setFocus();
        // The editor is emptied so that the plain Tab can be checked as exactly one "\t".
        memo->setPlainText(QString());
        QTest::keyClick(memo, Qt::Key_Tab);
        QCOMPARE(memo->toPlainText(), QStringLiteral("\t"));
        QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
        // From the last tab, index 3, Ctrl+Tab wraps round to index 1, and the editor keeps only
        // the tab typed before.
        QTRY_COMPARE(w.workspace().CurrentFrameIndex(), 1);
        QCOMPARE(memo->toPlainText(), QStringLiteral("\t"));
        // After the tab change the focus is no longer in the first editor, so keys go to whatever
        // now holds it. Ctrl+Shift with Backtab and with Tab are both checked as ways to step
        // back; from 1 one step wraps to 3, and the next step goes to 2.
        QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(w.workspace().CurrentFrameIndex(), 3);
        QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(w.workspace().CurrentFrameIndex(), 2);
    }

    // F6 goes round the parts of the window: the editor, the controls below it, the key
    // page when one is shown, the tab strip; Shift+F6 goes back.
    void f6MovesBetweenTheParts()
    {
        WindowFixture fx;
        TAppForm &w = activeWindow(fx);
        auto *classic = qobject_cast<ClassicFrame *>(w.workspace().currentFrame());
        classic->memo()->setFocus();
        // A Classic tab shows no key page, so F6 goes round three parts: the editor, the spell
        // box, the tab strip, and then back to the editor.
        QTest::keyClick(&w, Qt::Key_F6);
        QCOMPARE(focused(), classic->spellBox());
        QTest::keyClick(&w, Qt::Key_F6);
        QVERIFY(w.tabStrip()->isAncestorOf(focused()));
        QTest::keyClick(&w, Qt::Key_F6);
        QCOMPARE(focused(), classic->memo());
        QTest::keyClick(&w, Qt::Key_F6, Qt::ShiftModifier);
        QVERIFY(w.tabStrip()->isAncestorOf(focused()));

        w.YeniSekmeOlusturAI(); // shows the OpenAI key page
        QTRY_COMPARE(focused(), w.workspace().currentFrame()->memo());
        // Going back from the new tab's editor: first the tab strip, then the key page's key
        // field, then a control of the frame other than its editor.
        QTest::keyClick(&w, Qt::Key_F6, Qt::ShiftModifier);
        QVERIFY(w.tabStrip()->isAncestorOf(focused()));
        QTest::keyClick(&w, Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(focused(), w.openAiPage()->keyEdit());
        QTest::keyClick(&w, Qt::Key_F6, Qt::ShiftModifier);
        QVERIFY(w.workspace().currentFrame()->isAncestorOf(focused()));
        QVERIFY(focused() != w.workspace().currentFrame()->memo());
    }

    // Tab follows what the eye reads: the OpenAI page's key, its buttons and its address come
    // before the tab strip, and the page's own tab list is no stop; in the feedback window the
    // two marks come before the message and Send.
    void tabFollowsTheLayout()
    {
        WindowFixture fx;
        TAppForm &w = activeWindow(fx);
        w.YeniSekmeOlusturAI();
        QTRY_VERIFY(w.openAiPage()->isVisible());
        // The walk starts at the key field, so the key field is stop 0, and the address must come
        // after it and before the first stop inside the tab strip.
        const QList<QWidget *> stops = tabStops(&w, w.openAiPage()->keyEdit());
        QStringList names;
        for (QWidget *stop : stops)
            names.append(stop->objectName());
        const auto at = [&stops](const QWidget *wanted) { return stops.indexOf(wanted); };
        const auto strip = std::find_if(stops.cbegin(), stops.cend(),
                                        [&w](const QWidget *s) { return w.tabStrip()->isAncestorOf(s); });
        QVERIFY(strip != stops.cend());
        auto *address = w.openAiPage()->findChild<QLineEdit *>(QStringLiteral("EditApiAddress"));
        QVERIFY(address);
        QVERIFY2(at(address) > 0 && at(address) < strip - stops.cbegin(), qPrintable(names.join(u',')));
        // Any QTabBar that is a stop must belong to the tab strip, so the key page's own tab list
        // may not be one.
        for (QWidget *stop : stops)
            QVERIFY2(!qobject_cast<QTabBar *>(stop) || w.tabStrip()->isAncestorOf(stop),
                     qPrintable(names.join(u',')));

        TFeedbackForm feedback(w.appContext().catalogue, fx.dialogs, &w);
        // The form must be shown, since tabStops skips widgets that are not visible.
        feedback.show();
        const QList<QWidget *> form = tabStops(&feedback, feedback.likePanel());
        QCOMPARE(form.first(), feedback.likePanel());
        QCOMPARE(form.value(1), feedback.dislikePanel());
        QVERIFY(form.indexOf(feedback.messageEdit()) > 1);
        QCOMPARE(form.last(), feedback.sendButton());
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
