/*
 * Checks how espeak-ng phoneme mnemonics are turned into viseme numbers, both from hand-written
 * byte strings and from the phonemes espeak-ng produces for real text. One EspeakSession is
 * created in initTestCase and shared by every slot that synthesizes. The mnemonics rows cover each
 * path of visemeMatchForPhoneme: pauses and empty input give 0, known marks are stripped, unknown
 * mnemonics fall back and are flagged as guessed, and a NUL or the given length ends the read. The
 * word and language rows run text through the engine and require that each phoneme met in those
 * languages is matched without a guess.
 */
#include "platform/speech/VisemeMap.h"
#include "support/espeak_session.h"

#include <QtTest>
#include <cstring>
#include <memory>

class TestVisemeMap : public QObject
{
    Q_OBJECT

private:
    // Shared by all synthesizing slots, so the voice it speaks with is whichever one the last
    // setVoice call chose.
    std::unique_ptr<EspeakSession> m_espeak;

    // The visemes of a text's phonemes, silences left out.
    QList<int> visemesOf(const QByteArray &text)
    {
        QList<int> visemes;
        for (const auto &p : m_espeak->synth(text, false).phonemes) {
            // Each mnemonic goes in with its own size, so the mapping reads exactly those bytes
            // and does not rely on a terminator.
            const int v = sapiVisemeForPhoneme(p.mnemonic.c_str(), p.mnemonic.size());
            // A viseme of 0 is silence and is dropped, which keeps the expected lists in
            // englishWords free of pauses.
            if (v != 0)
                visemes << v;
        }
        return visemes;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_espeak = std::make_unique<EspeakSession>();
        // All later slots use the session, and a failed initTestCase stops them from running at
        // all.
        QVERIFY(m_espeak->isReady());
    }

    void mnemonics_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // exactly the bytes espeak-ng hands over
        QTest::addColumn<int>("viseme");
        // True when the result came from a fallback rather than from a known mnemonic, with or
        // without a stripped mark.
        QTest::addColumn<bool>("guessed");

