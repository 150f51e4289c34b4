/*
 * Checks how SapiVoiceChoice picks an espeak-ng voice identifier from a current voice, a required
 * attribute string and an optional one, using the voices that are actually installed. initTestCase
 * must run first: it starts an EspeakSession and fills m_voices from listEspeakVoices, and every
 * other test reads that list. choose is table-driven, and each row gives the expected identifier,
 * or an empty string when no voice fits. The remaining tests cover the Gender attribute against
 * what the voices report, and the static languageQuery helper.
 */
#include "platform/speech/EspeakVoiceList.h"
#include "platform/speech/SapiVoiceChoice.h"
#include "support/espeak_session.h"

#include <QtTest>
#include <algorithm>
#include <memory>

// The VOICE and LANG elements' choice among the installed espeak-ng voices.
class TestSapiVoiceChoice : public QObject
{
    Q_OBJECT

private:
    // Created before the voice list is read, and kept for as long as the test object lives.
    std::unique_ptr<EspeakSession> m_espeak;
    std::vector<EspeakVoiceInfo> m_voices;

private Q_SLOTS:
    void initTestCase()
    {
        m_espeak = std::make_unique<EspeakSession>();
        QVERIFY(m_espeak->isReady());
        m_voices = listEspeakVoices();
        // More than 100 voices are required, so a small install fails once here instead of in
        // every row of choose_data.
        QVERIFY(m_voices.size() > 100);
    }

    void choose_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("required");
        QTest::addColumn<QString>("optional");
        QTest::addColumn<QString>("chosen");

        // From gmw/en, a required Language=407 moves the choice to gmw/de.
        QTest::newRow("language") << "gmw/en"
                                  << "Language=407"
                                  << ""
                                  << "gmw/de";
        // The attribute name is matched whatever its case: this row writes language, the row above
        // writes Language.
        QTest::newRow("american english") << "gmw/de"
                                          << "language=409"
                                          << ""
                                          << "gmw/en-US";
        // Several English voices: the first by identifier, British English.
        QTest::newRow("bare language") << "gmw/de"
                                       << "Language=9"
                                       << ""
                                       << "gmw/en";
        // With two values in one Language attribute, this row expects jpx/ja.
        QTest::newRow("languages listed") << "gmw/en"
                                          << "Language=40C;411"
                                          << ""
                                          << "jpx/ja";
        QTest::newRow("name") << "gmw/en"
                              << "Name=German"
                              << ""
                              << "gmw/de";
        // All three attributes together lead from gmw/de to roa/fr.
        QTest::newRow("several attributes") << "gmw/de"
                                            << "Gender=Male;Age=Adult;Language=40c"
                                            << ""
                                            << "roa/fr";
        // gmw/en-US already satisfies Gender=Male, so it is kept instead of another voice being
        // picked.
        QTest::newRow("the current voice when it fits") << "gmw/en-US"
                                                        << "Gender=Male"
                                                        << ""
                                                        << "gmw/en-US";
        // With nothing required, an optional attribute alone does not move the choice away from
        // the current voice.
        QTest::newRow("optional against the current voice's own") << "gmw/en"
                                                                  << ""
                                                                  << "Language=407"
                                                                  << "gmw/en";
        // Language=9 admits several English voices, and the optional Language=409 picks gmw/en-US
        // among them instead of the gmw/en of the bare language row.
        QTest::newRow("optional decides among required") << "gmw/de"
                                                         << "Language=9"
                                                         << "Language=409"
                                                         << "gmw/en-US";
        // Compared with the bare language row, the != term moves the choice off gmw/en to
        // gmw/en-029.
        QTest::newRow("not equal") << "gmw/en"
                                   << "Language!=809;Language=9"
                                   << ""
                                   << "gmw/en-029";
        // An empty result means that no installed voice meets the required attributes.
        QTest::newRow("no such language") << "gmw/en"
                                          << "Language=7FFF"
                                          << ""
                                          << "";
        QTest::newRow("another vendor") << "gmw/en"
                                        << "Vendor=Contoso"
                                        << ""
                                        << "";
        // A required attribute name the chooser does not know matches no voice, so the result is
        // empty here too.
        QTest::newRow("unknown attribute required") << "gmw/en"
                                                    << "Accent=Scottish"
                                                    << ""
                                                    << "";
    }

    void choose()
    {
        QFETCH(QString, current);
        QFETCH(QString, required);
        QFETCH(QString, optional);
        QFETCH(QString, chosen);
        // A new SapiVoiceChoice is built for each row from the shared voice list.
        QCOMPARE(SapiVoiceChoice(m_voices).choose(current, required, optional), chosen);
    }

    // The installed voices say whether they are female; without one, asking for one changes nothing.
    void genderAsTheVoicesSayIt()
    {
        // Counts voices whose gender field is 2. Gender=Female must find a voice exactly when at
        // least one such voice exists.
        const bool anyFemale = std::any_of(m_voices.begin(), m_voices.end(),
                                           [](const EspeakVoiceInfo &v) { return v.gender == 2; });
        const QString chosen = SapiVoiceChoice(m_voices).choose(u"gmw/en"_qs, u"Gender=Female"_qs, {});
        QCOMPARE(chosen.isEmpty(), !anyFemale);
        // gmw/en meets Gender=Male, so the current voice is kept.
        QCOMPARE(SapiVoiceChoice(m_voices).choose(u"gmw/en"_qs, u"Gender=Male"_qs, {}), u"gmw/en"_qs);
    }

    void languageQuery()
    {
        // Takes a hex language number as text and returns a required-attribute string. Surrounding
        // blanks and a 0x prefix are dropped, and the digits come back in lower case.
        QCOMPARE(SapiVoiceChoice::languageQuery(u"409"), u"Language=409"_qs);
        QCOMPARE(SapiVoiceChoice::languageQuery(u" 0x40C "), u"Language=40c"_qs);
        // Text that is not a hex number gives a null QString, and so does the value 0.
        QCOMPARE(SapiVoiceChoice::languageQuery(u"english"), QString());
        QCOMPARE(SapiVoiceChoice::languageQuery(u"0"), QString());
    }
};

QTEST_GUILESS_MAIN(TestSapiVoiceChoice)
#include "tst_sapivoicechoice.moc"
