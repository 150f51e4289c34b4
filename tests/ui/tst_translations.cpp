// The translations we ship cover every text the program puts through translate().
//
// Convention: a text reaches the catalogue as a string literal, translate("..."), or,
// kept in a table to be translated later (menu and frame captions), as uiText("...").
#include "core/TextCatalogue.h"
#include "platform/LanguageId.h"
#include "support/ui/WindowFixture.h"
#include "ui/KeySettingsPage.h"
#include "ui/TabStrip.h"
#include "ui/Workspace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

// The build supplies TALVARO_SOURCE_DIR, so these tests read the source tree itself and not the
// built program.
const QString sourceDir = QStringLiteral(TALVARO_SOURCE_DIR);
const QString shippedFolder = sourceDir + QStringLiteral("/resources/Languages");

QString readSource(const QString &path)
{
    // Returns an empty string when the file cannot be opened, so such a file adds no texts.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A C++ string literal's text: only the escapes our sources use.
QString unescape(QString literal)
{
    literal.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    literal.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return literal;
}

// Every English text the sources pass to translate(), with where each pattern found texts.
QMap<QString, QStringList> textsInCode(QMap<int, QStringList> *byPattern = nullptr)
{
    // One literal, or several side by side that the compiler joins (a long text wrapped).
    const QString piece = QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\"");
    // One or more pieces with white space between them, all captured in group 1 and joined later.
    // For example, translate("Speak " "now") gives "Speak now".
    const QString literal = QStringLiteral("((?:") + piece + QStringLiteral("\\s*)+)");
    const QRegularExpression pieces(piece);
    // Index 0 matches translate(), with or without a u8 prefix, and index 1 matches uiText();
    // byPattern is keyed by these indices.
    const QList<QRegularExpression> patterns{
        QRegularExpression(QStringLiteral("\\btranslate\\(\\s*(?:u8)?") + literal + QStringLiteral("\\)")),
        QRegularExpression(QStringLiteral("\\buiText\\(\\s*") + literal + QStringLiteral("\\)")),
    };
    QMap<QString, QStringList> texts;
    // Only these folders are scanned, so a translate() call in any other folder is not counted as
    // a used text.
    for (const char *folder : {"platform", "core", "shell", "ui", "documents", "render", "speech", "opener",
                               "cloud", "batch", "services"}) {
        QDirIterator it(sourceDir + u'/' + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString text = readSource(path);
            for (int p = 0; p < patterns.size(); ++p) {
                for (const QRegularExpressionMatch &m : patterns[p].globalMatch(text)) {
                    QString source;
                    for (const QRegularExpressionMatch &part : pieces.globalMatch(m.captured(1)))
                        source += unescape(part.captured(1));
                    // A caption's mnemonic mark is not part of its key: "Save as &MP3..." is
                    // looked up as "Save as MP3...".
                    if (p == 1)
                        source.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
                    // Each key collects every relative path it is found in, repeats included; the
                    // first path is the one named in the "lacks" message.
                    texts[source].append(QDir(sourceDir).relativeFilePath(path));
                    if (byPattern)
                        (*byPattern)[p].append(source);
                }
            }
        }
    }
    return texts;
}

// Texts that the shipped files already translate for commands still being built: their
// code will pass them to translate().
const QStringList textsOfCommandsInProgress{"Any File (*.*)",
                                            "Credentials",
                                            "Please enter any text.",
                                            "Please enter your OpenAI credentials.",
                                            "Please enter your Replicate credentials.",
                                            "Processing...",
                                            "Requested. Please Wait...",
                                            "Requesting...",
                                            "Succeeded",
                                            "WARNING",
                                            "Nothing to read!",
                                            "Error",
                                            "Resume",
                                            "Warning",
                                            "Do you want to open the URL?"};

QStringList languageFiles()
{
    // Only *.lang.txt files, sorted by name, so the data rows come in a fixed order.
    return QDir(shippedFolder).entryList({QStringLiteral("*.lang.txt")}, QDir::Files, QDir::Name);
}