        QTest::newRow("pause") << QByteArray("_") << 0 << false;
        QTest::newRow("long pause") << QByteArray("_:") << 0 << false;
        QTest::newRow("short pause") << QByteArray("_!") << 0 << false;
        // Empty input, like each pause, maps to silence without a guess.
        QTest::newRow("empty") << QByteArray() << 0 << false;
        QTest::newRow("b") << QByteArray("b") << 21 << false;
        QTest::newRow("f") << QByteArray("f") << 18 << false;
        QTest::newRow("affricate") << QByteArray("tS") << 16 << false;
        QTest::newRow("diphthong ay") << QByteArray("aI") << 11 << false;
        QTest::newRow("oy") << QByteArray("OI") << 10 << false;
        QTest::newRow("er") << QByteArray("3:") << 5 << false;
        QTest::newRow("nasal vowel without its mark") << QByteArray("O~") << 3 << false;
        QTest::newRow("palatalized without its mark") << QByteArray("n;") << 19 << false;
        // Once its unknown mark is dropped, k is found whole, so the result counts as found rather
        // than guessed.
        QTest::newRow("unknown mark stripped") << QByteArray("k#") << 20 << false;
        // pq matches nothing whole, so its first letter p decides: it lands on 21 like b, and is
        // flagged as guessed.
        QTest::newRow("unknown, by its first letter") << QByteArray("pq") << 21 << true;
        QTest::newRow("unknown vowel") << QByteArray("oQ") << 8 << true;
        // A sign with no letter to fall back on still gives silence, yet it is flagged as guessed,
        // so the languages test would report it.
        QTest::newRow("unknown sign") << QByteArray("%") << 0 << true;
        QTest::newRow("eight bytes, no NUL") << QByteArray("tS;xxxxx") << 19 << true;
        // The length given is eight, but the NUL after m ends the mnemonic, so it maps as m would:
        // 21, with no guess.
        QTest::newRow("NUL inside") << QByteArray("m\0zzzzzz", 8) << 21 << false;
    }

    void mnemonics()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, viseme);
        QFETCH(bool, guessed);
        // A buffer that ends right after the bytes: reading past it would be caught by
        // the sanitizer build.
        const auto buffer = std::make_unique<char[]>(std::size_t(bytes.size()) + 1);
        // make_unique value-initializes the array, so the one byte after the copy is zero and
        // nothing beyond it belongs to the buffer.
        std::memcpy(buffer.get(), bytes.constData(), std::size_t(bytes.size()));
        const VisemeMatch match = visemeMatchForPhoneme(buffer.get(), std::size_t(bytes.size()));
        QCOMPARE(match.viseme, viseme);
        QCOMPARE(match.guessed, guessed);
        // The plain viseme call must agree with the match's viseme for every row.
        QCOMPARE(sapiVisemeForPhoneme(buffer.get(), std::size_t(bytes.size())), viseme);
    }

    void nullIsSilence()
    {
        // A null pointer with a nonzero length and real text with a zero length both come back as
        // silence.
        QCOMPARE(sapiVisemeForPhoneme(nullptr, 8), 0);
        QCOMPARE(sapiVisemeForPhoneme("b", 0), 0);
    }

    void englishWords_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QList<int>>("visemes");

        QTest::newRow("Bob") << QByteArray("Bob") << QList<int>{21, 3, 21};
        QTest::newRow("fee") << QByteArray("fee") << QList<int>{18, 6};
        QTest::newRow("she") << QByteArray("she") << QList<int>{16, 6};
        QTest::newRow("thin") << QByteArray("thin") << QList<int>{17, 6, 19};
        QTest::newRow("cow") << QByteArray("cow") << QList<int>{20, 9};
        QTest::newRow("boy") << QByteArray("boy") << QList<int>{21, 10};
        QTest::newRow("my") << QByteArray("my") << QList<int>{21, 11};
        QTest::newRow("go") << QByteArray("go") << QList<int>{20, 8};
        QTest::newRow("zoo") << QByteArray("zoo") << QList<int>{15, 7};
        QTest::newRow("hay") << QByteArray("hay") << QList<int>{12, 4};
        QTest::newRow("law") << QByteArray("law") << QList<int>{14, 3};
        QTest::newRow("red") << QByteArray("red") << QList<int>{13, 4, 19};
        QTest::newRow("church") << QByteArray("church") << QList<int>{16, 5, 16};
        QTest::newRow("father") << QByteArray("father") << QList<int>{18, 2, 17, 5};
    }

    void englishWords()
    {
        QFETCH(QByteArray, word);
        QFETCH(QList<int>, visemes);
        // The voice is set on every row because languages switches the shared session to other
        // voices.
        QVERIFY(m_espeak->setVoice("en"));
        QCOMPARE(visemesOf(word), visemes);
    }

    void languages_data()
    {
        QTest::addColumn<QByteArray>("voice");
        QTest::addColumn<QByteArray>("text");

        QTest::newRow("en")
            << QByteArray("en")
            << QByteArray("The quick brown fox jumps over the lazy dog. Measure the pleasure in beige "
                          "cars; judge the thin leather boy who ought to pay. Bird, sing, thing, "
                          "father, caught, cot, cut, about, butter, beet, bit, bait, bet, bat, boot, "
                          "book, how, buy, toy, go, hair, here, sure, tour.");
        QTest::newRow("de") << QByteArray("de")
                            << QByteArray("Zw\xC3\xB6lf Boxk\xC3\xA4mpfer jagen Viktor quer \xC3\xBC"
                                          "ber den gro\xC3\x9F"
                                          "en Sylter Deich. Ich m\xC3\xB6"
                                          "chte heute Abend in die Stadt gehen. H\xC3\xA4user, B\xC3\xA4ume, "
                                          "B\xC3\xBC"
                                          "cher, L\xC3\xB6wen, Pfeife, Zucker, ach, ich.");
        QTest::newRow("fr")
            << QByteArray("fr")
            << QByteArray("Le vif renard brun saute par-dessus le chien paresseux. Un bon vin blanc, "
                          "une brune, le pain et le lait. Grenouille, fille, oignon, huit, lundi, "
                          "o\xC3\xB9 est la gare?");
        QTest::newRow("es") << QByteArray("es")
                            << QByteArray(
                                   "El veloz murci\xC3\xA9lago hind\xC3\xBA com\xC3\xAD"
                                   "a feliz cardillo y kiwi. Perro, pero, llave, ni\xC3\xB1o, jam\xC3\xB3n, "
                                   "guerra, agua, dedo.");
        QTest::newRow("it")
            << QByteArray("it")
            << QByteArray("Ma la volpe, col suo balzo, ha raggiunto il quieto Fido. Gli gnocchi sono "
                          "buonissimi. Pizza, zucchero, sciarpa, ciao, figlio, aglio.");
        QTest::newRow("pt") << QByteArray("pt")
                            << QByteArray(
                                   "Um pequeno jabuti xereta viu dez cegonhas felizes. N\xC3\xA3o sei onde "
                                   "est\xC3\xA1 o meu cora\xC3\xA7\xC3\xA3o. Filho, chave, milho, m\xC3\xA3"
                                   "e, p\xC3\xA3o.");
        QTest::newRow("tr") << QByteArray("tr")
                            << QByteArray("Pijamal\xC4\xB1 hasta ya\xC4\x9F\xC4\xB1z \xC5\x9F"
                                          "of\xC3\xB6re \xC3\xA7"
                                          "abucak g\xC3\xBCvendi. A\xC4\x9F"
                                          "a\xC3\xA7, \xC3\xBCz\xC3\xBCm, \xC4\xB1\xC5\x9F\xC4\xB1k, "
                                          "\xC3\xA7i\xC3\xA7"
                                          "ek, g\xC3\xB6l.");
        QTest::newRow("ru") << QByteArray("ru")
                            << QByteArray(
                                   "\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB6\xD0\xB5 "
                                   "\xD0\xB5\xD1\x89\xD1\x91 \xD1\x8D\xD1\x82\xD0\xB8\xD1\x85 "
                                   "\xD0\xBC\xD1\x8F\xD0\xB3\xD0\xBA\xD0\xB8\xD1\x85 "
                                   "\xD1\x84\xD1\x80\xD0\xB0\xD0\xBD\xD1\x86\xD1\x83\xD0\xB7\xD1\x81\xD0\xBA"
                                   "\xD0\xB8\xD1\x85 \xD0\xB1\xD1\x83\xD0\xBB\xD0\xBE\xD0\xBA "
                                   "\xD0\xB4\xD0\xB0 \xD0\xB2\xD1\x8B\xD0\xBF\xD0\xB5\xD0\xB9 "
                                   "\xD1\x87\xD0\xB0\xD1\x8E. \xD0\xA9\xD1\x83\xD0\xBA\xD0\xB0, "
                                   "\xD0\xB6\xD1\x91\xD0\xBB\xD1\x82\xD1\x8B\xD0\xB9, "
                                   "\xD1\x86\xD0\xB2\xD0\xB5\xD1\x82\xD0\xBE\xD0\xBA, "
                                   "\xD1\x85\xD0\xBB\xD0\xB5\xD0\xB1.");
        QTest::newRow("pl") << QByteArray("pl")
                            << QByteArray("Pchn\xC4\x85\xC4\x87 w t\xC4\x99 \xC5\x82\xC3\xB3"
                                          "d\xC5\xBA je\xC5\xBC"
                                          "a lub o\xC5\x9Bm skrzy\xC5\x84 fig. Szcz\xC4\x99\xC5\x9B"
                                          "cie, d\xC5\xBC"
                                          "em, chrz\xC4\x85szcz brzmi w trzcinie. \xC4\x86ma, rzeka.");
        QTest::newRow("nl") << QByteArray("nl")
                            << QByteArray(
                                   "Pa's wijze lynx bezag vroom het fikse aquaduct. Ik wil graag een kopje "
                                   "koffie met melk. Schip, gracht, huis, uit, eeuw, duur, goed.");
    }

    // Every phoneme espeak-ng speaks in these languages has a viseme we chose for it.
    void languages()
    {
        QFETCH(QByteArray, voice);
        QFETCH(QByteArray, text);
        QVERIFY(m_espeak->setVoice(voice.constData()));
        const auto run = m_espeak->synth(text, false);
        // More than 30 phonemes shows that the text was really spoken and leaves the loop enough
        // to check.
        QVERIFY(run.phonemes.size() > 30);
        QStringList guessed;
        int spoken = 0;
        for (const auto &p : run.phonemes) {
            const VisemeMatch match = visemeMatchForPhoneme(p.mnemonic.c_str(), p.mnemonic.size());
            // Whatever the language, each result must stay within the viseme range 0 to 21.
            QVERIFY(match.viseme >= 0 && match.viseme <= 21);
            if (match.guessed)
                guessed << QString::fromStdString(p.mnemonic);
            if (match.viseme != 0)
                ++spoken;
        }
        // Any guessed mnemonic fails the row, and the failure message lists all of them, separated
        // by spaces.
        QVERIFY2(guessed.isEmpty(), qPrintable(guessed.join(u' ')));
        // Silence must not dominate: more than half of the phonemes need a nonzero viseme.
        QVERIFY(spoken > int(run.phonemes.size()) / 2);
    }
};

// Runs under a QCoreApplication, as nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestVisemeMap)
#include "tst_visememap.moc"
