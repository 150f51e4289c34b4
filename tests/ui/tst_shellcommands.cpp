// The window's own commands (restarts, keys) and the pieces every frame shares
// (counters, fitted labels, the button menu, the error text rule, accessible names).
#include "app/shell/ButtonMenu.h"
#include "app/shell/FitLabelFont.h"
#include "app/shell/FrameBase.h"
#include "app/shell/GeneralErrorHandler.h"
#include "app/shell/MemoEditor.h"
#include "app/ui/KeySettingsPage.h"
#include "app/ui/Workspace.h"
#include "support/ui/WindowFixture.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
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
    void resetToDefaultsAsksThenRestarts()
    {
        QFETCH(bool, answer);
        WindowFixture fx;
        TAppForm &w = fx.start();
        QFile batch(fx.folder() + QStringLiteral("batchlist.txt"));
        QVERIFY(batch.open(QIODevice::WriteOnly));
        batch.close();
        fx.dialogs.confirmAnswers.enqueue(answer);
        w.menu().reset->trigger();
        QCOMPARE(fx.dialogs.questions, QStringList{"Restart Application?"});
        QCOMPARE(QFile::exists(fx.settingsPath()), !answer);
        QCOMPARE(QFile::exists(batch.fileName()), !answer);
        QCOMPARE(fx.shell.quitRequests, answer ? 1 : 0);
        QCOMPARE(fx.shell.started.size(), answer ? 1 : 0);
        if (answer) {
            QCOMPARE(fx.shell.started[0].program, fx.folder() + QStringLiteral("talvaro"));
            QVERIFY(fx.shell.started[0].arguments.isEmpty());
        }
    }

    void runAsAdministratorGoesThroughPkexec()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        QVERIFY(w.menu().runAsAdmin->isVisible());
        fx.dialogs.confirmAnswers.enqueue(true);
        w.menu().runAsAdmin->trigger();
        QCOMPARE(fx.dialogs.questions, QStringList{"Restart Application with Administrator Privileges?"});
        QCOMPARE(fx.shell.started.size(), 1);
        QCOMPARE(fx.shell.started[0].program, QStringLiteral("pkexec"));
        QCOMPARE(fx.shell.started[0].arguments, QStringList{fx.folder() + QStringLiteral("talvaro")});
        QCOMPARE(fx.shell.quitRequests, 1);
    }

    void runAsAdministratorIsHidden_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<QString>("pkexec");
        QTest::newRow("running as root") << true << "/usr/bin/pkexec";
        QTest::newRow("no pkexec") << false << "";
    }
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
        QCOMPARE(w.settings().readString(QStringLiteral("Key")), QStringLiteral("sk-new"));
        auto *show = w.openAiPage()->findChild<QAbstractButton *>(QStringLiteral("EditApiKeyShow"));
        QVERIFY(show);
        show->click();
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
    }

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

    void classicCounterCountsLaidOutLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("classic");
        QTest::addColumn<QString>("cloud");
        QTest::newRow("one line") << "Hello"
                                  << "7"
                                  << "5";
        QTest::newRow("two paragraphs") << "ab\ncd"
                                        << "8"
                                        << "6";
        QTest::newRow("empty") << ""
                               << "0"
                               << "0";
        QTest::newRow("trailing break") << "ab\n"
                                        << "6"
                                        << "4";
        QTest::newRow("thousands") << QString(1500, QLatin1Char('x')) << "1,502"
                                   << "1,500";
    }
    void classicCounterCountsLaidOutLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, classic);
        QFETCH(QString, cloud);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.YeniSekmeOlusturAI();
        FrameBase *classicFrame = w.workspace().frame(1);
        FrameBase *cloudFrame = w.workspace().frame(2);
        classicFrame->memo()->setPlainText(text);
        cloudFrame->memo()->setPlainText(text);
        QCOMPARE(classicFrame->counterLabel()->text(), classic);
        QCOMPARE(cloudFrame->counterLabel()->text(), cloud);
    }

    void classicCounterCountsWrappedLinesWhenWrapping()
    {
        WindowFixture fx;
        fx.presetSettings(QStringLiteral("[Settings]\nWordWrap=ON\n"));
        TAppForm &w = fx.start();
        MemoEditor *memo = w.workspace().currentFrame()->memo();
        const QString longLine = QStringLiteral("word ").repeated(400).trimmed();
        memo->setPlainText(longLine);
        QTest::qWait(50); // layout
        memo->setPlainText(longLine);
        const qint64 lines = memo->document()->lineCount();
        QVERIFY(lines > 1);
        QCOMPARE(memo->laidOutLength(), longLine.size() + 2 * lines);
    }

    void cloudCounterTurnsRedPastTheServiceLimit()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.YeniSekmeOlusturReplicate();
        FrameBase *frame = w.workspace().currentFrame();
        const QColor normal = frame->counterLabel()->palette().color(QPalette::WindowText);
        frame->memo()->setPlainText(QString(4097, QLatin1Char('a')));
        QCOMPARE(frame->counterLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
        frame->memo()->setPlainText(QString(4096, QLatin1Char('a')));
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
    void fitLabelFontShrinksUntilTheCaptionFits()
    {
        QFETCH(bool, pixels);
        QFETCH(QString, caption);
        QFETCH(bool, shrinks);
        QLabel label(caption);
        label.setFixedWidth(35);
        QFont f = label.font();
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

    void everyControlHasAnAccessibleName()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.YeniSekmeOlusturAI();
        w.YeniSekmeOlusturReplicate();
        QStringList unnamed;
        const auto interactive = [](QWidget *widget) {
            return widget->focusPolicy() != Qt::NoFocus && !widget->inherits("QScrollBar") &&
                   !widget->inherits("QAbstractItemView") && !widget->inherits("QMenu") &&
                   widget->window() == widget->parentWidget()->window();
        };
        for (QWidget *widget : w.findChildren<QWidget *>()) {
            if (!widget->parentWidget() || !interactive(widget))
                continue;
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
            if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
                unnamed.append(widget->objectName() + QLatin1Char(':') + widget->metaObject()->className());
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
    }
};

QTEST_MAIN(TestShellCommands)
#include "tst_shellcommands.moc"
