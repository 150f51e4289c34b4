/*
 * Exercises the rendering of speech markup into WAV and MP3 files through RenderJob,
 * ParallelRendering and the worker processes of the talvaro program. Each result is checked by
 * reading the audio back with libsndfile and by listing what is left in each temporary folder. The
 * RenderJobTest fixture holds one eSpeak engine and a folder of neural voices, built once in
 * initTestCase. Each test builds a RenderRequest with request(), then either calls RenderJob::run
 * for an outcome or starts a job and waits on its signals. Failure cases swap the worker or
 * encoder for small sh scripts that cut output short, stop or fail, then check that the status and
 * message are right and that any old file keeps its bytes.
 */
#include "platform/speech/EspeakEngine.h"
#include "platform/speech/FileRendering.h"
#include "platform/speech/PronunciationMatcher.h"
#include "platform/speech/SpFileStream.h"
#include "platform/speech/SpeechError.h"
#include "platform/speech/WavWriter.h"
#include "render/ParallelRendering.h"
#include "render/RenderJob.h"
#include "render/SpeechMarkup.h"
#include "render/UniqueFileName.h"
#include "support/FileBytes.h"
#include "support/Prose.h"
#include "support/StandInVoice.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <sndfile.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Path of the built talvaro program, joined at compile time from the build's binary folder. It is
// the worker program of every request, and the program that the sh wrappers below start with
// --render-worker or --voice-host.
const QString kProgram = QStringLiteral(TALVARO_BINARY_DIR "/bin/talvaro");

// Turns plain text into engine markup with default speech settings, the form that
// RenderRequest::markup and UtteranceText take. Only the markup member of the result is kept.
QString markupOf(const QString &text)
{
    return SpeechMarkup::speakXml(text, SpeechSettings{}).markup;
}

// What libsndfile reports about a file read back: its header, all its samples as 16-bit values,
// and whether the open succeeded. When ok is false, info and samples stay empty.
struct Audio
{
    SF_INFO info{};
    std::vector<short> samples; // interleaved
    bool ok = false;
};

Audio readAudio(const QString &path)
{
    Audio a;
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &a.info);
    if (!f)
        return a;
    // Makes room for every frame of every channel, taken from the header that sf_open filled: a
    // stereo file of 1000 frames gets 2000 shorts.
    a.samples.resize(std::size_t(a.info.frames * a.info.channels));
    // Reads by frames, so one call fills all channels. libsndfile converts 8-bit and other
    // subtypes to shorts, so callers treat every format alike.
    sf_readf_short(f, a.samples.data(), a.info.frames);
    sf_close(f);
    a.ok = true;
    return a;
}

// Loudness (RMS) of each second of 22 kHz audio.
std::vector<double> envelope(const std::vector<short> &samples)
{
    // 22050 samples are one second at the 22050 Hz mono rate of format type 22, which request()
    // uses. A final partial second is dropped, so 50000 samples give two values: windows start at
    // 0 and 22050, and one at 44100 would run past the end.
    constexpr std::size_t kWindow = 22050;
    std::vector<double> out;
    for (std::size_t i = 0; i + kWindow <= samples.size(); i += kWindow) {
        double sum = 0;
        for (std::size_t j = i; j < i + kWindow; ++j)
            sum += double(samples[j]) * samples[j];
        out.push_back(std::sqrt(sum / kWindow));
    }
    return out;
}

// Pearson correlation over the first n values of both series, n being the shorter length; 1 means
// the two loudness curves rise and fall together. An empty or constant series divides zero by zero
// and yields NaN, which fails any c > 0.9 check.
double correlation(const std::vector<double> &x, const std::vector<double> &y)
{
    const std::size_t n = std::min(x.size(), y.size());
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= double(n);
    my /= double(n);
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    return sxy / std::sqrt(sxx * syy);
}

