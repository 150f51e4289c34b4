// The window's own commands (restarts, keys) and the pieces every frame shares
// (counters, fitted labels, the button menu, the error text rule, accessible names).
#include "shell/ButtonMenu.h"
#include "shell/FitLabelFont.h"
#include "shell/FrameBase.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"
#include "speech/SpokenText.h"
#include "support/ui/WindowFixture.h"
#include "ui/KeySettingsPage.h"
#include "ui/Workspace.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

class TestShellCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void errorTextGetsAFinalStop_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Unable to write to /x/settings.ini"
                                << "Unable to write to /x/settings.ini.";
        QTest::newRow("already a stop") << "Done."
                                        << "Done.";
        QTest::newRow("exclamation is below the stop") << "Oops!"
                                                       << "Oops!";
        QTest::newRow("closing bracket is below") << "(x)"
                                                  << "(x)";
        QTest::newRow("letter after a stop") << "v4.3"
                                             << "v4.3.";
        QTest::newRow("digit is above") << "code 5"
                                        << "code 5.";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorTextGetsAFinalStop()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(GeneralErrorHandler::messageText(text), shown);
    }

    void resetToDefaultsAsksThenRestarts_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // The fixture's keyring is running and holds two keys. An empty batchlist.txt is created after
    // start, so each row shows whether the reset deletes it. On yes: the settings file and batch
    // list are gone, the keyring is emptied, one quit is requested and one start of the folder's
    // talvaro with no arguments is recorded. On no: nothing of these happens.
    void resetToDefaultsAsksThenRestarts()
    {
        QFETCH(bool, answer);
        WindowFixture fx;
        fx.keys.running = true;
        fx.keys.entries = {{QStringLiteral("Key"), QStringLiteral("sk-1")},
                           {QStringLiteral("ReplicateKey"), QStringLiteral("r8-1")}};
        TAppForm &w = fx.start();
        QFile batch(fx.folder() + QStringLiteral("batchlist.txt"));
        QVERIFY(batch.open(QIODevice::WriteOnly));
        batch.close();
        // The answer is queued before trigger(): the restart question is asked inside trigger()
        // and takes it from the queue, which is why the questions are checked right after.
        fx.dialogs.confirmAnswers.enqueue(answer);
        w.menu().reset->trigger();
        QCOMPARE(fx.dialogs.questions, QStringList{"Restart Application?"});
        QCOMPARE(QFile::exists(fx.settingsPath()), !answer);
        QCOMPARE(QFile::exists(batch.fileName()), !answer);
        QCOMPARE(fx.shell.quitRequests, answer ? 1 : 0);
        QCOMPARE(fx.keys.entries.isEmpty(), answer); // a reset leaves no key on the machine
        QCOMPARE(fx.shell.started.size(), answer ? 1 : 0);
        if (answer) {
            QCOMPARE(fx.shell.started[0].program, fx.folder() + QStringLiteral("talvaro"));
            QVERIFY(fx.shell.started[0].arguments.isEmpty());
        }
    }

    void runAsAdministratorEndsOnlyOnceTheElevatedInstanceRuns_data()
    {
        QTest::addColumn<bool>("elevated");
        QTest::newRow("started") << true;
        QTest::newRow("refused") << false;
    }
    // Confirming always records one elevated start of the folder's talvaro. Only a successful
    // elevation leads to a quit request; a refused one shows one message and no quit instead. The
    // unsaved memo text is checked afterwards in both rows, so neither outcome clears the editor.
    void runAsAdministratorEndsOnlyOnceTheElevatedInstanceRuns()
    {
        QFETCH(bool, elevated);
        WindowFixture fx;
        fx.shell.elevationSucceeds = elevated;
        TAppForm &w = fx.start();
        QVERIFY(w.menu().runAsAdmin->isVisible());
        w.workspace().currentFrame()->memo()->setPlainText(QStringLiteral("unsaved words"));
        fx.dialogs.confirmAnswers.enqueue(true);
        w.menu().runAsAdmin->trigger();
        QCOMPARE(fx.dialogs.questions, QStringList{"Restart Application with Administrator Privileges?"});
        QCOMPARE(fx.shell.elevated, QStringList{fx.folder() + QStringLiteral("talvaro")});
        QCOMPARE(fx.shell.quitRequests, elevated ? 1 : 0);
        QCOMPARE(fx.dialogs.messages.size(), elevated ? 0 : 1);
        QCOMPARE(w.workspace().currentFrame()->memo()->toPlainText(), QStringLiteral("unsaved words"));
    }

    void runAsAdministratorIsHidden_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<QString>("pkexec");
        QTest::newRow("running as root") << true << "/usr/bin/pkexec";
        QTest::newRow("no pkexec") << false << "";
    }
    // The menu item and its separator must both be hidden. Each row gives one reason: the process
    // already runs as root, or the pkexec path is empty.
    void runAsAdministratorIsHidden()
    {
        QFETCH(bool, root);
        QFETCH(QString, pkexec);
        WindowFixture fx;
        fx.shell.administrator = root;
        fx.shell.pkexecPath = pkexec;
        TAppForm &w = fx.start();
        QVERIFY(!w.menu().runAsAdmin->isVisible());
        QVERIFY(!w.menu().runAsAdminSeparator->isVisible());
    }

    // The keys come from a preset settings file and appear in the two key fields. The OpenAI field
    // uses Password echo until its EditApiKeyShow button switches it to Normal.
    void keysAreKeptAndNeverShownInTheClear()
    {
        WindowFixture fx;
        fx.presetSettings(QStringLiteral("[Settings]\nKey=sk-old\nReplicateKey=r8-old\n"));
        TAppForm &w = fx.start();
        QLineEdit *edit = w.openAiPage()->keyEdit();
        QCOMPARE(edit->text(), QStringLiteral("sk-old"));
        QCOMPARE(w.replicatePage()->keyEdit()->text(), QStringLiteral("r8-old"));
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("sk-new"));
        // Without a keyring the key stays in the file (which the program creates for its owner alone).
        QTRY_COMPARE(w.settings().readString(QStringLiteral("Key")), QStringLiteral("sk-new"));
        auto *show = w.openAiPage()->findChild<QAbstractButton *>(QStringLiteral("EditApiKeyShow"));
        QVERIFY(show);
        show->click();
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
    }

    // Keyring writes are deferred. Typing alone makes none; after a pause exactly one lands.
    // Return writes the full text at once, for two writes in all. The settings file never receives
    // the key.
    void keyringIsWrittenAfterAPauseOrOnLeavingTheField()
    {
        WindowFixture fx;
        fx.keys.running = true;
        TAppForm &w = fx.start();
        QLineEdit *edit = w.replicatePage()->keyEdit();
        QTest::keyClicks(edit, QStringLiteral("r8-abc"));
        QCOMPARE(fx.keys.writes, 0); // not from the keystrokes themselves
        QTRY_COMPARE(fx.keys.entries.value(QStringLiteral("ReplicateKey")), QStringLiteral("r8-abc"));
        QCOMPARE(fx.keys.writes, 1);
        QTest::keyClicks(edit, QStringLiteral("def"));
        QTest::keyClick(edit, Qt::Key_Return); // leaving the field stores at once
        QCOMPARE(fx.keys.entries.value(QStringLiteral("ReplicateKey")), QStringLiteral("r8-abcdef"));
        QCOMPARE(fx.keys.writes, 2);
        QVERIFY(!fx.settingsText().contains(QStringLiteral("r8-")));
    }

    // Each OpenAI-compatible address has a key of its own: the key field shows the one
    // given for the address, so OpenAI's key never goes to another server by itself.
    void eachAddressKeepsItsOwnKey()
    {
        WindowFixture fx;
        fx.keys.running = true;
        fx.keys.entries.insert(QStringLiteral("Key"), QStringLiteral("sk-openai"));
        TAppForm &w = fx.start();
        QLineEdit *key = w.openAiPage()->keyEdit();
        auto *address = w.openAiPage()->findChild<QLineEdit *>(QStringLiteral("EditApiAddress"));
        QVERIFY(address);
        QCOMPARE(key->text(), QStringLiteral("sk-openai"));

        // Typing into the address field alone leaves the key field showing the OpenAI key; the
        // switch happens only on Return.
        QTest::keyClicks(address, QStringLiteral("http://127.0.0.1:8880"));
        QCOMPARE(key->text(), QStringLiteral("sk-openai")); // taken when the field is left
        QTest::keyClick(address, Qt::Key_Return);
        QCOMPARE(w.openAiAddress(), QStringLiteral("http://127.0.0.1:8880"));
        QCOMPARE(key->text(), QString());
        QTest::keyClicks(key, QStringLiteral("sk-local"));
        QTest::keyClick(key, Qt::Key_Return);
        QCOMPARE(fx.keys.entries.value(QStringLiteral("Key http://127.0.0.1:8880")),
                 QStringLiteral("sk-local"));
        QCOMPARE(fx.keys.entries.value(QStringLiteral("Key")), QStringLiteral("sk-openai"));

        // Clearing the address and pressing Return brings back the plain "Key" entry and stores
        // OpenAIAddress as empty.
        address->clear();
        QTest::keyClick(address, Qt::Key_Return);
        QCOMPARE(key->text(), QStringLiteral("sk-openai"));
        QCOMPARE(w.settings().readString(QStringLiteral("OpenAIAddress")), QString());
    }

    // At start a running keyring takes every key left in the clear, those of the addresses
    // not in use too.
    void everyKeyInTheClearMovesIntoTheKeyringAtStart()
    {
        WindowFixture fx;
        fx.keys.running = true;
        fx.presetSettings(QStringLiteral("[Settings]\nOpenAIAddress=http://127.0.0.1:8880\nKey=sk-openai\n"
                                         "Key http://127.0.0.1:8880=sk-local\n"
                                         "Key https://tts.example:443=sk-other\nReplicateKey=r8-clear\n"));
        TAppForm &w = fx.start();
        QCOMPARE(w.openAiPage()->keyEdit()->text(), QStringLiteral("sk-local"));
        QCOMPARE(w.replicatePage()->keyEdit()->text(), QStringLiteral("r8-clear"));
        // The keys for the default address and for an address not in use are moved too, not only
        // the one shown.
        QCOMPARE(fx.keys.entries.value(QStringLiteral("Key")), QStringLiteral("sk-openai"));
        QCOMPARE(fx.keys.entries.value(QStringLiteral("Key https://tts.example:443")),
                 QStringLiteral("sk-other"));
        // Afterwards no "sk-" or "r8-" text may remain anywhere in the file; the file is printed
        // when the check fails.
        const QString file = fx.settingsText();
        QVERIFY2(!file.contains(QStringLiteral("sk-")) && !file.contains(QStringLiteral("r8-")),
                 qPrintable(file));
    }

    // The keyring refuses both keys entered with Return: two writes are tried, but only one
    // message is shown. Neither key reaches the settings file, and the field keeps the last key
    // for this run.
    void refusingKeyringIsToldOnceAndTheKeyStaysOutOfTheFile()
    {
        WindowFixture fx;
        fx.keys.running = true;
        fx.keys.refuses = true;
        TAppForm &w = fx.start();
        QLineEdit *edit = w.openAiPage()->keyEdit();
        for (const QString &key : {QStringLiteral("sk-one"), QStringLiteral("sk-two")}) {
            edit->clear();
            QTest::keyClicks(edit, key);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        QCOMPARE(fx.keys.writes, 2);
        QCOMPARE(fx.dialogs.messages.size(), 1);
        QVERIFY(!fx.settingsText().contains(QStringLiteral("sk-")));
        QCOMPARE(edit->text(), QStringLiteral("sk-two")); // still usable in this run
    }

    // Only the URL paths are checked, in click order: OpenAI's button first, then Replicate's.
    void getApiKeyOpensTheServicePages()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.openAiPage()->getKeyButton()->click();
        w.replicatePage()->getKeyButton()->click();
        QCOMPARE(fx.shell.openedUrls.size(), 2);
        QCOMPARE(fx.shell.openedUrls[0].path(), QStringLiteral("/api-keys"));
        QCOMPARE(fx.shell.openedUrls[1].path(), QStringLiteral("/account/api-tokens"));
    }

    // Each line counts its characters plus 2 for CR LF, and the classic and cloud counters agree
    // on every row. "Hello" is 5+2=7; "ab\ncd" is (2+2)+(2+2)=8. The empty trailing line of "ab\n"
    // still counts, giving 4+2=6, but wholly empty text counts 0. U+2028 breaks a line like \n.
    // 1500 letters make 1502, shown with a group separator.
    void countersCountEveryLineWithItsCrLf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("classic");
        QTest::addColumn<QString>("cloud");
        QTest::newRow("one line") << "Hello"
                                  << "7"
                                  << "7";
        QTest::newRow("two paragraphs") << "ab\ncd"
                                        << "8"
                                        << "8";
        QTest::newRow("empty") << ""
                               << "0"
                               << "0";
        QTest::newRow("trailing break") << "ab\n"
                                        << "6"
                                        << "6";
        QTest::newRow("line separator is a break") << QStringLiteral("ab\u2028cd") << "8"
                                                   << "8";
        QTest::newRow("thousands") << QString(1500, QLatin1Char('x')) << "1,502"
                                   << "1,502";
    }
    void countersCountEveryLineWithItsCrLf()
    {
        QFETCH(QString, text);
        QFETCH(QString, classic);
        QFETCH(QString, cloud);
        // Set before start so the thousands row reads "1,502" with a comma separator.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        WindowFixture fx;
        TAppForm &w = fx.start();
        // After YeniSekmeOlusturAI the test reads workspace frame 1 as the classic counter and
        // frame 2 as the cloud one; both get the same text.
        w.YeniSekmeOlusturAI();
        FrameBase *classicFrame = w.workspace().frame(1);
        FrameBase *cloudFrame = w.workspace().frame(2);
        classicFrame->memo()->setPlainText(text);
        cloudFrame->memo()->setPlainText(text);
        QCOMPARE(classicFrame->counterLabel()->text(), classic);
        QCOMPARE(cloudFrame->counterLabel()->text(), cloud);
        // A screen reader reads the label's accessible name: the number must be in it.
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(cloudFrame->counterLabel());
        QVERIFY(reader);
        QVERIFY2(reader->text(QAccessible::Name).contains(cloud),
                 qPrintable(reader->text(QAccessible::Name)));
    }

    void classicCounterIsTheWrappedLineFormForTheCurrentWidth()
    {
        // The C locale has no group separator, so toLongLong in shown() can parse the counter
        // text.
        QLocale::setDefault(QLocale::c());
        WindowFixture fx;
        // With WordWrap=ON the classic counter must equal the size of
        // wholeTextInLineForm(document, true).lineForm for the window's current width.
        fx.presetSettings(QStringLiteral("[Settings]\nWordWrap=ON\n"));
        TAppForm &w = fx.start();
        w.resize(700, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        FrameBase *frame = w.workspace().currentFrame();
        MemoEditor *memo = frame->memo();
        // 200 paragraphs far wider than the window: most of them never get shown.
        QStringList paragraphs;
        // Each paragraph is "paragraph i " followed by 80 to 86 repetitions of "word ", picked by
        // i % 7. That is 400 or more letters each.
        for (int i = 0; i < 200; ++i)
            paragraphs << QStringLiteral("paragraph %1 ").arg(i) +
                              QStringLiteral("word ").repeated(80 + i % 7);
        memo->setPlainText(paragraphs.join(QLatin1Char('\n')));
        const auto shown = [frame] { return QLocale::c().toLongLong(frame->counterLabel()->text()); };
        const auto lineForm = [memo] {
            return qint64(wholeTextInLineForm(*memo->document(), true).lineForm.size());
        };
        QTRY_COMPARE(shown(), lineForm());
        // characterCount() also counts one separator per block, so subtracting blockCount() leaves
        // the letters only.
        const qint64 characters = memo->document()->characterCount() - memo->document()->blockCount();
        // The count must exceed the letters by more than 1200, which is 2 × 200 × 3. That means
        // over three CR LF pairs per paragraph on average, so wrapped lines are counted, not just
        // paragraphs.
        QVERIFY(shown() - characters > 2 * 200 * 3); // several lines per paragraph
        // A keystroke in a paragraph far from the view, then a narrower window.
        QTextCursor c(memo->document()->findBlockByNumber(150));
        c.insertText(QStringLiteral("inserted words inserted words inserted words "));
        QCOMPARE(shown(), lineForm());
        const qint64 before = shown();
        // A narrower window wraps into more lines, so the count must grow. QTRY allows for the
        // re-layout to arrive later.
        w.resize(450, 500);
        QTRY_COMPARE(shown(), lineForm());
        QVERIFY(shown() > before);
    }

    void cloudCounterTurnsRedPastTheServiceLimit()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.YeniSekmeOlusturReplicate();
        FrameBase *frame = w.workspace().currentFrame();
        // The normal colour is read before any text is set, to check the return to it.
        const QColor normal = frame->counterLabel()->palette().color(QPalette::WindowText);
        // 4095 letters and the CR LF of their line: 4097 counted.
        frame->memo()->setPlainText(QString(4095, QLatin1Char('a')));
        QCOMPARE(frame->counterLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
        // 4094 letters + 2 = 4096 keeps the normal colour, so red starts only above 4096.
        frame->memo()->setPlainText(QString(4094, QLatin1Char('a')));
        QCOMPARE(frame->counterLabel()->palette().color(QPalette::WindowText), normal);
    }

    void fitLabelFontShrinksUntilTheCaptionFits_data()
    {
        QTest::addColumn<bool>("pixels");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("shrinks");
        QTest::newRow("points, too wide") << false << "NIEDRIG" << true;
        QTest::newRow("pixels, too wide") << true << "NIEDRIG" << true;
        QTest::newRow("points, fits") << false << "W" << false;
        QTest::newRow("pixels, fits") << true << "W" << false;
    }
    // Each row uses a label fixed at 35 px. In every row the size must stay above 1 and the
    // caption's advance must fit the label. It must also be smaller than the starting size exactly
    // when the row expects shrinking: "NIEDRIG" is too wide, "W" already fits.
    void fitLabelFontShrinksUntilTheCaptionFits()
    {
        QFETCH(bool, pixels);
        QFETCH(QString, caption);
        QFETCH(bool, shrinks);
        QLabel label(caption);
        label.setFixedWidth(35);
        QFont f = label.font();
        // A font sized in pixels reports pointSize() as -1, and one sized in points reports
        // pixelSize() as -1. Hence the same flag later picks which size to read.
        if (pixels)
            f.setPixelSize(14);
        else
            f.setPointSize(11);
        label.setFont(f);
        FitLabelFont(&label);
        const int size = pixels ? label.font().pixelSize() : label.font().pointSize();
        QCOMPARE(size < (pixels ? 14 : 11), shrinks);
        QVERIFY(size > 1);
        QVERIFY(QFontMetrics(label.font()).horizontalAdvance(caption) <= label.width());
    }

    // The menu closes itself 10 ms after each show. Each popup() call has returned by the time its
    // count is checked.
    void buttonMenuSecondClickClosesInsteadOfReopening()
    {
        QWidget host;
        auto *button = new QPushButton(QStringLiteral("Save"), &host);
        host.show();
        QMenu menu;
        menu.addAction(QStringLiteral("Save as MP3..."));
        int shown = 0;
        connect(&menu, &QMenu::aboutToShow, &menu, [&] {
            ++shown;
            QTimer::singleShot(10, &menu, &QMenu::close);
        });
        ButtonMenu buttonMenu;
        // The first popup() shows the menu once. The call right after its close is swallowed, and
        // the next call shows it again (2). A call after a 150 ms wait shows it a third time.
        buttonMenu.popup(button, &menu);
        QCOMPARE(shown, 1);
        // The click that closed the menu arrives right after: no second menu.
        buttonMenu.popup(button, &menu);
        QCOMPARE(shown, 1);
        // A later click opens it again.
        buttonMenu.popup(button, &menu);
        QCOMPARE(shown, 2);
        QTest::qWait(150);
        buttonMenu.popup(button, &menu);
        QCOMPARE(shown, 3);
    }

    // Both extra kinds of tab are opened first, so their controls are walked too.
    void everyControlHasAnAccessibleName()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.YeniSekmeOlusturAI();
        w.YeniSekmeOlusturReplicate();
        QStringList unnamed;
        // A control counts when it takes focus, is not a scroll bar, item view or menu, and lies
        // in the same window as its parent. A widget that is itself a window fails that last test.
        const auto interactive = [](QWidget *widget) {
            return widget->focusPolicy() != Qt::NoFocus && !widget->inherits("QScrollBar") &&
                   !widget->inherits("QAbstractItemView") && !widget->inherits("QMenu") &&
                   widget->window() == widget->parentWidget()->window();
        };
        for (QWidget *widget : w.findChildren<QWidget *>()) {
            // Parentless widgets are skipped before interactive() runs, which dereferences
            // parentWidget().
            if (!widget->parentWidget() || !interactive(widget))
                continue;
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
            // A missing accessible interface or a name of only blanks both count as unnamed. Each
            // is listed as objectName:className for the failure text.
            if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
                unnamed.append(widget->objectName() + QLatin1Char(':') + widget->metaObject()->className());
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
    }
};

QTEST_MAIN(TestShellCommands)
#include "tst_shellcommands.moc"
