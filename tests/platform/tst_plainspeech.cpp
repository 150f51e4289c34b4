// What a neural voice is given of a text: the words without the markup, each tied to where
// it stands in the text as given, the opening prosody as the utterance's speed and level;
// and the mouth that follows the loudness of its audio.
#include "platform/neural/LoudnessMouth.h"
#include "platform/neural/PlainSpeech.h"

#include <QTest>
#include <cmath>

// Each test gives plainSpeech markup and checks the plain text, its map back into the markup and
// the opening speed and gain; the last drives LoudnessMouth::follow with made-up audio.
class TestPlainSpeech : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wordsWithoutTags_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<bool>("isXml");
        QTest::addColumn<QString>("spoken");
        // Tags before the first word add nothing, yet the three closing tags after it come out as
        // one trailing blank.
        QTest::newRow("a Classic tab's text")
            << R"(<VOLUME LEVEL="100"><RATE SPEED="0"><PITCH MIDDLE="0">Hello there.</PITCH></RATE></VOLUME>)"
            << true << "Hello there. ";
        QTest::newRow("a tag between words parts them")
            << "one<SILENCE MSEC=\"500\"/>two" << true << "one two";
        // &#65; is read in decimal and &#x42; in hex, giving A and B.
        QTest::newRow("references read")
            << "Tom &amp; Jerry &lt;3 &#65;&#x42;" << true << "Tom & Jerry <3 AB";
        // A bare ampersand and an unknown named reference both stay as written.
        QTest::newRow("not a reference") << "fish & chips &bogus;" << true << "fish & chips &bogus;";
        QTest::newRow("a '<' that starts no tag is text") << "a < b" << true << "a < b";
        QTest::newRow("comments and unknown elements")
            << "<!-- no --><b>bold</b> word" << true << "bold word";
        QTest::newRow("plain speaking reads tags as text") << "<b>x</b>" << false << "<b>x</b>";
    }
    void wordsWithoutTags()
    {
        QFETCH(QString, markup);
        QFETCH(bool, isXml);
        QFETCH(QString, spoken);
        const PlainSpeech plain = plainSpeech(markup, isXml);
        QCOMPARE(plain.text, spoken);
        QCOMPARE(plain.source.size(), std::size_t(plain.text.size()));
        // Every character of text stands where the markup has it, or at its reference or tag.
        for (int i = 0; i < plain.text.size(); ++i) {
            const int at = plain.source[std::size_t(i)];
            QVERIFY(at >= 0 && at < markup.size());
            // A blank made from a tag points at its '<', a referenced character at its '&'; in
            // one<SILENCE MSEC="500"/>two the blank maps to index 3.
            QVERIFY(markup[at] == plain.text[i] || markup[at] == u'&' || markup[at] == u'<');
        }
    }

    void positionsInTheMarkup()
    {
        const QString markup = QStringLiteral("<RATE SPEED=\"2\">First one.</RATE> Then &amp; now.");
        const PlainSpeech plain = plainSpeech(markup, true);
        const int then = int(plain.text.indexOf(QLatin1String("Then")));
        // From Then to the end the markup holds "Then &amp; now." (15 characters) against "Then &
        // now." (11), so sourceLength must give 4 more than length.
        const int length = int(plain.text.size()) - then;
        QCOMPARE(plain.sourcePosition(then), int(markup.indexOf(QLatin1String("Then"))));
        // "&amp;" counts as it is written.
        QCOMPARE(plain.sourceLength(then, length),
                 int(markup.size() - markup.indexOf(QLatin1String("Then"))));
        // Text index 0 maps past the 16 characters of <RATE SPEED="2"> to the F of First.
        QCOMPARE(plain.sourcePosition(0), int(markup.indexOf(QLatin1String("First"))));
    }

    void openingProsody_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<float>("speed");
        QTest::addColumn<float>("gain");
        QTest::newRow("none") << "Words." << 1.0f << 1.0f;
        // These rows fit a speed of 3 to the power of the summed SPEEDs over 10 (10 gives 3, -10
        // gives 1/3, 3 plus 2 gives the square root of 3), and LEVEL 50 gives half gain.
        QTest::newRow("a Classic tab's") << R"(<VOLUME LEVEL="50"><RATE SPEED="10">Words.)" << 3.0f << 0.5f;
        QTest::newRow("slow") << R"(<RATE SPEED="-10">Words.)" << float(1.0 / 3.0) << 1.0f;
        QTest::newRow("speeds add up")
            << R"(<RATE SPEED="3"><RATE SPEED="2">Words.)" << float(std::pow(3.0, 0.5)) << 1.0f;
        // ABSSPEED 40 lies past the top and comes out at 3.0, as SPEED 10 does.
        QTest::newRow("absolute, clamped") << R"(<RATE ABSSPEED="40">Words.)" << 3.0f << 1.0f;
        // Prosody met after the first word leaves both at 1.0, even a LEVEL of 0.
        QTest::newRow("after the first word: no effect")
            << R"(Words <RATE SPEED="10"><VOLUME LEVEL="0">more.)" << 1.0f << 1.0f;
    }
    void openingProsody()
    {
        QFETCH(QString, markup);
        QFETCH(float, speed);
        QFETCH(float, gain);
        const PlainSpeech plain = plainSpeech(markup, true);
        QVERIFY2(std::abs(plain.speed - speed) < 1e-4f, qPrintable(QString::number(plain.speed)));
        QVERIFY2(std::abs(plain.gain - gain) < 1e-4f, qPrintable(QString::number(plain.gain)));
    }

    void mouthFollowsLoudness()
    {
        // 0.1 s of silence, of quiet speech (RMS 0.03), of loud speech (RMS 0.2), of silence.
        const std::size_t tenth = 2205;
        std::vector<int16_t> samples(4 * tenth, 0);
        for (std::size_t i = 0; i < tenth; ++i) {
            // A sine's peak is √2 times its RMS, so these give RMS 0.03 and 0.2 of full scale; 440
            // Hz fits 44 whole cycles into 2205 samples at 22050 Hz.
            const double wave = std::sqrt(2.0) * std::sin(2 * M_PI * 440 * double(i) / 22050);
            samples[tenth + i] = int16_t(std::lround(0.03 * 32767 * wave));
            samples[2 * tenth + i] = int16_t(std::lround(0.2 * 32767 * wave));
        }
        // 441-sample windows cut each tenth into exactly five, so the changes fall on the tenths'
        // first samples.
        const std::size_t window = tenth / 5;
        const std::vector<LoudnessMouth::Change> changes =
            LoudnessMouth::follow(samples.data(), samples.size(), window, LoudnessMouth::Closed);
        QCOMPARE(changes.size(), std::size_t(3));
        QCOMPARE(changes[0].sample, tenth);
        QCOMPARE(changes[0].viseme, LoudnessMouth::HalfOpen);
        QCOMPARE(changes[1].sample, 2 * tenth);
        QCOMPARE(changes[1].viseme, LoudnessMouth::Open);
        QCOMPARE(changes[2].sample, 3 * tenth);
        QCOMPARE(changes[2].viseme, LoudnessMouth::Closed);
        // Going on from an open mouth, silence closes it at once.
        const auto closing = LoudnessMouth::follow(samples.data(), window, window, LoudnessMouth::Open);
        QCOMPARE(closing.size(), std::size_t(1));
        QCOMPARE(closing[0].sample, std::size_t(0));
        QCOMPARE(closing[0].viseme, LoudnessMouth::Closed);
    }
};

QTEST_GUILESS_MAIN(TestPlainSpeech)
#include "tst_plainspeech.moc"
