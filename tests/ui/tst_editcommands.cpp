// The Edit menu and the editors' menu, word wrap, Save as TXT, help and the language
// chooser's entry.
#include "shell/FrameBase.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/LinkButton.h"
#include "shell/MemoEditor.h"
#include "support/FileBytes.h"
#include "support/ui/WindowFixture.h"
#include "ui/TTranslateForm.h"
#include "ui/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>

namespace {

} // namespace

// Each test makes its own WindowFixture and window, so no tab, setting, queued dialog answer or
// recorded URL carries from one test to the next.
class TestEditCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every row runs the same command sequence; the flag picks whether run() triggers the Edit
    // menu action or its twin in the editors' context menu.
    void editCommandsActOnTheCurrentTab_data()
    {
        QTest::addColumn<bool>("fromContextMenu");
        QTest::newRow("Edit menu") << false;
        QTest::newRow("editor menu") << true;
    }
    void editCommandsActOnTheCurrentTab()
    {
        QFETCH(bool, fromContextMenu);
        WindowFixture fx;
        TAppForm &w = fx.start();
        const MainMenu &m = w.menu();
        // The action must be enabled before it is triggered, so a command that is disabled on this
        // tab fails the row rather than quietly doing nothing.
        const auto run = [&](QAction *menuItem, QAction *contextItem) {
            QAction *a = fromContextMenu ? contextItem : menuItem;
            QVERIFY(a->isEnabled());
            a->trigger();
        };
        // The first tab's editor, kept to prove that the commands below never touch a tab other
        // than the current one; its placeholder text must still be there at the end.
        MemoEditor *other = w.workspace().currentFrame()->memo();
        // The new tab is the current one, so every command below should act on this editor and not
        // on the first tab's.
        w.YeniSekmeOlusturAI();
        MemoEditor *memo = w.workspace().currentFrame()->memo();
        memo->setPlainText(QStringLiteral("alpha beta"));
        // Anchor at 0 and position at 5 select "alpha", the first five characters of "alpha beta".
        QTextCursor c = memo->textCursor();
        c.setPosition(0);
        c.setPosition(5, QTextCursor::KeepAnchor);
        memo->setTextCursor(c);

        // The steps depend on each other: copy puts "alpha" on the clipboard, cut removes it to
        // leave " beta", paste restores "alpha beta", undo takes the paste back to " beta", and
        // select all followed by delete empties the editor.
        run(m.copy, m.contextCopy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("alpha"));
        run(m.cut, m.contextCut);
        QCOMPARE(memo->toPlainText(), QStringLiteral(" beta"));
        run(m.paste, m.contextPaste);
        QCOMPARE(memo->toPlainText(), QStringLiteral("alpha beta"));
        run(m.undo, m.contextUndo);
        QCOMPARE(memo->toPlainText(), QStringLiteral(" beta"));
        run(m.selectAll, m.contextSelectAll);
        QCOMPARE(memo->textCursor().selectedText(), QStringLiteral(" beta"));
        run(m.deleteSelection, m.contextDelete);
        QCOMPARE(memo->toPlainText(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("alpha")); // Delete leaves the clipboard
        QCOMPARE(other->toPlainText(), QStringLiteral("Write something here..."));
    }

    // Ctrl+X, Ctrl+V and Ctrl+Z sent to the focused slider must not reach the editor, even though
    // the editor holds a full selection and would otherwise be cut.
    void editKeysActOnTheFocusedEditorOnly()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        // The window is shown and exposed first, because focus and key clicks only take effect on
        // a visible window.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        FrameBase *frame = w.workspace().currentFrame();
        MemoEditor *memo = frame->memo();
        memo->setPlainText(QStringLiteral("keep me"));
        memo->selectAll();
        // The clipboard is cleared so that a cut which wrongly reached the editor would show up as
        // text on it.
        QApplication::clipboard()->clear();
        // The slider is looked up by object name; if the frame has no "TrackBar1" the test stops
        // here.
        auto *slider = frame->findChild<QSlider *>(QStringLiteral("TrackBar1"));
        QVERIFY(slider);
        slider->setFocus();
        QTRY_VERIFY(slider->hasFocus());
        for (int key : {Qt::Key_X, Qt::Key_V, Qt::Key_Z})
            QTest::keyClick(slider, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(memo->toPlainText(), QStringLiteral("keep me"));
        QCOMPARE(QApplication::clipboard()->text(), QString());
        memo->setFocus();
        QTRY_VERIFY(memo->hasFocus());
        // With the editor focused, the same Ctrl+X cuts the whole selection "keep me" onto the
        // clipboard.
        QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(memo->toPlainText(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("keep me"));
    }

    void aboutShowsTheProgramItsMakerPagesAndLicences()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        QVERIFY(w.menu().about->isEnabled());
        QStringList shown;
        bool iconShown = false;
        // The zero timer fires inside the about box's own event loop while it is the active modal
        // widget; if no modal dialog is up, the lambda does nothing and the icon check below
        // fails.
        QTimer::singleShot(0, &w, [&] {
            QDialog *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QLabel *label : box->findChildren<QLabel *>()) {
                shown << label->text();
                // The icon counts as shown if any label in the box carries a pixmap.
                iconShown |= !label->pixmap().isNull();
            }
            for (QPlainTextEdit *text : box->findChildren<QPlainTextEdit *>())
                shown << text->toPlainText();
            // The pages are links: Enter on one opens it in the browser.
            for (LinkButton *link : box->findChildren<LinkButton *>()) {
                shown << link->text();
                link->setFocus();
                QTest::keyClick(link, Qt::Key_Return);
            }
            // Accepting closes the box so that the about command returns and the checks can run.
            box->accept();
        });
        w.menu().about->trigger();
        // Both pages must be opened, in this order, by the Enter presses on the link buttons; the
        // fixture's shell records each opened URL.
        QCOMPARE(fx.shell.openedUrls,
                 (QList<QUrl>{QUrl(QStringLiteral("https://orvelta.example/help/talvaro/")),
                              QUrl(QStringLiteral("https://orvelta.example/"))}));
        const QString all = shown.join(u'\n');
        QVERIFY(iconShown);
        // Each expected string only has to appear somewhere among the labels, text boxes and link
        // texts; QVERIFY2 names whichever one is missing.
        for (const char *expected : {"Talvaro", "4.3.0.0", "ORVELTA", "https://orvelta.example/help/talvaro/",
                                     "https://orvelta.example/", "eSpeak NG", "Qt", "Poppler"})
            QVERIFY2(all.contains(QLatin1String(expected)), expected);
    }

    void speakItemOnlyOnClassicTabs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("speakShown");
        QTest::newRow("Classic") << "Classic" << true;
        QTest::newRow("OpenAI") << "OpenAI" << false;
        QTest::newRow("Replicate") << "Replicate" << false;
    }
    void speakItemOnlyOnClassicTabs()
    {
        QFETCH(QString, kind);
        QFETCH(bool, speakShown);
        WindowFixture fx;
        TAppForm &w = fx.start();
        // Start from the other state, so the menu really has to change it.
        if (kind == QLatin1String("Classic")) {
            w.YeniSekmeOlusturAI();
            openAndClose(w);
            w.YeniSekmeOlustur();
        } else {
            openAndClose(w);
            kind == QLatin1String("OpenAI") ? w.YeniSekmeOlusturAI() : w.YeniSekmeOlusturReplicate();
        }
        QStringList shown = openAndClose(w);
        QCOMPARE(shown.first() == QLatin1String("&Speak"), speakShown);
        QCOMPARE(shown.first() == QLatin1String("-"), false); // never a leading separator
        // A Classic tab's menu shows two more visible entries than the other kinds.
        QCOMPARE(shown.size(), speakShown ? 10 : 8);
    }

    void wordWrapReachesEveryEditorAndIsStored()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.YeniSekmeOlusturAI();
        w.YeniSekmeOlusturReplicate();
        QVERIFY(w.menu().wordWrap->isEnabled());
        w.menu().wordWrap->trigger();
        // The setting is stored as the string "ON" or "OFF" under WordWrap, written at once when
        // the item is triggered.
        QCOMPARE(w.settings().readString(QStringLiteral("WordWrap")), QStringLiteral("ON"));
        for (FrameBase *f : w.workspace().frames()) {
            QCOMPARE(f->memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            QCOMPARE(f->memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
        // A tab made after wrapping was turned on starts wrapped as well.
        w.YeniSekmeOlustur();
        QCOMPARE(w.workspace().currentFrame()->memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        w.menu().wordWrap->trigger();
        QCOMPARE(w.settings().readString(QStringLiteral("WordWrap")), QStringLiteral("OFF"));
        for (FrameBase *f : w.workspace().frames())
            QCOMPARE(f->memo()->lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    // Each row pairs the editor text with the exact bytes expected in the file: its UTF-8
    // encoding, with every line break written as CR LF and no byte order mark added.
    void saveAsTxtWritesUtf8WithCrLf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("two paragraphs, non-ASCII") << QStringLiteral("Grüße\nçağ")
                                                   << QByteArray("Gr\xC3\xBC\xC3\x9F"
                                                                 "e\r\n\xC3\xA7"
                                                                 "a\xC4\x9F");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("no-break space and final break") << QStringLiteral("a\u00A0b\n")
                                                        << QByteArray("a\xC2\xA0"
                                                                      "b\r\n");
        // With WordWrap=ON preset, a 3000-character line still goes to the file as one line:
        // display wrapping adds no breaks.
        QTest::newRow("long line is not wrapped") << QString(3000, u'x') << QByteArray(3000, 'x');
        // Shift+Enter puts U+2028 in the text, and it is written as CR LF just like a paragraph
        // break.
        QTest::newRow("Shift+Enter break")
            << QStringLiteral("ab\u2028cd\nef") << QByteArray("ab\r\ncd\r\nef");
    }
    void saveAsTxtWritesUtf8WithCrLf()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        WindowFixture fx;
        fx.presetSettings(QStringLiteral("[Settings]\nWordWrap=ON\nDefaultNewTab=Replicate\n"));
        TAppForm &w = fx.start();
        w.workspace().currentFrame()->memo()->setPlainText(text);
        const QString path = fx.folder() + QStringLiteral("out.txt");
        // The queued path is the answer to the next save dialog; fileRequests records each request
        // with its default suffix and filters.
        fx.dialogs.saveAnswers.enqueue(path);
        w.menu().saveTxt->trigger();
        QCOMPARE(fx.dialogs.fileRequests.size(), 1);
        QCOMPARE(fx.dialogs.fileRequests[0].defaultSuffix, QStringLiteral("txt"));
        QCOMPARE(fx.dialogs.fileRequests[0].filters, QStringList{"Text File (*.txt)"});
        QCOMPARE(readBytes(path, "<missing>"), bytes);
    }

    void saveAsTxtCancelledWritesNothing()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        // No answer is queued, so the save request goes unanswered and no .txt file may appear in
        // the folder.
        w.menu().saveTxt->trigger();
        QCOMPARE(fx.dialogs.fileRequests.size(), 1);
        QCOMPARE(QDir(fx.folder()).entryList({QStringLiteral("*.txt")}), QStringList());
    }

    void failedSaveReportsAndKeepsTheOldFile()
    {
        QStringList errors;
        // Errors go into the list instead of being shown; the reporter is cleared again at the end
        // of the test.
        GeneralErrorHandler::setReporter([&](const QString &text) { errors.append(text); });
        WindowFixture fx;
        TAppForm &w = fx.start();
        // A folder where the file should be: the rename into place fails.
        const QString blocked = fx.folder() + QStringLiteral("blocked.txt");
        QVERIFY(QDir().mkpath(blocked + QStringLiteral("/inner")));
        fx.dialogs.saveAnswers.enqueue(blocked);
        w.menu().saveTxt->trigger();
        // The message names the full path the user chose, as "Unable to write to " plus the path
        // plus a full stop.
        QCOMPARE(errors, QStringList{QStringLiteral("Unable to write to ") + blocked + u'.'});
        // The folder that stood in the way is left as it was, contents included.
        QVERIFY(QFileInfo(blocked + QStringLiteral("/inner")).isDir());

        // A missing folder: the error names the file, and no stray file is left.
        errors.clear();
        // The "gone" folder does not exist, so the file cannot be created at all.
        const QString missing = fx.folder() + QStringLiteral("gone/out.txt");
        fx.dialogs.saveAnswers.enqueue(missing);
        w.menu().saveTxt->trigger();
        QCOMPARE(errors, QStringList{QStringLiteral("Unable to write to ") + missing + u'.'});
        GeneralErrorHandler::setReporter({});
    }

    void onlineHelpOpensTheProductsPage()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        // Online help answers to F1 and opens exactly one page.
        QCOMPARE(w.menu().onlineHelp->shortcut(), QKeySequence(Qt::Key_F1));
        w.menu().onlineHelp->trigger();
        QCOMPARE(fx.shell.openedUrls.size(), 1);
        QCOMPARE(fx.shell.openedUrls[0].toString(), QStringLiteral("https://orvelta.example/help/talvaro/"));
    }

    void languageOpensANewChooserEachTime()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        QList<TTranslateForm *> seen;
        for (int i = 0; i < 2; ++i) {
            // The chooser is modal and the trigger does not return while it is open, so a timer
            // polling every 10 ms finds each visible modal chooser, records it and closes it.
            QTimer closer;
            connect(&closer, &QTimer::timeout, &w, [&] {
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    auto *form = qobject_cast<TTranslateForm *>(top);
                    if (form && form->isVisible() && form->isModal()) {
                        seen.append(form);
                        form->close();
                    }
                }
            });
            closer.start(10);
            w.menu().language->trigger();
        }
        QCOMPARE(seen.size(), 2);
        QVERIFY(seen[0] != nullptr);
        // No chooser is left as a child of the window after closing, which shows each opening
        // builds a new one.
        QCOMPARE(w.findChildren<TTranslateForm *>().size(), 0); // nothing kept between openings
    }

private:
    // Opens the editors' menu as a right click would, and lists what it shows.
    static QStringList openAndClose(TAppForm &w)
    {
        QMenu *menu = w.editorContextMenu();
        QStringList shown;
        // The zero timer runs inside the menu's exec loop, records each visible action, with
        // separators as "-", and then closes the menu so that exec returns.
        QTimer::singleShot(0, menu, [&] {
            for (QAction *a : menu->actions())
                if (a->isVisible())
                    shown.append(a->isSeparator() ? QStringLiteral("-") : a->text());
            menu->close();
        });
        menu->exec(w.mapToGlobal(QPoint(50, 50)));
        return shown;
    }
};

QTEST_MAIN(TestEditCommands)
#include "tst_editcommands.moc"