// The worker processes this process has running, oldest first.
QList<pid_t> workersOfThisProcess()
{
    QList<pid_t> found;
    // Every all-digit entry under /proc is a process, and its stat file gives the state and the
    // parent pid.
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString &pid : pids) {
        const QByteArray stat = readBytes(QStringLiteral("/proc/%1/stat").arg(pid));
        // The command name in stat sits in parentheses and may itself hold spaces or ')', so
        // fields are split after the last ')'. Field 0 is then the state letter and field 1 the
        // parent pid: '123 (talvaro) S 456 ...' gives 'S' and '456'.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        // Zombies are skipped, so a worker that has exited but was not yet reaped no longer counts
        // as running.
        const bool zombie = fields.value(0) == "Z";
        // Only direct children of this test process whose command line holds --render-worker are
        // kept. In /proc, cmdline separates arguments with NUL bytes, and contains() searches
        // through them.
        if (!zombie && fields.value(1).toInt() == int(::getpid()) &&
            readBytes(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains("--render-worker"))
            found.append(pid_t(pid.toInt()));
    }
    // Sorted by ascending pid. stoppedWorkerFailsTheRendering stops the first process in this
    // list.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

// Fixture shared by all test slots. It keeps one eSpeak engine, reused by every job, and a
// temporary voices folder filled once in initTestCase with a working neural voice 'amy' and a copy
// 'broken' whose model file is not a model.
class RenderJobTest : public QObject
{
    Q_OBJECT

private:
    EspeakEngine m_engine;
    // Removed together with the fixture, so the voice folders last for the whole run of the class.
    QTemporaryDir m_voices;

    // Builds the baseline request: voice gmw/en, format type 22 (22050 Hz 16-bit mono, as
    // wavFormats_data shows), and kProgram as the worker program. MP3 is chosen only when the
    // output path ends in '.mp3', matched case-sensitively. Tests then change single fields.
    RenderRequest request(const QString &text, const QString &output, int engines = 1)
    {
        RenderRequest r;
        r.markup = markupOf(text);
        r.voiceId = QStringLiteral("gmw/en");
        r.formatType = 22;
        r.outputPath = output;
        r.mp3 = output.endsWith(QLatin1String(".mp3"));
        // engines is 1 unless a test asks for workers. Tests that do also pass long prose, so that
        // the text splits into several pieces.
        r.engines = engines;
        r.workerProgram = kProgram;
        return r;
    }

    // Runs a job and cancels it once the first part of the text is done.
    RenderOutcome runAndCancel(RenderRequest r)
    {
        // The job is local, so the outcome must be copied out through the finished slot before
        // this returns.
        RenderJob job(m_engine, std::move(r));
        RenderOutcome outcome;
        bool ended = false;
        // progress reports parts done and the total. The first report with at least one part done
        // calls cancel(), so the cancel lands mid-rendering rather than before any audio exists.
        // Both slots use the job as their context, so they are disconnected when the job is
        // destroyed.
        connect(&job, &RenderJob::progress, &job, [&](int done, int) {
            if (done > 0)
                job.cancel();
        });
        connect(&job, &RenderJob::finished, &job, [&](const RenderOutcome &o) {
            outcome = o;
            ended = true;
        });
        job.start();
        // qWaitFor spins the event loop for up to two minutes. On timeout only a warning is
        // printed, and the default-constructed outcome goes back to the caller's status check.
        if (!QTest::qWaitFor([&] { return ended; }, 120000))
            qWarning("the cancelled rendering never ended");
        return outcome;
    }

private Q_SLOTS:
    // Runs once before all other slots; a failed check here skips the rest of the class.
    void initTestCase()
    {
        QVERIFY(m_engine.isReady());
        // StandInVoice::make returns an error string that is empty on success; afterwards the amy
        // folder holds the config and tokens files copied below.
        const QString error =
            StandInVoice::make(m_voices.filePath(QStringLiteral("amy")), QStringLiteral("en_US-amy-low"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // broken gets amy's config and tokens but a model file of plain text. describeVoiceFolder
        // still accepts the folder, while loading the model fails: neuralRenderingKeepsTheOldFile
        // expects 'could not be loaded' from it.
        QVERIFY(QDir(m_voices.path()).mkdir(QStringLiteral("broken")));
        for (const QString &name : {QStringLiteral("en_US-amy-low.onnx.json"), QStringLiteral("tokens.txt")})
            QVERIFY(QFile::copy(m_voices.filePath(QStringLiteral("amy/")) + name,
                                m_voices.filePath(QStringLiteral("broken/")) + name));
        QVERIFY(writeBytes(m_voices.filePath(QStringLiteral("broken/en_US-amy-low.onnx")), "not a model"));
        // Every worker and host test runs this binary, so a missing build fails here at once, with
        // its path in the message.
        QVERIFY2(QFileInfo(kProgram).isExecutable(), qPrintable(kProgram));
    }

    // Each row lists the files and folders to create, the wished path, and the path UniqueFileName
    // must return. Numbering starts at 2 and takes the lowest free number: with song (3).wav
    // already there, song (2).wav is chosen. Only files count as taken. The number goes before the
    // last dot of the file name, never before a dot in a folder name: a.tar.gz becomes a.tar
    // (2).gz.
    void uniqueFileName_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("wished");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList{} << QStringList{} << "song.wav"
                              << "song.wav";
        QTest::newRow("taken twice") << QStringList{"song.wav", "song (2).wav"} << QStringList{} << "song.wav"
                                     << "song (3).wav";
        QTest::newRow("a gap is used")
            << QStringList{"song.wav", "song (3).wav"} << QStringList{} << "song.wav"
            << "song (2).wav";
        QTest::newRow("a folder is not a file") << QStringList{} << QStringList{"song.wav"} << "song.wav"
                                                << "song.wav";
        QTest::newRow("no extension") << QStringList{"notes"} << QStringList{} << "notes"
                                      << "notes (2)";
        QTest::newRow("dot in the folder only")
            << QStringList{"my.dir/notes"} << QStringList{"my.dir"} << "my.dir/notes"
            << "my.dir/notes (2)";
        QTest::newRow("last dot splits") << QStringList{"a.tar.gz"} << QStringList{} << "a.tar.gz"
                                         << "a.tar (2).gz";
    }

    void uniqueFileName()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QString, wished);
        QFETCH(QString, expected);
        // Each row gets a fresh folder. Folders are made first, so that a row like 'dot in the
        // folder only' can put its file inside one.
        QTemporaryDir dir;
        for (const QString &f : folders)
            QVERIFY(QDir(dir.path()).mkpath(f));
        for (const QString &f : files)
            QVERIFY(writeBytes(dir.filePath(f), "x"));
        QCOMPARE(UniqueFileName(dir.filePath(wished)), dir.filePath(expected));
    }

    // The stream formats of the "Audio Format:" list, read back from the file.
    void wavFormats_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("subtype");
        // The type number fixes the rate, the channel count and the sample size together. 8-bit
        // WAV is unsigned PCM, so the subtype check tells U8 apart from 16-bit.
        QTest::newRow("8kHz 8Bit Mono") << 4 << 8000 << 1 << int(SF_FORMAT_PCM_U8);
        QTest::newRow("22kHz 16Bit Mono") << 22 << 22050 << 1 << int(SF_FORMAT_PCM_16);
        QTest::newRow("44kHz 8Bit Stereo") << 33 << 44100 << 2 << int(SF_FORMAT_PCM_U8);
        QTest::newRow("48kHz 16Bit Stereo") << 39 << 48000 << 2 << int(SF_FORMAT_PCM_16);
    }

    void wavFormats()
    {
        QFETCH(int, type);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, subtype);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("hello.wav"));
        RenderRequest r = request(QStringLiteral("Hello world, this is a test. "), out);
        // Only the format type changes; the text and voice stay those of request().
        r.formatType = type;
        const RenderOutcome outcome = RenderJob::run(m_engine, r);
        QCOMPARE(outcome.status, RenderOutcome::Status::Completed);
        const Audio a = readAudio(out);
        QVERIFY(a.ok);
        QCOMPARE(a.info.samplerate, rate);
        QCOMPARE(a.info.channels, channels);
        // SUBMASK strips the container bits, so only the sample encoding is compared.
        QCOMPARE(a.info.format & SF_FORMAT_SUBMASK, subtype);
        // More frames than the rate means more than one second of audio. A file with a valid
        // header but little or no sound fails here.
        QVERIFY2(a.info.frames > rate, "at least a second of speech");
        // Only the target is left in the folder; no working file stays beside it.
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("hello.wav")});
    }

    void wavReplacesAnExistingFile()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("song.wav"));
        // A file that is not audio sits at the target. It must be overwritten under the same name,
        // not kept with a numbered new name beside it.
        QVERIFY(writeBytes(out, "not a sound"));
        QCOMPARE(RenderJob::run(m_engine, request(QStringLiteral("Replaced. "), out)).status,
                 RenderOutcome::Status::Completed);
        QVERIFY(readAudio(out).ok);
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("song.wav")});
    }

    // Several engines make the audio one engine makes. espeak-ng carries a little filter
    // state from one synthesis to the next, so a part started on a fresh engine differs in
    // the last bits (as one engine's rendering differs after other texts): the same length
    // within a few milliseconds per join, and the same loudness from second to second.
    void workersSoundLikeOneEngine()
    {
        QTemporaryDir dir;
        // The same 14000 characters go to both runs, enough for the three engines to share pieces.
        const QString text = prose(14000);
        const QString one = dir.filePath(QStringLiteral("one.wav"));
        const QString many = dir.filePath(QStringLiteral("many.wav"));
        QCOMPARE(RenderJob::run(m_engine, request(text, one, 1)).status, RenderOutcome::Status::Completed);
        QCOMPARE(RenderJob::run(m_engine, request(text, many, 3)).status, RenderOutcome::Status::Completed);
        const Audio a = readAudio(one);
        const Audio b = readAudio(many);
        QVERIFY(a.ok && b.ok);
        // 14,000 characters of prose are several minutes of speech.
        QVERIFY2(a.info.frames > 22050 * 300, qPrintable(QString::number(a.info.frames)));
        // The frame counts may differ by less than 2205 frames, a tenth of a second in all.
        QVERIFY2(std::abs(a.info.frames - b.info.frames) < 22050 / 10,
                 qPrintable(QStringLiteral("%1 / %2").arg(a.info.frames).arg(b.info.frames)));
        // Per-second RMS curves are compared instead of samples. A missing, doubled or misplaced
        // piece would shift one curve against the other and lower c.
        const std::vector<double> ea = envelope(a.samples);
        const std::vector<double> eb = envelope(b.samples);
        const double c = correlation(ea, eb);
        QVERIFY2(c > 0.9, qPrintable(QString::number(c)));
    }

    // A pronunciation dictionary reaches the file, spoken by one engine or by workers: the file
    // is as long as the rendering of the text respelled by hand (within what the engine varies
    // from run to run), and far from that of the text as written.
    void dictionaryIsSpokenInTheFile_data()
    {
        QTest::addColumn<int>("engines");
        QTest::newRow("one engine") << 1;
        QTest::newRow("workers") << 2;
    }

    void dictionaryIsSpokenInTheFile()
    {
        QFETCH(int, engines);
        QTemporaryDir dir;
        QString text;
        QString respelled;
        // Long enough for workers: more than two engine pieces.
        for (int i = 0; i < 200; ++i) {
            const QString line = QStringLiteral("Line %1 tells how %2 met a friend at the station. ");
            // Both texts share every word but the name, so any difference in length between their
            // files comes from how the name is spoken.
            text += line.arg(i).arg(QStringLiteral("Nguyen"));
            respelled += line.arg(i).arg(QStringLiteral("win"));
        }
        RenderRequest r = request(text, dir.filePath(QStringLiteral("dictionary.wav")), engines);
        // A single text entry that matches whole words maps Nguyen to win. It goes to the job as a
        // shared pointer to a const matcher.
        r.dictionary = std::make_shared<const PronunciationMatcher>(
            std::vector<PronunciationEntry>{{QStringLiteral("Nguyen"),
                                             QStringLiteral("win"),
                                             PronunciationEntry::Match::Word,
                                             false,
                                             PronunciationEntry::Kind::Text,
                                             {}}});
        QCOMPARE(RenderJob::run(m_engine, r).status, RenderOutcome::Status::Completed);
        QCOMPARE(RenderJob::run(m_engine,
                                request(respelled, dir.filePath(QStringLiteral("respelled.wav")), engines))
                     .status,
                 RenderOutcome::Status::Completed);
        QCOMPARE(RenderJob::run(m_engine, request(text, dir.filePath(QStringLiteral("plain.wav")), engines))
                     .status,
                 RenderOutcome::Status::Completed);
        const Audio withDictionary = readAudio(dir.filePath(QStringLiteral("dictionary.wav")));
        const Audio byHand = readAudio(dir.filePath(QStringLiteral("respelled.wav")));
        const Audio plain = readAudio(dir.filePath(QStringLiteral("plain.wav")));
        QVERIFY(withDictionary.ok && byHand.ok && plain.ok);
        // The dictionary file must be within 0.5% of the hand-respelled one: against 1,000,000
        // frames, anything from 995,000 to 1,005,000 passes.
        const double ratio = double(withDictionary.info.frames) / double(byHand.info.frames);
        QVERIFY2(std::abs(ratio - 1.0) < 0.005, qPrintable(QString::number(ratio)));
        const double plainRatio = double(plain.info.frames) / double(byHand.info.frames);
        // The text as written must run more than 2% longer, so the 0.5% window can tell the
        // dictionary's effect from no effect.
        QVERIFY2(plainRatio > 1.02, qPrintable(QString::number(plainRatio)));
    }

    // The workers make audio far faster than a slow disk takes it. While the file cannot
    // keep up, they wait (their output stays in the pipes) instead of the rendering
    // holding the whole audio in memory; once the disk moves, the file comes out whole.
    // Two pieces for two workers: each speaks one on a fresh engine, so the file is the
    // same to the byte however the two went.
    void workersWaitForTheDisk()
    {
        QTemporaryDir dir;
        // ParallelRendering is driven here without RenderJob and writes into an SpFileStream owned
        // by the test, so that the stream's writer can be held.
        const UtteranceText text{markupOf(prose(7000)), true, QStringLiteral("gmw/en"), {}};
        // Two workers, each running kProgram with --render-worker.
        const ParallelRendering::Workers workers{kProgram, {QStringLiteral("--render-worker")}, 2};
        const auto render = [&](const QString &path, bool holdTheDisk) {
            SpFileStream stream;
            stream.setFormatType(22);
            stream.open(path);
            // holdWriting(true) stops the writer until it is released. The lambda runs once held
            // and once free, so the two files can be compared.
            stream.writer()->holdWriting(holdTheDisk);
            // PieceChars is the piece size FileRendering uses; with prose(7000) it gives the two
            // pieces the comment above counts on.
            ParallelRendering rendering(workers, text, FileRendering::PieceChars, stream);
            int done = -1;
            int total = 0;
            bool finished = false;
            connect(&rendering, &ParallelRendering::progress, &rendering, [&](int d, int t) {
                done = d;
                total = t;
            });
            connect(&rendering, &ParallelRendering::finished, &rendering, [&] { finished = true; });
            // QFAIL inside the slot only returns from the lambda, but it still records the failure
            // against the running test.
            connect(&rendering, &ParallelRendering::failed, &rendering,
                    [](const QString &message) { QFAIL(qPrintable(message)); });
            rendering.start();
            if (holdTheDisk) {
                // Unhindered, the workers speak all of this within a few seconds.
                QTest::qWait(3000);
                // Progress is read at 3 s and again at 5 s; an unchanged count means the workers
                // were blocked, and finished must still be false.
                const int doneAfterAWhile = done;
                QTest::qWait(2000);
                const bool stalled = done == doneAfterAWhile;
                const bool finishedWhileHeld = finished;
                const int doneWhileHeld = done;
                // Writing resumes before any QVERIFY can return from the lambda, so the rendering
                // is never left held when the stream and the rendering go out of scope.
                stream.writer()->holdWriting(false);
                QVERIFY2(!finishedWhileHeld, "the rendering went on while nothing could be written");
                QVERIFY2(stalled, "the workers went on while nothing could be written");
                // Fewer than half the parts may be done while writing is held; the rendering
                // stopped well short of the end.
                QVERIFY2(doneWhileHeld < total / 2,
                         qPrintable(QStringLiteral("%1 of %2").arg(doneWhileHeld).arg(total)));
            }
            QVERIFY(QTest::qWaitFor([&] { return finished; }, 120000));
            stream.close();
        };
        const QString held = dir.filePath(QStringLiteral("held.wav"));
        const QString free = dir.filePath(QStringLiteral("free.wav"));
        render(held, true);
        render(free, false);
        const Audio a = readAudio(held);
        QVERIFY(a.ok);
        QVERIFY2(a.info.frames > 22050 * 300, qPrintable(QString::number(a.info.frames)));
        // Byte equality holds because each of the two pieces starts on a fresh engine; holding the
        // disk must change nothing in the file.
        QVERIFY(readBytes(held) == readBytes(free));
    }

    void mp3BesideExistingWavs()
    {
        QTemporaryDir dir;
        const QString song = dir.filePath(QStringLiteral("song.wav"));
        const QString song2 = dir.filePath(QStringLiteral("song (2).wav"));
        QVERIFY(writeBytes(song, "first"));
        QVERIFY(writeBytes(song2, "second"));
        // An MP3 target is spoken to a WAV first and then encoded. song.wav and song (2).wav,
        // numbered names a WAV could take, already exist and must keep their bytes.
        RenderJob job(m_engine, request(QStringLiteral("An MP3 file, please. "), dir.filePath("song.mp3")));
        QStringList duringEncoding;
        // The folder is listed when the Encoding stage begins, while the working WAV still exists.
        connect(&job, &RenderJob::stageChanged, &job, [&](RenderJob::Stage stage) {
            if (stage == RenderJob::Stage::Encoding)
                duringEncoding = folderEntries(dir.path());
        });
        RenderOutcome outcome;
        bool ended = false;
        connect(&job, &RenderJob::finished, &job, [&](const RenderOutcome &o) {
            outcome = o;
            ended = true;
        });
        job.start();
        QVERIFY(QTest::qWaitFor([&] { return ended; }, 60000));
        QCOMPARE(outcome.status, RenderOutcome::Status::Completed);
        // The WAV being encoded is a hidden working file, no name a file of the user's may have.
        QCOMPARE(duringEncoding.filter(QRegularExpression(QStringLiteral("^[^.]"))),
                 (QStringList{"song (2).wav", "song.wav"}));
        QCOMPARE(readBytes(song), QByteArray("first"));
        QCOMPARE(readBytes(song2), QByteArray("second"));
        // Afterwards only the MP3 has been added; the working WAV is gone.
        QCOMPARE(folderEntries(dir.path()), (QStringList{"song (2).wav", "song.mp3", "song.wav"}));
        // readAudio decodes the MP3 through libsndfile, and more than 22050 frames of audio must
        // come out.
        const Audio mp3 = readAudio(dir.filePath("song.mp3"));
        QVERIFY2(mp3.ok, "the MP3 decodes");
        QVERIFY(mp3.info.frames > 22050);
    }

    void strangeFileNames_data()
    {
        // Names carrying shell quotes, command substitution and backticks, non-ASCII letters, and
        // the longest names a folder entry may have.
        QTest::addColumn<QString>("name");
        QTest::newRow("quotes and $()") << QStringLiteral("a \"quoted\" $(touch pwned) 'name'.mp3");
        QTest::newRow("spaces and letters") << QStringLiteral("Ünïcödé 日本語 текст.mp3");
        QTest::newRow("wav with backticks") << QStringLiteral("`touch pwned`; rm -rf x.wav");
        // The longest names a folder holds (255 bytes), so the hidden names made while
        // working must be shorter than ".name.part.ext".
        QTest::newRow("255-byte wav name") << QString(251, u'x') + QStringLiteral(".wav");
        // é is two bytes in UTF-8, so 125 of them plus '.mp3' make 254 bytes.
        QTest::newRow("254-byte mp3 name") << QString(125, u'\u00e9') + QStringLiteral(".mp3");
    }

    void strangeFileNames()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString out = dir.filePath(name);
        QCOMPARE(RenderJob::run(m_engine, request(QStringLiteral("Names are names. "), out)).status,
                 RenderOutcome::Status::Completed);
        QVERIFY(readAudio(out).ok);
        // Exactly the given name is left, neither renamed nor escaped.
        QCOMPARE(folderEntries(dir.path()), QStringList{name});
        // Had any part of a name run as a shell command, 'touch pwned' would have made this file
        // in the current folder.
        QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
    }

    void missingEncoderIsNamed()
    {
        QTemporaryDir dir;
        RenderRequest r = request(QStringLiteral("No encoder. "), dir.filePath("song.mp3"));
        // An encoder path that does not exist gives EncoderMissing, and nothing at all stays in
        // the folder.
        r.encoder = dir.filePath(QStringLiteral("no-such-ffmpeg"));
        QCOMPARE(RenderJob::run(m_engine, r).status, RenderOutcome::Status::EncoderMissing);
        QCOMPARE(folderEntries(dir.path()), QStringList{});
    }

    // An MP3 that was there before a failed encoding is not taken for the result.
    void failedEncodingKeepsTheOldMp3()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("song.mp3"));
        QVERIFY(writeBytes(out, "old mp3"));
        RenderRequest r = request(QStringLiteral("The encoder fails. "), out);
        // false exits non-zero at once, which gives EncoderFailed. The old MP3 keeps its bytes,
        // and no working file stays.
        r.encoder = QStandardPaths::findExecutable(QStringLiteral("false"));
        QCOMPARE(RenderJob::run(m_engine, r).status, RenderOutcome::Status::EncoderFailed);
        QCOMPARE(readBytes(out), QByteArray("old mp3"));
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("song.mp3")});
    }

    void cancelKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("engines");
        QTest::addColumn<QString>("name");
        // One engine and workers for a WAV, and workers for an MP3; each is cancelled after its
        // first part.
        QTest::newRow("one engine, wav") << 1 << "song.wav";
        QTest::newRow("workers, wav") << 2 << "song.wav";
        QTest::newRow("workers, mp3") << 2 << "song.mp3";
    }

    void cancelKeepsTheOldFile()
    {
        QFETCH(int, engines);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString out = dir.filePath(name);
        QVERIFY(writeBytes(out, "old"));
        // prose(40000) is long enough that the cancel comes well before the end. The old bytes
        // must survive, and no working file may remain.
        const RenderOutcome outcome = runAndCancel(request(prose(40000), out, engines));
        QCOMPARE(outcome.status, RenderOutcome::Status::Cancelled);
        QCOMPARE(readBytes(out), QByteArray("old"));
        QCOMPARE(folderEntries(dir.path()), QStringList{name});
    }

    // A worker cut off half way (its output closed after 200 kB) fails the rendering.
    void dyingWorkerFailsTheRendering()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("song.wav"));
        QVERIFY(writeBytes(out, "old"));
        RenderRequest r = request(prose(30000), out, 2);
        // sh runs kProgram, passed as $0, with --render-worker and pipes its output through head.
        // head exits after 200000 bytes, which closes the worker's output in mid-stream.
        r.workerProgram = QStandardPaths::findExecutable(QStringLiteral("sh"));
        r.workerArguments = QStringList{QStringLiteral("-c"),
                                        QStringLiteral("\"$0\" --render-worker | head -c 200000"), kProgram};
        const RenderOutcome outcome = RenderJob::run(m_engine, r);
        QCOMPARE(outcome.status, RenderOutcome::Status::Failed);
        // The failure must carry a message, leave 'old' in place and leave no working file.
        QVERIFY(!outcome.message.isEmpty());
        QCOMPARE(readBytes(out), QByteArray("old"));
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("song.wav")});
    }

    // A neural voice's rendering that is cancelled, whose model is corrupt or whose host
    // is cut off half way leaves the file that was there, and says why it failed.
    void neuralRenderingKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<bool>("cutOff");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("why"); // in the failure's message
        // why stays empty for the cancelled row; a message is only checked when the status is
        // Failed.
        QTest::newRow("cancelled") << "amy" << false << int(RenderOutcome::Status::Cancelled) << "";
        QTest::newRow("corrupt model")
            << "broken" << false << int(RenderOutcome::Status::Failed) << "could not be loaded";
        QTest::newRow("host cut off")
            << "amy" << true << int(RenderOutcome::Status::Failed) << "stopped speaking";
    }
    void neuralRenderingKeepsTheOldFile()
    {
        QFETCH(QString, voice);
        QFETCH(bool, cutOff);
        QFETCH(int, status);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("song.wav"));
        QVERIFY(writeBytes(out, "old"));
        RenderRequest r = request(prose(20000), out, 2);
        // describeVoiceFolder must give a NeuralVoice, or std::get throws. The request's voiceId
        // then becomes that voice's token id.
        r.neuralVoice = std::get<NeuralVoice>(describeVoiceFolder(m_voices.filePath(voice)));
        r.voiceId = r.neuralVoice->tokenId();
        if (cutOff) {
            // head passes what it reads on at once: buffered, it would keep the host's first
            // answer back, and the host would fail as one that never loaded.
            r.workerProgram = QStandardPaths::findExecutable(QStringLiteral("sh"));
            r.workerArguments =
                QStringList{QStringLiteral("-c"),
                            QStringLiteral("\"$0\" --voice-host | stdbuf -o0 head -c 200000"), kProgram};
        }
        // Cancelled rows go through runAndCancel; the others run to their end through
        // RenderJob::run.
        const RenderOutcome outcome = RenderOutcome::Status(status) == RenderOutcome::Status::Cancelled
                                          ? runAndCancel(r)
                                          : RenderJob::run(m_engine, r);
        QCOMPARE(int(outcome.status), status);
        // A failure message must name the voice folder ('amy' or 'broken') and hold the row's
        // reason.
        if (outcome.status == RenderOutcome::Status::Failed)
            QVERIFY2(outcome.message.contains(voice) && outcome.message.contains(why),
                     qPrintable(outcome.message));
        QCOMPARE(readBytes(out), QByteArray("old"));
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("song.wav")});
    }

    // An MP3 under a name ending in .wav, or any other: the working files never take the
    // target's name, so the MP3 ends up there, replacing what was there before.
    void mp3UnderAWavName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("before"); // empty: no such file yet
        QTest::newRow("clip.wav, new") << "clip.wav" << QByteArray();
        QTest::newRow("clip.wav, replaced") << "clip.wav" << QByteArray("old");
        QTest::newRow("no extension") << "clip" << QByteArray();
    }

    void mp3UnderAWavName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, before);
        QTemporaryDir dir;
        const QString out = dir.filePath(name);
        if (!before.isEmpty())
            QVERIFY(writeBytes(out, before));
        RenderRequest r = request(QStringLiteral("An MP3, whatever its name says. "), out);
        // mp3 is forced on here, since request() set it false for these names.
        r.mp3 = true;
        const RenderOutcome outcome = RenderJob::run(m_engine, r);
        QCOMPARE(outcome.status, RenderOutcome::Status::Completed);
        // outputPath is the exact target, not a numbered name or one ending in .mp3.
        QCOMPARE(outcome.outputPath, out);
        QCOMPARE(folderEntries(dir.path()), QStringList{name});
        const Audio mp3 = readAudio(out);
        QVERIFY2(mp3.ok, "the file decodes");
        // TYPEMASK isolates the container, which must be MPEG whatever the extension of the name
        // says.
        QCOMPARE(mp3.info.format & SF_FORMAT_TYPEMASK, int(SF_FORMAT_MPEG));
        QVERIFY(mp3.info.frames > 22050);
    }

    // A relative target is the working folder's, for the WAV and for ffmpeg, which runs
    // in a folder of its own.
    void relativeTargets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("wav") << "out.wav";
        QTest::newRow("mp3 in a subfolder") << "sub/out.mp3";
    }

    void relativeTargets()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        const QString before = QDir::currentPath();
        // The current folder is switched, so the relative name resolves inside the temporary
        // folder. It is switched back before any check that could return early.
        QVERIFY(QDir::setCurrent(dir.path()));
        const RenderOutcome outcome = RenderJob::run(m_engine, request(QStringLiteral("Here it is. "), name));
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(outcome.status, RenderOutcome::Status::Completed);
        const QString expected = QDir(dir.path()).filePath(name);
        // outputPath comes back absolute, joined to the folder that was current while the job ran.
        QCOMPARE(outcome.outputPath, expected);
        QVERIFY(readAudio(expected).ok);
    }

    // ffmpeg on a full disk writes part of the MP3, says so and exits 0: the old MP3 stays.
    // A file size limit stands for the full disk (writes fail as they would); the second
    // encoder cuts its MP3 short after ffmpeg is done and says nothing at all.
    void fullDiskKeepsTheOldMp3_data()
    {
        QTest::addColumn<QString>("script");
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        QTest::newRow("size limit")
            << QStringLiteral("trap '' XFSZ\nulimit -f 20\nexec '%1' \"$@\"\n").arg(ffmpeg);
        QTest::newRow("cut short, silently")
            << QStringLiteral("'%1' \"$@\" 2>/dev/null || exit 1\n"
                              "for last; do :; done\ntruncate -s 6000 \"$last\"\n")
                   .arg(ffmpeg);
    }

    void fullDiskKeepsTheOldMp3()
    {
        QFETCH(QString, script);
        QTemporaryDir dir;
        QTemporaryDir tools;
        const QString encoder = tools.filePath(QStringLiteral("ffmpeg"));
        // The script is written as a file named ffmpeg in a folder of its own, executable by its
        // owner only.
        QVERIFY(writeBytes(encoder, "#!/bin/sh\n" + script.toUtf8()));
        QVERIFY(QFile(encoder).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QString out = dir.filePath(QStringLiteral("song.mp3"));
        QVERIFY(writeBytes(out, "old mp3"));
        RenderRequest r = request(prose(600), out);
        r.encoder = encoder;
        const RenderOutcome outcome = RenderJob::run(m_engine, r);
        QCOMPARE(outcome.status, RenderOutcome::Status::EncoderFailed);
        QVERIFY2(!outcome.message.isEmpty(), "says why");
        // The message must not show the '.talvaro-' names of the hidden working files.
        QVERIFY2(!outcome.message.contains(QLatin1String(".talvaro-")), qPrintable(outcome.message));
        QCOMPARE(readBytes(out), QByteArray("old mp3"));
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("song.mp3")});
    }

    // A worker that stops (SIGSTOP here; a hang looks the same) fails the rendering with a
    // message once it has sent nothing for the limit, instead of stalling it for ever.
    void stoppedWorkerFailsTheRendering()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("song.wav"));
        QVERIFY(writeBytes(out, "old"));
        RenderRequest r = request(prose(60000), out, 2);
        // A 3-second stall limit keeps the test short; 60000 characters keep the workers busy well
        // past it.
        r.workerStallLimitMs = 3000;
        RenderJob job(m_engine, r);
        RenderOutcome outcome;
        bool ended = false;
        pid_t stopped = 0;
        // On the first progress report with parts done, the lowest-pid live worker gets SIGSTOP.
        // stopped keeps a second worker from being stopped as well.
        connect(&job, &RenderJob::progress, &job, [&](int done, int) {
            const QList<pid_t> workers = workersOfThisProcess();
            if (done > 0 && stopped == 0 && !workers.isEmpty()) {
                stopped = workers.first();
                ::kill(stopped, SIGSTOP);
            }
        });
        connect(&job, &RenderJob::finished, &job, [&](const RenderOutcome &o) {
            outcome = o;
            ended = true;
        });
        job.start();
        QVERIFY(QTest::qWaitFor([&] { return ended; }, 300000));
        QVERIFY(stopped != 0);
        QCOMPARE(outcome.status, RenderOutcome::Status::Failed);
        // The message must give the cause as no progress.
        QVERIFY2(outcome.message.contains(QLatin1String("no progress")), qPrintable(outcome.message));
        QCOMPARE(readBytes(out), QByteArray("old"));
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("song.wav")});
        // The stopped process must have been ended, not left stopped: once it is gone or a zombie,
        // the helper no longer lists it.
        QVERIFY2(!workersOfThisProcess().contains(stopped), "the stopped worker was ended");
    }

    // Each worker is sent the parts it speaks, not the whole text: what two workers read
    // adds up to about the text once.
    void workersReadOnlyTheirParts()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("song.wav"));
        RenderRequest r = request(prose(40000), out, 2);
        r.workerProgram = QStandardPaths::findExecutable(QStringLiteral("sh"));
        // tee copies everything each worker gets on stdin into input-<pid of its shell> in the
        // test folder and then passes it on; kProgram is $0 and the folder is $1.
        r.workerArguments =
            QStringList{QStringLiteral("-c"), QStringLiteral("tee \"$1/input-$$\" | \"$0\" --render-worker"),
                        kProgram, dir.path()};
        QCOMPARE(RenderJob::run(m_engine, r).status, RenderOutcome::Status::Completed);
        // The text is measured as the markup's UTF-8 byte count, the same unit as the captured
        // input files.
        const qsizetype text = r.markup.toUtf8().size();
        qsizetype all = 0;
        const QStringList inputs = QDir(dir.path()).entryList({QStringLiteral("input-*")});
        // Exactly two input files means exactly two workers were started.
        QCOMPARE(inputs.size(), 2);
        for (const QString &input : inputs) {
            const qsizetype size = QFileInfo(dir.filePath(input)).size();
            // Each worker read under three quarters of the text, and both together under one and a
            // half times it. For 100000 bytes of markup, each file is under 75000 bytes and their
            // sum under 150000.
            QVERIFY2(size < text * 3 / 4, qPrintable(QStringLiteral("%1 of %2").arg(size).arg(text)));
            all += size;
        }
        QVERIFY2(all < text * 3 / 2, qPrintable(QStringLiteral("%1 of %2").arg(all).arg(text)));
    }

    // Working files a killed rendering left behind go when the next rendering into the
    // folder starts; those of a rendering still at work (locked), the user's own files and
    // those of this run stay.
    void staleWorkingFilesAreSwept()
    {
        QTemporaryDir dir;
        // The first three names have the form of working files; mine shares only the .talvaro-
        // prefix.
        const QString stale = dir.filePath(QStringLiteral(".talvaro-Ab12Cd.wav"));
        const QString staleMp3 = dir.filePath(QStringLiteral(".talvaro-Zz99Yy.mp3"));
        const QString busy = dir.filePath(QStringLiteral(".talvaro-Busy00.wav"));
        const QString mine = dir.filePath(QStringLiteral(".talvaro-notes.txt"));
        for (const QString &f : {stale, staleMp3, busy, mine})
            QVERIFY(writeBytes(f, "left"));
        // All four get a modification time an hour old, so none of them looks like a file of this
        // run.
        const QDateTime anHourAgo = QDateTime::currentDateTime().addSecs(-3600);
        for (const QString &f : {stale, staleMp3, busy, mine}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // setFileTime works on an open file, hence the open in ReadWrite mode.
            QVERIFY(file.setFileTime(anHourAgo, QFileDevice::FileModificationTime));
        }
        QFile held(busy);
        QVERIFY(held.open(QIODevice::ReadOnly));
        // A shared flock, held until held is closed at the end of the test, marks busy as in use
        // by a rendering still at work.
        QCOMPARE(::flock(held.handle(), LOCK_SH), 0);
        const QString out = dir.filePath(QStringLiteral("song.wav"));
        QCOMPARE(RenderJob::run(m_engine, request(QStringLiteral("Sweep. "), out)).status,
                 RenderOutcome::Status::Completed);
        // Only the two stale working files are gone; busy, mine and the new song.wav stay.
        QCOMPARE(folderEntries(dir.path()),
                 (QStringList{QStringLiteral(".talvaro-Busy00.wav"), QStringLiteral(".talvaro-notes.txt"),
                              QStringLiteral("song.wav")}));
    }

    // A folder is no file to write: refused before anything is spoken, in words that say so
    // ("d/" is not "Not a directory").
    void folderTargetsAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("mp3");
        // A missing folder named with a trailing slash is refused like an existing one.
        QTest::newRow("existing folder") << "d" << false;
        QTest::newRow("existing folder, slash") << "d/" << false;
        QTest::newRow("missing folder, slash") << "e/" << false;
        QTest::newRow("existing folder, mp3") << "d" << true;
    }

    void folderTargetsAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, mp3);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("d")));
        RenderRequest r = request(prose(10000), dir.filePath(name), 2);
        r.mp3 = mp3;
        // start() must throw SpeechError while preparing, before any audio; reaching QFAIL means
        // the rendering began.
        RenderJob job(m_engine, r);
        try {
            job.start();
            QFAIL("the rendering began");
        } catch (const SpeechError &e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.contains(QLatin1String("is a folder")), qPrintable(message));
            QVERIFY2(message.contains(dir.filePath(name)), qPrintable(message));
        }
        // Nothing was created beside d or inside it.
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("d")});
        QCOMPARE(folderEntries(dir.filePath(QStringLiteral("d"))), QStringList{});
    }

    void preparingFailuresThrow_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        // An unknown voice, format type 40, or a missing parent folder for a WAV and for an MP3;
        // each must make start() throw.
        QTest::newRow("unknown voice") << "xx/none" << 22 << "a.wav";
        QTest::newRow("unknown format") << "gmw/en" << 40 << "a.wav";
        QTest::newRow("missing folder") << "gmw/en" << 22 << "missing/a.wav";
        QTest::newRow("missing folder, mp3") << "gmw/en" << 22 << "missing/a.mp3";
    }

    // Nothing is left behind, whether one engine or the workers would have spoken.
    void preparingFailuresThrow()
    {
        QFETCH(QString, voice);
        QFETCH(int, type);
        QFETCH(QString, name);
        QTemporaryDir dir;
        // Both paths are tried: 100 characters for one engine, and 10000 so that two engines have
        // parts to share.
        for (int engines : {1, 2}) {
            RenderRequest r = request(prose(engines == 1 ? 100 : 10000), dir.filePath(name), engines);
            r.voiceId = voice;
            r.formatType = type;
            RenderJob job(m_engine, r);
            QVERIFY_THROWS_EXCEPTION(SpeechError, job.start());
        }
        // The folder is shared by both runs and must still be empty after them.
        QCOMPARE(folderEntries(dir.path()), QStringList{});
    }
};

// QTEST_MAIN creates the application object whose event loop the job signals and qWaitFor rely on,
// then runs every private slot in order.
QTEST_MAIN(RenderJobTest)
#include "tst_renderjob.moc"
