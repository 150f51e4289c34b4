// Every menu of every window has a mnemonic on each item, none twice in one menu, in
// English and in each language file we ship; a language file that marks nothing still
// gives every item one.
#include "batch/TFormBatchConversion.h"
#include "shell/MenuCaptions.h"
#include "speech/ClassicRendering.h"
#include "support/FileBytes.h"
#include "support/ui/WindowFixture.h"
#include "ui/TTranslateForm.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace {

const QString shippedFolder = QStringLiteral(TALVARO_SOURCE_DIR "/resources/Languages");

// Read here by rules of their own, not by the code under test: "&x" marks x, "&&" is "&".
QString unmarked(QString caption)
{
    return caption.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
}

QString markOf(const QString &caption)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(?:^|[^&])(?:&&)*&([^&])")).match(caption);
    return m.hasMatch() ? m.captured(1).toCaseFolded() : QString();
}

// A menu's items as the user meets them: a title (the bar's, or a submenu's) and its items.
struct Menu
{
    QString title;
    QList<QAction *> items;
};

QList<Menu> menusOf(const QList<QWidget *> &windows)
{
    QList<Menu> out;
    for (QWidget *window : windows) {
        if (auto *main = qobject_cast<QMainWindow *>(window))
            out.append({QStringLiteral("menu bar"), main->menuBar()->actions()});
        for (QMenu *menu : window->findChildren<QMenu *>())
            out.append({window->objectName() + u'/' + menu->objectName(), menu->actions()});
    }
    return out;
}

// The windows that hold menus: the main window, a batch window and the language chooser.
struct Windows
{
    explicit Windows(WindowFixture &fx)
    {
        TAppForm &w = fx.start();
        batch = w.openBatchConversion();
        chooser = std::make_unique<TTranslateForm>(w.appContext(), &w);
        list = {&w, batch, chooser.get()};
    }
    TFormBatchConversion *batch;
    std::unique_ptr<TTranslateForm> chooser;
    QList<QWidget *> list;
};

void copyShippedLanguages(const WindowFixture &fx)
{
    QDir().mkpath(fx.folder() + QStringLiteral("Languages"));
    for (const QString &name : QDir(shippedFolder).entryList(QDir::Files))
        QFile::copy(shippedFolder + u'/' + name, fx.folder() + QStringLiteral("Languages/") + name);
}

} // namespace

class TestMenuCaptions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyLanguageMarksEveryItemOnce_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("English") << QString();
        const QStringList files = QDir(shippedFolder).entryList({QStringLiteral("*.lang.txt")}, QDir::Files);
        QVERIFY(files.size() >= 5);
        for (const QString &f : files)
            QTest::newRow(qPrintable(f)) << f;
    }
    void everyLanguageMarksEveryItemOnce()
    {
        QFETCH(QString, file);
        QStringList lines;
        if (!file.isEmpty())
            QVERIFY(TextCatalogue::readLines(shippedFolder + u'/' + file, lines));
        WindowFixture fx;
        copyShippedLanguages(fx);
        fx.loadLanguage(file.isEmpty() ? QStringLiteral("English.lang.txt") : file);
        Windows windows(fx);

        int checked = 0;
        for (const Menu &menu : menusOf(windows.list)) {
            QMap<QString, QString> marks;
            for (QAction *item : menu.items) {
                if (item->isSeparator())
                    continue;
                const QString english = MenuCaptions::englishCaption(item);
                QVERIFY2(!english.isEmpty(),
                         qPrintable(menu.title + u": " + item->text() + u" has no caption"));
                // What the file gives this item, mark included; English where it has no line.
                QString caption = english;
                if (!MenuCaptions::isFixed(item)) {
                    const QString key = unmarked(english);
                    const QString translation = TextCatalogue::TranslateFromList(key, lines);
                    if (!translation.isEmpty() && translation != key)
                        caption = translation;
                }
                const QString where = file + u' ' + menu.title + u": \"" + caption + u'"';
                const QString mark = markOf(caption);
                QVERIFY2(!mark.isEmpty(), qPrintable(where + u" marks no mnemonic"));
                QVERIFY2(!marks.contains(mark),
                         qPrintable(where + u" has the mnemonic of \"" + marks.value(mark) + u'"'));
                marks.insert(mark, caption);
                // Shown as the file writes it: nothing had to be mended.
                QCOMPARE(item->text(), caption);
                ++checked;
            }
        }
        // The bar, its menus and submenus, the editors' menu, the Save button's, the batch
        // list's and the credits box's.
        QVERIFY2(checked > 60, qPrintable(QString::number(checked)));
    }

    // A language file of an older make marks nothing, or the same letter twice: the menus
    // still give every item a mnemonic of its own.
    void unmarkedFileStillGivesEachItemItsOwn()
    {
        WindowFixture fx;
        QDir().mkpath(fx.folder() + QStringLiteral("Languages"));
        QVERIFY(writeBytes(fx.folder() + QStringLiteral("Languages/Old.lang.txt"),
                           "{File}Datei\n{Edit}Datei bearbeiten\n{Save as MP3...}&Speichern MP3\n"
                           "{Save as WAV...}&Speichern WAV\n{Close Tab}Tab schließen\n"));
        fx.loadLanguage(QStringLiteral("Old.lang.txt"));
        Windows windows(fx);
        for (const Menu &menu : menusOf(windows.list)) {
            QSet<QString> marks;
            for (QAction *item : menu.items) {
                if (item->isSeparator())
                    continue;
                const QString mark = markOf(item->text());
                QVERIFY2(!mark.isEmpty() && !marks.contains(mark),
                         qPrintable(menu.title + u": " + item->text()));
                marks.insert(mark);
            }
        }
        TAppForm &w = fx.window();
        QCOMPARE(w.menuBar()->actions().at(0)->text(), QStringLiteral("&Datei"));
        QCOMPARE(w.menuBar()->actions().at(1)->text(), QStringLiteral("Datei &bearbeiten"));
        QCOMPARE(w.classicRendering().saveMp3Action()->text(), QStringLiteral("&Speichern MP3"));
        QCOMPARE(w.classicRendering().saveWavAction()->text(), QStringLiteral("Speichern &WAV"));
    }

    // A caption with a mark shows without it where it is no menu item: the Speak button,
    // the About box's title, the file dialogs' titles.
    void marksStayInMenus()
    {
        WindowFixture fx;
        copyShippedLanguages(fx);
        fx.loadLanguage(QStringLiteral("German.lang.txt"));
        TAppForm &w = fx.start();
        QCOMPARE(w.menu().speak->text(), QStringLiteral("&Vorlesen"));
        QPushButton *speak = w.findChild<QPushButton *>(QStringLiteral("BitBtn2"));
        QVERIFY(speak);
        QCOMPARE(speak->text(), QStringLiteral("Vorlesen"));
        w.menu().saveMp3->trigger();
        QVERIFY(!fx.dialogs.fileRequests.isEmpty());
        QCOMPARE(fx.dialogs.fileRequests.last().title, QStringLiteral("Als MP3 speichern..."));
    }
};

QTEST_MAIN(TestMenuCaptions)
#include "tst_menucaptions.moc"
