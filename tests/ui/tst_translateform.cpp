// The language chooser: its list, flags and credits, and OK, which stores the choice
// and restarts the program through "start.sh".
#include "shell/LinkButton.h"
#include "support/FileBytes.h"
#include "support/ui/WindowFixture.h"
#include "ui/LanguageFlags.h"
#include "ui/TTranslateForm.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Writes a file, making its folder first.
void writeInFolder(const QString &path, const QByteArray &bytes)
{
    // The parent folders are created first so that a path under Languages/ can be written even
    // when that folder does not exist yet. The result of writeBytes is not checked here.
    QDir().mkpath(QFileInfo(path).path());
    writeBytes(path, bytes);
}

// Returns the combo box items in display order, so tests can compare both membership and sorting.
QStringList entries(const QComboBox *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names.append(list->itemText(i));
    return names;
}

// A chooser over a window whose "Languages" folder holds the given files.
struct Chooser
{
    // The order matters: the language files are written and the setting loaded before start(), so
    // the window sees them, and the form is built only afterwards, on the started window's app
    // context.
    explicit Chooser(const QMap<QString, QByteArray> &files, const QString &setting = {})
    {
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            writeInFolder(fx.folder() + QStringLiteral("Languages/") + it.key(), it.value());
        // An empty setting means no language file has been chosen.
        fx.loadLanguage(setting);
        fx.start();
        form = std::make_unique<TTranslateForm>(fx.window().appContext(), &fx.window());
    }
    void choose(const QString &entry)
    {
        // findText returns -1 for a missing entry, and setCurrentIndex(-1) then leaves nothing
        // selected.
        form->languageList()->setCurrentIndex(form->languageList()->findText(entry));
    }

    WindowFixture fx;
    std::unique_ptr<TTranslateForm> form;
};

// One file has a credit line with CRLF endings and extra blanks after a comma, one starts with a
// byte-order mark, and one has no credit line at all. Their file names mix letter case so the
// sorting can be tested.
const QMap<QString, QByteArray> threeLanguages{
    {QStringLiteral("Turkish.lang.txt"), "{INFO:Translated By}Ay\xC5\x9F"
                                         "e,  Mehmet \r\n{OK}Tamam\r\n"},
    {QStringLiteral("german.lang.txt"), "\xEF\xBB\xBF{INFO:Translated By}Talvaro-Team\n{OK}OK\n"},
    {QStringLiteral("Abkhazian.lang.txt"), "{OK}OK\n"},
};

} // namespace

class TestTranslateForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void designedWindow()
    {
        Chooser c({});
        // Equal minimum and maximum size means the window cannot be resized.
        QCOMPARE(c.form->size(), QSize(622, 227));
        QCOMPARE(c.form->minimumSize(), c.form->maximumSize());
        QCOMPARE(c.form->windowTitle(), QStringLiteral("Language"));
        QCOMPARE(c.form->findChild<QLabel *>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("User Interface Language:"));
        QCOMPARE(c.form->findChild<QLabel *>(QStringLiteral("Label2"))->text(),
                 QStringLiteral("Translated by:"));
        QCOMPARE(c.form->okButton()->text(), QStringLiteral("OK"));
        QVERIFY(!c.form->okButton()->icon().isNull());
        QVERIFY(c.form->creditsBox()->isReadOnly());
        QCOMPARE(c.form->creditsBox()->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(c.form->contributeLink()->toolTip(), QStringLiteral("https://orvelta.example/translate/"));
    }

    void noLanguagesFolderListsOnlyEnglish()
    {
        Chooser c({});
        // English is listed even with no Languages folder, and its credits show the built-in text.
        QCOMPARE(entries(c.form->languageList()), QStringList{"English"});
        QCOMPARE(c.form->creditsBox()->toPlainText(), QStringLiteral("Orvelta"));
        // OK on the unchanged English language closes the window without asking anything and
        // without writing start.sh.
        c.form->okButton()->click();
        QCOMPARE(c.form->result(), int(QDialog::Accepted));
        QCOMPARE(c.fx.dialogs.questions.size(), 0);
        QVERIFY(!QFile::exists(c.fx.folder() + QStringLiteral("start.sh")));
    }

    void listIsSortedWithEnglishSelected()
    {
        Chooser c(threeLanguages);
        // The items are sorted without regard to case: "german" falls between "English" and
        // "Turkish", whereas a case-sensitive sort would put it last.
        QCOMPARE(entries(c.form->languageList()), (QStringList{"Abkhazian", "English", "german", "Turkish"}));
        QCOMPARE(c.form->languageList()->currentText(), QStringLiteral("English"));
        QCOMPARE(c.form->OpenedLanguage(), QStringLiteral("English"));
        QCOMPARE(c.form->creditsBox()->toPlainText(), QStringLiteral("Orvelta"));
    }

    void loadedLanguageIsSelected()
    {
        Chooser c(threeLanguages, QStringLiteral("Turkish.lang.txt"));
        // OpenedLanguage is the file name without ".lang.txt".
        QCOMPARE(c.form->OpenedLanguage(), QStringLiteral("Turkish"));
        // The credit line split at commas, blanks removed at both ends.
        QCOMPARE(c.form->creditsBox()->toPlainText(), QStringLiteral("Ayşe\nMehmet"));
    }

    void creditsFollowTheSelection_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("credits");
        // The byte-order mark must not stop the credit key from matching. With no credit line, the
        // box shows the key text itself, and English shows the built-in credit.
        QTest::newRow("with a byte-order mark") << "german"
                                                << "Talvaro-Team";
        QTest::newRow("no credit line") << "Abkhazian"
                                        << "INFO:Translated By";
        QTest::newRow("English") << "English"
                                 << "Orvelta";
    }
    void creditsFollowTheSelection()
    {
        QFETCH(QString, entry);
        QFETCH(QString, credits);
        Chooser c(threeLanguages, QStringLiteral("Turkish.lang.txt"));
        c.choose(entry);
        QCOMPARE(c.form->creditsBox()->toPlainText(), credits);
    }

    void unreadableFileLeavesTheCreditsEmpty()
    {
        Chooser c(threeLanguages);
        // The file is removed after the list has been built, so choosing it reads nothing and
        // leaves the credits empty, without an error.
        QVERIFY(QFile::remove(c.fx.folder() + QStringLiteral("Languages/Turkish.lang.txt")));
        c.choose(QStringLiteral("Turkish"));
        QCOMPARE(c.form->creditsBox()->toPlainText(), QString());
    }

    void flags_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("image");
        // imageName maps an entry to a flag name and gives "xx" for unknown names. Matching is
        // case-sensitive, so "german" also gets "xx".
        QTest::newRow("English") << "English"
                                 << "english";
        QTest::newRow("German") << "German"
                                << "de";
        QTest::newRow("Vietnamese") << "Vietnamese"
                                    << "vi";
        QTest::newRow("letter case counts") << "german"
                                            << "xx";
        QTest::newRow("unknown") << "Klingon"
                                 << "xx";
    }
    void flags()
    {
        QFETCH(QString, entry);
        QFETCH(QString, image);
        QCOMPARE(LanguageFlags::imageName(entry), image);
        const QImage picture = LanguageFlags::picture(entry).toImage();
        // Every flag is 16x11, and a picture equals the neutral one exactly when its name is "xx".
        QCOMPARE(picture.size(), QSize(16, 11));
        const QImage neutral = LanguageFlags::picture(QStringLiteral("Klingon")).toImage();
        QCOMPARE(picture == neutral, image == QLatin1String("xx"));
    }

    void okWithTheSameLanguageJustCloses()
    {
        Chooser c(threeLanguages);
        c.choose(QStringLiteral("Turkish"));
        // Choosing another language and then going back counts as no change: OK compares the final
        // choice with the language the form opened with.
        c.choose(QStringLiteral("English"));
        c.form->okButton()->click();
        QCOMPARE(c.form->result(), int(QDialog::Accepted));
        QVERIFY(c.fx.dialogs.questions.isEmpty());
        QCOMPARE(c.fx.shell.quitRequests, 0);
    }

    void answeringNoChangesNothing()
    {
        Chooser c(threeLanguages);
        c.form->show();
        c.choose(QStringLiteral("Turkish"));
        // The confirm dialog takes its answer from this queue, and false answers No.
        c.fx.dialogs.confirmAnswers.enqueue(false);
        c.form->okButton()->click();
        QCOMPARE(c.fx.dialogs.questions, QStringList{"Restart Application?"});
        // After No the dialog stays open with the choice kept, and nothing is stored, written,
        // started or quit.
        QVERIFY(c.form->isVisible());
        QCOMPARE(c.form->languageList()->currentText(), QStringLiteral("Turkish"));
        QVERIFY(!c.fx.window().settings().valueExists(QStringLiteral("LanguageFile")));
        QVERIFY(!QFile::exists(c.fx.folder() + QStringLiteral("start.sh")));
        QVERIFY(c.fx.shell.started.isEmpty());
        QCOMPARE(c.fx.shell.quitRequests, 0);
    }

    void confirmedChangeStoresAndRestarts_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("entry");
        QTest::newRow("to Turkish") << ""
                                    << "Turkish";
        // Going back to English stores "English.lang.txt" although no such file exists.
        QTest::newRow("back to English, no such file") << "german.lang.txt"
                                                       << "English";
    }
    void confirmedChangeStoresAndRestarts()
    {
        QFETCH(QString, setting);
        QFETCH(QString, entry);
        Chooser c(threeLanguages, setting);
        c.choose(entry);
        c.fx.dialogs.confirmAnswers.enqueue(true);
        c.form->okButton()->click();
        QCOMPARE(c.fx.window().settings().readString(QStringLiteral("LanguageFile")), entry + ".lang.txt");
        const QString script = c.fx.folder() + QStringLiteral("start.sh");
        QFile f(script);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Only the end of the script is compared: a one-second sleep, then exec of the quoted
        // program path in the fixture folder, so earlier lines may come before it.
        const QByteArray expected = "sleep 1\nexec '" + QFile::encodeName(c.fx.folder()) + "talvaro'\n";
        QVERIFY(f.readAll().endsWith(expected));
        QCOMPARE(c.fx.shell.started.size(), 1);
        // The restart runs /bin/sh with the script as its only argument in the program folder,
        // followed by exactly one quit request.
        QCOMPARE(c.fx.shell.started[0].program, QStringLiteral("/bin/sh"));
        QCOMPARE(c.fx.shell.started[0].arguments, QStringList{script});
        QCOMPARE(c.fx.shell.started[0].workingDirectory, c.fx.folder());
        QCOMPARE(c.fx.shell.quitRequests, 1);
    }

    void escapeClosesWithoutChange_data()
    {
        QTest::addColumn<QString>("focus");
        // The object names of the three focusable children; Escape must close the form from each
        // of them.
        QTest::newRow("list") << "ComboBox1";
        QTest::newRow("OK button") << "Button1";
        QTest::newRow("credits") << "RichEdit1";
    }
    void escapeClosesWithoutChange()
    {
        QFETCH(QString, focus);
        Chooser c(threeLanguages);
        c.form->show();
        // The window must be exposed before setFocus and key clicks reach it.
        QVERIFY(QTest::qWaitForWindowExposed(c.form.get()));
        c.choose(QStringLiteral("Turkish"));
        QWidget *target = c.form->findChild<QWidget *>(focus);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(!c.form->isVisible());
        QCOMPARE(c.form->result(), int(QDialog::Rejected));
        QVERIFY(!c.fx.window().settings().valueExists(QStringLiteral("LanguageFile")));
        QCOMPARE(c.fx.shell.quitRequests, 0);
    }

    void contributeOpensTheTranslationsPage()
    {
        Chooser c({});
        // The fixture's shell records the URL instead of opening it.
        c.form->contributeLink()->click();
        QCOMPARE(c.fx.shell.openedUrls,
                 QList<QUrl>{QUrl(QStringLiteral("https://orvelta.example/translate/"))});
    }

    void creditsMenuCopiesAndSelects()
    {
        Chooser c(threeLanguages, QStringLiteral("Turkish.lang.txt"));
        QMenu *menu = c.form->creditsMenu();
        // Two actions are expected: Copy first, with the second one selecting all the text.
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("&Copy"));
        menu->actions()[1]->trigger();
        // selectedText joins the lines with U+2029, while the clipboard receives a plain "\n", as
        // the next check shows.
        QCOMPARE(c.form->creditsBox()->textCursor().selectedText(), QStringLiteral("Ayşe\u2029Mehmet"));
        menu->actions()[0]->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Ayşe\nMehmet"));
    }
};

QTEST_MAIN(TestTranslateForm)
#include "tst_translateform.moc"
