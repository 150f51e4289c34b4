// Where the reader cuts a text into pieces must not be heard: the same text spoken in
// pieces and in one go lasts as long and reports the same words.
#include "platform/speech/EspeakEngine.h"
#include "platform/speech/LiveUtterance.h"
#include "platform/speech/PieceSynthesis.h"
#include "platform/speech/SapiMarkup.h"

#include <QtTest>
#include <future>

namespace {

struct Spoken
{
    std::size_t samples = 0;
    std::vector<int> wordPositions;
    int pieces = 0;
    std::size_t handedOver = 0; // of the samples, those taken while the piece was made
};

// Speaks text in pieces of `first` and then `later` characters, as the program does; with
// `early`, taking the audio while it is made, as renderings do.
Spoken speak(EspeakEngine &engine, const QString &text, int first, int later, bool early = false)
{
    const auto &voices = engine.voices();
    const auto english = std::find_if(voices.begin(), voices.end(),
                                      [](const EspeakVoiceInfo &v) { return v.language == u"en-gb"_qs; });
    const QString voiceId = english != voices.end() ? english->identifier : voices.front().identifier;
    std::promise<Spoken> result;
    engine.post([&](EspeakSynthesizer &synth) {
        const UtteranceText utterance{text, true, voiceId, {}};
        SapiMarkupReader reader(utterance.text, utterance.isXml);
        PieceSynthesis synthesis(utterance);
        const std::atomic<bool> never{false};
        Spoken spoken;
        int chars = first;
        while (!reader.atEnd()) {
            std::size_t handedOver = 0;
            const auto sink = [&](const int16_t *, std::size_t count) {
                handedOver += count;
                return true;
            };
            const SynthesizedPiece piece = early
                                               ? synthesis.synthesize(synth, reader.next(chars), never, sink)
                                               : synthesis.synthesize(synth, reader.next(chars), never);
            spoken.samples += handedOver + piece.samples.size();
            spoken.handedOver += handedOver;
            for (const SpeechEvent &e : piece.events) {
                if (e.kind == SpeechEvent::Kind::Word)
                    spoken.wordPositions.push_back(e.position);
            }
            ++spoken.pieces;
            chars = later;
        }
        result.set_value(std::move(spoken));
    });
    return result.get_future().get();
}

QString unpunctuatedRun()
{
    const QString words = QStringLiteral(
        "the committee members argued for hours and then they finally voted on the proposal that the "
        "chairman had put before them in the morning while the rest of the staff waited outside the door "
        "without knowing what would happen to their jobs ");
    return words + words + words;
}

} // namespace

class TestPieceCuts : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EspeakEngine> m_engine;

private Q_SLOTS:
    void initTestCase()
    {
        m_engine = std::make_unique<EspeakEngine>();
        QVERIFY(m_engine->isReady());
    }

    void cutsInsideAClauseAreInaudible_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("later");
        QTest::addColumn<bool>("early");
        const QString run = unpunctuatedRun();
        QTest::newRow("small pieces") << run << 20 << 20 << false;
        QTest::newRow("live speech's pieces")
            << run << LiveUtterance::kFirstPieceChars << LiveUtterance::kPieceChars << false;
        QTest::newRow("inside markup")
            << u"<RATE SPEED=\"2\"><PITCH MIDDLE=\"1\">"_qs + run + u"</PITCH></RATE>"_qs << 30 << 30
            << false;
        // Pieces of many seconds, their audio taken while it is made: the cut must still fall
        // in what the piece kept back.
        QTest::newRow("long pieces taken as made") << run + run << 150 << 150 << true;
    }

    // Each cut used to add an end-of-clause pause (about 290 ms) and a falling tone.
    void cutsInsideAClauseAreInaudible()
    {
        QFETCH(QString, text);
        QFETCH(int, first);
        QFETCH(int, later);
        QFETCH(bool, early);
        const Spoken whole = speak(*m_engine, text, 1 << 20, 1 << 20);
        const Spoken cut = speak(*m_engine, text, first, later, early);
        QCOMPARE(cut.handedOver > 0, early);
        if (early) {
            // The same pieces, only taken sooner. (The engine's state from the syntheses
            // before moves a few samples; a word past a cut would be thousands.)
            const std::size_t kept = speak(*m_engine, text, first, later).samples;
            QVERIFY2(std::max(cut.samples, kept) - std::min(cut.samples, kept) < 22050 / 10,
                     qPrintable(QStringLiteral("%1 / %2").arg(cut.samples).arg(kept)));
        }
        QCOMPARE(whole.pieces, 1);
        QVERIFY2(cut.pieces > 3, qPrintable(QString::number(cut.pieces)));
        const double difference =
            std::abs(double(cut.samples) - double(whole.samples)) / double(whole.samples);
        QVERIFY2(difference < 0.02, qPrintable(QStringLiteral("%1 samples in pieces, %2 in one: %3 %")
                                                   .arg(cut.samples)
                                                   .arg(whole.samples)
                                                   .arg(difference * 100, 0, 'f', 1)));
        // Every word once, in order: the words spoken past a cut are not reported twice.
        // (Unsplit, espeak-ng may report two short words as one.)
        QVERIFY(std::adjacent_find(cut.wordPositions.begin(), cut.wordPositions.end(),
                                   std::greater_equal<int>()) == cut.wordPositions.end());
        for (int position : whole.wordPositions)
            QVERIFY2(std::binary_search(cut.wordPositions.begin(), cut.wordPositions.end(), position),
                     qPrintable(QString::number(position)));
    }

    // Audio taken as it is made goes to a file or a pipe that may fail: the failure stops the
    // piece and comes out of the synthesis, and the engine speaks the next piece as if nothing
    // had happened.
    void aFailingSinkStopsThePiece()
    {
        const QString text = unpunctuatedRun() + unpunctuatedRun();
        struct Outcome
        {
            QString thrown;
            std::size_t takenBeforeFailing = 0;
            std::size_t nextPieceSamples = 0;
        };
        std::promise<Outcome> result;
        m_engine->post([&](EspeakSynthesizer &synth) {
            const UtteranceText utterance{text, true, m_engine->voices().front().identifier, {}};
            const std::atomic<bool> never{false};
            Outcome outcome;
            const auto failing = [&](const int16_t *, std::size_t count) {
                outcome.takenBeforeFailing += count;
                throw std::runtime_error("disk full");
            };
            try {
                SapiMarkupReader reader(utterance.text, utterance.isXml);
                PieceSynthesis(utterance).synthesize(synth, reader.next(1 << 20), never, failing);
            } catch (const std::runtime_error &e) {
                outcome.thrown = QString::fromUtf8(e.what());
            }
            SapiMarkupReader again(utterance.text, utterance.isXml);
            outcome.nextPieceSamples =
                PieceSynthesis(utterance).synthesize(synth, again.next(1 << 20), never).samples.size();
            result.set_value(outcome);
        });
        const Outcome outcome = result.get_future().get();
        QCOMPARE(outcome.thrown, QStringLiteral("disk full"));
        QVERIFY(outcome.takenBeforeFailing > 0);
        // The whole text: a few hundred words, well over 20 seconds of speech.
        QVERIFY2(outcome.nextPieceSamples > 22050 * 20,
                 qPrintable(QString::number(outcome.nextPieceSamples)));
    }
};

QTEST_GUILESS_MAIN(TestPieceCuts)
#include "tst_piececuts.moc"