// The key of a translation line and its translation.
std::optional<std::pair<QString, QString>> keyAndText(const QString &line)
{
    // The key runs from the leading { to the first }. Lines that do not start with { or have no }
    // are skipped. For example, "{OK}Tamam" gives ("OK", "Tamam"), and "{a}b}c" gives key "a" with
    // text "b}c".
    const qsizetype close = line.indexOf(u'}');
    if (!line.startsWith(u'{') || close < 0)
        return std::nullopt;
    return std::make_pair(line.mid(1, close - 1), line.mid(close + 1));
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyPatternStillFindsItsTexts()
    {
        // Should a table change its form, its texts would silently drop out of the check.
        QMap<int, QStringList> found;
        // Only the per-pattern lists are used here; the returned map is discarded.
        textsInCode(&found);
        QVERIFY(found[0].contains(QStringLiteral("Write something here...")));
        // At least one known caption per table of captions must still be found through uiText().
        for (const char *caption : {"Word Wrap", "Exit", "File", "Default New Tab", "Speech Speed:", "LOW"})
            QVERIFY2(found[1].contains(QLatin1String(caption)), caption);
        // Product names in the menu stay as they are.
        QVERIFY(!found[1].contains(QStringLiteral("Poppler")));
    }

    void shippedFiles_data()
    {
        QTest::addColumn<QString>("file");
        const QStringList files = languageFiles();
        // The five required files must be present; a failure here aborts the data function, so no
        // rows run.
        for (const char *language : {"German", "French", "Spanish", "Turkish", "Russian"})
            QVERIFY2(files.contains(QLatin1String(language) + QStringLiteral(".lang.txt")), language);
        for (const QString &f : files)
            QTest::newRow(qPrintable(f)) << f;
    }
    void shippedFiles()
    {
        QFETCH(QString, file);
        QFile f(shippedFolder + u'/' + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8(bytes);
        QVERIFY2(!utf8.hasError(), qPrintable(file + QStringLiteral(": not valid UTF-8")));
        // Only one leading mark is dropped, so the next check can catch any mark that is still
        // left inside the text.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        // A mark inside the text (files joined together) would spoil the key of its line.
        QVERIFY2(!text.contains(QChar(0xFEFF)),
                 qPrintable(file + QStringLiteral(": byte-order mark inside")));

        QStringList lines;
        // The lines are read again through TextCatalogue::readLines, so the keys are split the way
        // the program splits them.
        QVERIFY(TextCatalogue::readLines(f.fileName(), lines));
        QMap<QString, QString> translations;
        for (const QString &line : std::as_const(lines)) {
            if (const auto kt = keyAndText(line)) {
                // A second line with the same key fails, naming that key.
                QVERIFY2(!translations.contains(kt->first),
                         qPrintable(file + QStringLiteral(": two lines for \"%1\"").arg(kt->first)));
                translations.insert(kt->first, kt->second);
            }
        }
        QVERIFY2(!translations.value(QStringLiteral("INFO:Translated By")).trimmed().isEmpty(),
                 qPrintable(file + QStringLiteral(": no \"INFO:Translated By\" line")));

        const QMap<QString, QStringList> used = textsInCode();
        QStringList missing, stale;
        for (auto it = used.cbegin(); it != used.cend(); ++it) {
            // A key whose line exists but has empty text counts as missing, just like a key that
            // has no line at all.
            if (translations.value(it.key()).isEmpty())
                missing.append(QStringLiteral("\"%1\" (%2)").arg(it.key(), it.value().constFirst()));
        }
        // A key is stale only when no code uses it, it is not in the in-progress list, and it is
        // not the credit key.
        for (const QString &key : translations.keys()) {
            if (!used.contains(key) && !textsOfCommandsInProgress.contains(key) &&
                key != QLatin1String("INFO:Translated By"))
                stale.append(QStringLiteral("\"%1\"").arg(key));
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable(file + QStringLiteral(" lacks ") + missing.join(QStringLiteral(", "))));
        QVERIFY2(stale.isEmpty(), qPrintable(file + QStringLiteral(" has lines no code uses: ") +
                                             stale.join(QStringLiteral(", "))));
    }

    void userLanguageChoosesTheShippedFile_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("file");
        QTest::newRow("de_DE") << "de_DE.UTF-8"
                               << "German"
                               << "&Datei";
        QTest::newRow("de_CH") << "de_CH.UTF-8"
                               << "German"
                               << "&Datei";
        QTest::newRow("de_AT") << "de_AT.UTF-8"
                               << "German"
                               << "&Datei";
        QTest::newRow("fr_FR") << "fr_FR.UTF-8"
                               << "French"
                               << "&Fichier";
        QTest::newRow("fr_CA") << "fr_CA.UTF-8"
                               << "French"
                               << "&Fichier";
        QTest::newRow("es_ES") << "es_ES.UTF-8"
                               << "Spanish"
                               << "&Archivo";
        QTest::newRow("es_MX") << "es_MX.UTF-8"
                               << "Spanish"
                               << "&Archivo";
        QTest::newRow("tr_TR") << "tr_TR.UTF-8"
                               << "Turkish"
                               << "&Dosya";
        QTest::newRow("ru_RU") << "ru_RU.UTF-8"
                               << "Russian"
                               << "&Файл";
        QTest::newRow("en_US") << "en_US.UTF-8"
                               << ""
                               << "File";
    }
    void userLanguageChoosesTheShippedFile()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QFETCH(QString, file);
        TextCatalogue catalogue;
        // Regional variants such as de_CH and de_AT must pick the same file as the main locale.
        // For en_US the language name is empty and "File" comes back untranslated.
        catalogue.LoadLanguage(shippedFolder, QString(), LanguageId::fromLocaleName(locale));
        QCOMPARE(catalogue.CurrentLanguageName(), language);
        QCOMPARE(catalogue.translate("File"), file);
    }

    // LANG=de_DE.UTF-8 and no "LanguageFile": the window comes up in German.
    void germanDesktopGetsTheGermanWindow()
    {
        // The four variables are saved, with null telling unset apart from empty, so each can be
        // put back exactly as it was.
        const QByteArray saved[] = {qgetenv("LANGUAGE"), qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"),
                                    qgetenv("LANG")};
        qunsetenv("LANGUAGE");
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        qputenv("LANG", "de_DE.UTF-8");
        // Only LANG is set while userDefault reads the environment, so the other three cannot
        // decide the id.
        const int id = LanguageId::userDefault();
        int i = 0;
        for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            // The environment is restored before any check, so a failing QCOMPARE cannot leave it
            // changed for later tests.
            if (saved[i].isNull())
                qunsetenv(name);
            else
                qputenv(name, saved[i]);
            ++i;
        }
        QCOMPARE(id, 1031);

        WindowFixture fx;
        QVERIFY(QDir().mkpath(fx.folder() + QStringLiteral("Languages")));
        // All shipped files are copied into the fixture's Languages folder, so loadLanguage can
        // find the German file there.
        for (const QString &name : QDir(shippedFolder).entryList(QDir::Files))
            QVERIFY(
                QFile::copy(shippedFolder + u'/' + name, fx.folder() + QStringLiteral("Languages/") + name));
        // No LanguageFile is given, so only the id from the desktop language can choose the file.
        fx.loadLanguage(QString(), id);
        TAppForm &w = fx.start();
        QStringList titles;
        for (QAction *a : w.menuBar()->actions())
            titles.append(a->text());
        // The top-level menu titles are checked in order, mnemonic marks included.
        QCOMPARE(titles, (QStringList{"&Datei", "&Bearbeiten", "&Einfügen", "&Vorlesen", "&Ansicht",
                                      "Ein&stellungen", "&Hilfe"}));
        QCOMPARE(w.tabStrip()->tabBar()->tabText(0), QStringLiteral("Neu 1"));
        QCOMPARE(w.PlaceholderText(), QStringLiteral("Schreiben Sie hier etwas..."));
        QCOMPARE(w.tabStrip()->addButton()->toolTip(), QStringLiteral("Neuer Tab"));
        auto *show = w.openAiPage()->findChild<QAbstractButton *>(QStringLiteral("EditApiKeyShow"));
        QVERIFY(show);
        QCOMPARE(show->text(), QStringLiteral("Anzeigen"));
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
