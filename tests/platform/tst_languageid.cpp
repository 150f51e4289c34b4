/*
 * Tests how LanguageId turns locale names into numeric ids and how it picks the user's default
 * from the environment. Before each test function, init saves and clears the four locale
 * variables, and cleanup puts them back afterwards. This way no row sees the machine's own locale
 * or a value left over from an earlier row. The userDefault rows set only their non-empty columns
 * and check which variable wins.
 */
#include "platform/LanguageId.h"

#include <QtTest>

#include <array>
#include <optional>

namespace {

// The order matters: userDefault builds its settings array in this same index order, and init and
// cleanup walk it by index.
constexpr std::array<const char *, 4> localeVariables{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

} // namespace

class TestLanguageId : public QObject
{
    Q_OBJECT

private:
    // An empty optional means the variable was unset, not set to an empty value, so cleanup can
    // tell the two cases apart.
    std::array<std::optional<QByteArray>, localeVariables.size()> m_saved;

private Q_SLOTS:
    void init()
    {
        for (size_t i = 0; i < localeVariables.size(); ++i) {
            // Read through qEnvironmentVariableIsSet first, because qgetenv alone gives an empty
            // array both for unset and for set-to-empty.
            m_saved[i] = qEnvironmentVariableIsSet(localeVariables[i])
                             ? std::optional<QByteArray>(qgetenv(localeVariables[i]))
                             : std::nullopt;
            // Cleared so that LanguageId::userDefault sees only what the current row sets.
            qunsetenv(localeVariables[i]);
        }
    }

    void cleanup()
    {
        for (size_t i = 0; i < localeVariables.size(); ++i) {
            // Restores unset variables by unsetting them again, so a test that set one does not
            // leak it into the next.
            if (m_saved[i])
                qputenv(localeVariables[i], *m_saved[i]);
            else
                qunsetenv(localeVariables[i]);
        }
    }

    void fromLocaleName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");

        // The POSIX form, the BCP 47 form, and the forms with a codeset or modifier are all
        // expected to give the same id as the plain name.
        QTest::newRow("de_DE") << "de_DE" << 1031;
        QTest::newRow("BCP 47 de-DE") << "de-DE" << 1031;
        QTest::newRow("codeset") << "tr_TR.UTF-8" << 1055;
        QTest::newRow("codeset and modifier") << "de_DE.UTF-8@euro" << 1031;
        QTest::newRow("en_US") << "en_US" << 1033;
        QTest::newRow("en_GB") << "en_GB" << 2057;
        QTest::newRow("fr_FR") << "fr_FR" << 1036;
        QTest::newRow("ru_RU") << "ru_RU" << 1049;
        QTest::newRow("es_ES, international sort") << "es_ES" << 3082;
        QTest::newRow("pt_BR") << "pt_BR" << 1046;
        QTest::newRow("zh_CN") << "zh_CN.GB18030" << 2052;
        QTest::newRow("zh-Hant-TW") << "zh-Hant-TW" << 1028;
        // The modifier picks the script, so the expected id differs from what "uz_UZ" without it
        // would have to share.
        QTest::newRow("modifier ICU knows") << "uz_UZ.UTF-8@cyrillic" << 2115;
        QTest::newRow("Valencian") << "ca_ES@valencia" << 2051;
        QTest::newRow("language alone") << "de" << 1031;
        QTest::newRow("language alone, script decides") << "sr" << 10266;
        QTest::newRow("English alone") << "en" << 1033;
        // Names that are not locales, that are unknown, that are malformed, or that are the
        // C/POSIX locale all expect 0.
        QTest::newRow("garbage") << "garbage" << 0;
        QTest::newRow("unknown pair") << "xx_YY" << 0;
        QTest::newRow("broken tag") << "de--DE" << 0;
        QTest::newRow("C") << "C" << 0;
        QTest::newRow("C.UTF-8") << "C.UTF-8" << 0;
        QTest::newRow("POSIX") << "POSIX" << 0;
        QTest::newRow("empty") << "" << 0;
        // Names whose ICU forms fill ICU's buffers to the last byte, or overflow them.
        for (int letters : {130, 136, 137, 143, 144, 150, 200})
            QTest::newRow(qPrintable(QStringLiteral("long collation, %1 letters").arg(letters)))
                << QStringLiteral("de@collation=") + QString(letters, u'x') << 1031;
    }

    void fromLocaleName()
    {
        // Each row runs once through fromLocaleName and compares the integer id exactly.
        QFETCH(QString, name);
        QFETCH(int, id);
        QCOMPARE(LanguageId::fromLocaleName(name), id);
    }

    void userDefault_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lcMessages");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("id");

        // Each row gives LANGUAGE, LC_ALL, LC_MESSAGES and LANG in that order, then the expected
        // id.
        QTest::newRow("LANG") << ""
                              << ""
                              << ""
                              << "de_DE.UTF-8" << 1031;
        QTest::newRow("LC_MESSAGES over LANG") << ""
                                               << ""
                                               << "tr_TR.UTF-8"
                                               << "de_DE.UTF-8" << 1055;
        QTest::newRow("LC_ALL over both") << ""
                                          << "fr_FR.UTF-8"
                                          << "tr_TR.UTF-8"
                                          << "de_DE.UTF-8" << 1036;
        // Only the first recognised entry of the colon-separated LANGUAGE list counts. The row
        // below shows that an unknown first entry is skipped.
        QTest::newRow("LANGUAGE first entry") << "ru_RU:de_DE"
                                              << ""
                                              << ""
                                              << "de_DE.UTF-8" << 1049;
        QTest::newRow("LANGUAGE bare language") << "de:en"
                                                << ""
                                                << ""
                                                << "en_US.UTF-8" << 1031;
        QTest::newRow("LANGUAGE unknown entry skipped") << "xx:fr_FR"
                                                        << ""
                                                        << ""
                                                        << "de_DE.UTF-8" << 1036;
        // LANGUAGE is honoured only when some locale is set and it is not C. Otherwise the result
        // is 1033, the same as when nothing is set.
        QTest::newRow("LANGUAGE ignored under C") << "de_DE"
                                                  << "C"
                                                  << ""
                                                  << "" << 1033;
        QTest::newRow("LANGUAGE ignored without locale") << "de_DE"
                                                         << ""
                                                         << ""
                                                         << "" << 1033;
        QTest::newRow("C.UTF-8") << ""
                                 << ""
                                 << ""
                                 << "C.UTF-8" << 1033;
        QTest::newRow("nothing set") << ""
                                     << ""
                                     << ""
                                     << "" << 1033;
        // A set but unknown locale gives 0 rather than the 1033 used when nothing is set.
        QTest::newRow("unknown locale") << ""
                                        << ""
                                        << ""
                                        << "xx_YY.UTF-8" << 0;
    }

    void userDefault()
    {
        QFETCH(QString, language);
        QFETCH(QString, lcAll);
        QFETCH(QString, lcMessages);
        QFETCH(QString, lang);
        QFETCH(int, id);
        // Lined up index for index with localeVariables.
        const std::array<QString, localeVariables.size()> settings{language, lcAll, lcMessages, lang};
        for (size_t i = 0; i < localeVariables.size(); ++i) {
            // An empty column leaves the variable unset, since init already cleared it, so no row
            // can set a variable to an empty value.
            if (!settings[i].isEmpty())
                qputenv(localeVariables[i], settings[i].toLocal8Bit());
        }
        QCOMPARE(LanguageId::userDefault(), id);
    }
};

// Runs without a GUI application object.
QTEST_GUILESS_MAIN(TestLanguageId)
#include "tst_languageid.moc"
