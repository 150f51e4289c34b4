/*
 * Runs the program's command-line modes. runCommandLine picks a mode from the first argument. The
 * worker and voice-host modes run straight away, while help, voice listing and rendering get a
 * QCoreApplication first. Rendering parses the options and looks for an espeak-ng voice, or else a
 * neural one. It then gathers the dictionaries, reads and normalises the input, and runs a
 * RenderJob in the event loop until it reports an outcome, which becomes the exit status. Bad
 * options are thrown as UsageError and end with status 2; any other exception prints its message
 * and ends with 1.
 */
#include "render/RenderCommandLine.h"

#include "core/AppIdentity.h"
#include "core/DictionaryStore.h"
#include "core/SettingsFolder.h"
#include "platform/BulkMemory.h"
#include "platform/FileSystemName.h"
#include "platform/InterruptSignal.h"
#include "platform/neural/NeuralVoices.h"
#include "platform/neural/VoiceHost.h"
#include "platform/speech/EspeakEngine.h"
#include "platform/speech/PronunciationMatcher.h"
#include "platform/speech/SpeechError.h"
#include "render/AudioFormats.h"
#include "render/CommandLineInput.h"
#include "render/RenderJob.h"
#include "render/RenderWorker.h"
#include "render/SpeechMarkup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace {

// 130 is the shell's convention for a process ended by an interrupt, 128 plus SIGINT's number 2.
constexpr int kUsageError = 2;
constexpr int kInterrupted = 130;

void say(FILE *to, const QString &text)
{
    // A file name in it goes out as the bytes it came in as.
    const QByteArray bytes = fileSystemBytes(text);
    // Flushed at once, so each message is out before the next step runs.
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), to);
    std::fflush(to);
}

void error(const QString &text)
{
    // Every message on standard error carries the program's prefix and ends its own line.
    say(stderr, QStringLiteral("talvaro: ") + text + QLatin1Char('\n'));
}

QString usage()
{
    QString formats;
    const QStringList &captions = AudioFormats::captions();
    // Each format's index is right-aligned in two columns, so 5 prints as " 5".
    for (int i = 0; i < captions.size(); ++i)
        formats += QStringLiteral("  %1  %2\n").arg(i, 2).arg(captions[i]);
    return QStringLiteral("Usage: talvaro --render INPUT OUTPUT [options]\n"
                          "       talvaro --list-voices\n"
                          "       talvaro --help\n"
                          "\n"
                          "Renders the document INPUT to OUTPUT, a WAV file, or an MP3 file (made by\n"
                          "ffmpeg) when OUTPUT ends in .mp3. INPUT is read as the window opens it: a text\n"
                          "file in any encoding it knows, PDF, .docx, .odt, .epub, HTML, .doc and .rtf\n"
                          "(through LibreOffice); - reads text from standard input. The text may hold the\n"
                          "same markup as a Classic tab (<SILENCE MSEC=\"1000\"/> ...). Long texts are\n"
                          "spoken by one engine per processor. -- ends the options: the names after it\n"
                          "are files, whatever they start with.\n"
                          "\n"
                          "Options:\n"
                          "  --voice NAME   a voice from --list-voices: its name, identifier or language\n"
                          "                 (default: the first listed)\n"
                          "  --format N     the audio format, 0 to 35 (default %1):\n")
               .arg(AudioFormats::DefaultIndex) +
           formats +
           QStringLiteral("  --rate N       speech speed, -10 to 10 (default 0)\n"
                          "  --pitch N      voice pitch, -10 to 10 (default 0)\n"
                          "  --volume N     sound level, 0 to 100 (default 100)\n"
                          "  --engines N    speech engines for a long text, 1 to 256 (default: one per\n"
                          "                 processor)\n"
                          "  --pdf-engine E how a PDF is read: xpdf (the pdftotext program, the default)\n"
                          "                 or poppler (in process)\n"
                          "  --dictionary F a pronunciation dictionary (tab-separated text, as the window\n"
                          "                 exports it) read before the user's own: the document's and\n"
                          "                 the global one; may be given more than once\n"
                          "  --help         shows this text\n");
}

// Thrown for bad command-line input. runCommandLine catches it apart from other exceptions, to add
// the help hint and return status 2.
struct UsageError
{
    QString message;
};

struct RenderOptions
{
    QString input;
    QString output;
    QString voice;
    int format = AudioFormats::DefaultIndex;
    // 0 leaves the number of engines to the rendering.
    int engines = 0;                       // one per processor
    PdfEngine pdfEngine = PdfEngine::Xpdf; // as the window starts
    SpeechSettings settings;
    QStringList dictionaries; // in the order given
};

// Accepts a whole number from low to high, both included. On any failure, the message names the
// option, the range and the value as given.
int number(const QString &option, const QString &value, int low, int high)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < low || n > high)
        throw UsageError{QStringLiteral("%1 takes a whole number from %2 to %3, not \"%4\"")
                             .arg(option)
                             .arg(low)
                             .arg(high)
                             .arg(value)};
    return n;
}

PdfEngine pdfEngineNamed(const QString &option, const QString &value)
{
    // Names are matched without regard to letter case.
    if (value.compare(QLatin1String("xpdf"), Qt::CaseInsensitive) == 0)
        return PdfEngine::Xpdf;
    if (value.compare(QLatin1String("poppler"), Qt::CaseInsensitive) == 0)
        return PdfEngine::Poppler;
    throw UsageError{QStringLiteral("%1 takes xpdf or poppler, not \"%2\"").arg(option, value)};
}

// args are the arguments after --render, raw the same as the system gave them: file names are
// the system's bytes, which need not be valid text.
RenderOptions parseRender(const QStringList &args, const QList<QByteArray> &raw)
{
    RenderOptions options;
    QList<QByteArray> positional;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Only the first -- ends the options; a later one is an ordinary file name.
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const bool isOption = !optionsEnded && arg.startsWith(QLatin1String("--"));
        if (!isOption) {
            positional.append(raw.value(i));
            continue;
        }
        // An option at the very end has no value to take.
        if (i + 1 >= args.size())
            throw UsageError{arg + QStringLiteral(" needs a value")};
        // A repeated option overwrites its earlier value, except --dictionary, which appends
        // another file.
        const QString &value = args[++i];
        if (arg == QLatin1String("--voice"))
            options.voice = value;
        else if (arg == QLatin1String("--format"))
            options.format = number(arg, value, 0, int(AudioFormats::captions().size()) - 1);
        else if (arg == QLatin1String("--engines"))
            options.engines = number(arg, value, 1, 256);
        else if (arg == QLatin1String("--rate"))
            options.settings.speed = number(arg, value, -10, 10);
        else if (arg == QLatin1String("--pitch"))
            options.settings.pitch = number(arg, value, -10, 10);
        else if (arg == QLatin1String("--volume"))
            options.settings.volume = number(arg, value, 0, 100);
        else if (arg == QLatin1String("--pdf-engine"))
            options.pdfEngine = pdfEngineNamed(arg, value);
        else if (arg == QLatin1String("--dictionary"))
            options.dictionaries.append(openableName(raw.value(i)));
        else
            throw UsageError{QStringLiteral("unknown option %1").arg(arg)};
    }
    // There must be exactly two file names, no more and no fewer.
    if (positional.size() != 2)
        throw UsageError{QStringLiteral("--render takes an INPUT and an OUTPUT file")};
    options.input = openableName(positional[0]);
    // The output is renamed into place by its exact bytes.
    options.output = fileSystemName(positional[1]);
    return options;
}

// The voice a name stands for: its identifier, description or language, or the last part
// of its identifier as espeak-ng's -v takes it ("en" for "gmw/en"), letter case ignored.
std::optional<EspeakVoiceInfo> findVoice(const EspeakEngine &engine, const QString &name)
{
    // An empty name picks the first voice. Otherwise exact matches are tried field by field,
    // identifier first, so a name that is one voice's identifier and another's language picks the
    // first voice. Only after all fields fail is the identifier's last segment tried.
    const auto &voices = engine.voices();
    if (voices.empty())
        return std::nullopt;
    if (name.isEmpty())
        return voices.front();
    for (auto field :
         {&EspeakVoiceInfo::identifier, &EspeakVoiceInfo::description, &EspeakVoiceInfo::language}) {
        for (const EspeakVoiceInfo &v : voices) {
            if ((v.*field).compare(name, Qt::CaseInsensitive) == 0)
                return v;
        }
    }
    for (const EspeakVoiceInfo &v : voices) {
        if (v.identifier.section(QLatin1Char('/'), -1).compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return std::nullopt;
}

// A neural voice from --list-voices: its identifier, name or description, letter case ignored.
std::optional<NeuralVoice> findNeuralVoice(const QString &name)
{
    // An empty name never picks a neural voice, so the default stays with espeak-ng's first voice.
    if (name.isEmpty())
        return std::nullopt;
    NeuralVoices neural;
    // Waits for the check, as --list-voices does, so the search covers the same voices that
    // listing shows.
    neural.refreshAndWait();
    for (const NeuralVoices::Checked &c : neural.voices()) {
        for (const QString &field : {c.voice.tokenId(), c.voice.name, c.voice.description()}) {
            if (field.compare(name, Qt::CaseInsensitive) == 0)
                return c.voice;
        }
    }
    return std::nullopt;
}

// The text as a Classic tab's editor would hold it, in the form it is spoken: every line
// followed by a line break, each break read as a space.
QString spokenForm(QString text)
{
    // CRLF and lone CR line ends become LF first, so each break is counted once.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty())
        return {};
    // A final break is added when missing, then every LF becomes CRLF for joinLines: "a\nb"
    // becomes "a\nb\n", then "a\r\nb\r\n".
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return SpeechMarkup::joinLines(text);
}

// The entries of a dictionary file, or the first reason one of them cannot be read.
std::vector<PronunciationEntry> readDictionary(const QString &file, bool mustBeWhole)
{
    // Files named on the command line must read whole: a missing file, a file-level problem or any
    // bad line throws. For the user's own files, the first problem is only warned of and the
    // readable entries are kept.
    const DictionaryFile::Contents c = DictionaryStore::read(file);
    std::optional<QString> problem;
    if (mustBeWhole && !QFileInfo::exists(file))
        problem = QStringLiteral("the file does not exist");
    else if (c.fileProblem)
        problem = Pronunciation::worded(QString::fromUtf8(c.fileProblem->why.english), c.fileProblem->args);
    else if (!c.problems.empty())
        problem = QStringLiteral("line %1: ").arg(c.problems.front().line) +
                  Pronunciation::worded(QString::fromUtf8(c.problems.front().problem.why.english),
                                        c.problems.front().problem.args);
    if (problem && mustBeWhole)
        throw std::runtime_error(
            QStringLiteral("the dictionary \"%1\" cannot be read: %2").arg(file, *problem).toStdString());
    if (problem)
        error(QStringLiteral("warning: the dictionary \"%1\" is read without what cannot be read in it: %2")
                  .arg(file, *problem));
    return c.entries;
}

// The dictionaries given, then the user's: the document's and the global one, as the window
// reads the document with them.
std::shared_ptr<const PronunciationMatcher> dictionaryFor(const RenderOptions &options)
{
    // Entries are joined in order: the given files, then the input's document dictionary (not for
    // standard input, which has no file), then the global one. With no entries at all, null is
    // returned for no dictionary.
    std::vector<PronunciationEntry> all;
    const DictionaryStore store(SettingsFolder::forThisRun());
    QStringList files = options.dictionaries;
    const qsizetype given = files.size();
    if (options.input != QLatin1String("-"))
        files << store.documentFile(options.input);
    files << store.globalFile();
    for (qsizetype i = 0; i < files.size(); ++i) {
        // i < given marks the files that came from --dictionary.
        const std::vector<PronunciationEntry> entries = readDictionary(files[i], i < given);
        all.insert(all.end(), entries.begin(), entries.end());
    }
    return all.empty() ? nullptr : std::make_shared<const PronunciationMatcher>(std::move(all));
}

int render(const RenderOptions &options)
{
    // The espeak-ng engine is started first, because both the voice lookup and the job use it.
    EspeakEngine engine;
    if (!engine.isReady()) {
        error(QStringLiteral("the speech engine could not be started"));
        return 1;
    }
    const std::optional<EspeakVoiceInfo> voice = findVoice(engine, options.voice);
    // A neural voice is looked up only when no espeak-ng voice matches, so espeak-ng wins any name
    // the two share.
    const std::optional<NeuralVoice> neural = voice ? std::nullopt : findNeuralVoice(options.voice);
    if (!voice && !neural) {
        error(options.voice.isEmpty()
                  ? QStringLiteral("no voice is installed")
                  : QStringLiteral("no voice is called \"%1\" (see --list-voices)").arg(options.voice));
        return 1;
    }
    const std::shared_ptr<const PronunciationMatcher> dictionary = dictionaryFor(options);
    const QString text = spokenForm(CommandLineInput::read(options.input, options.pdfEngine));
    // An input with no text stops with status 1 before any job starts.
    if (text.isEmpty()) {
        error(QStringLiteral("nothing to write: \"%1\" holds no text").arg(options.input));
        return 1;
    }
    RenderRequest request;
    // Speed, pitch and volume reach the engine through the markup built here.
    request.markup = SpeechMarkup::speakXml(text, options.settings).markup;
    request.voiceId = neural ? neural->tokenId() : voice->identifier;
    request.neuralVoice = neural;
    request.dictionary = dictionary;
    request.formatType = AudioFormats::HangiSesFormati(options.format);
    request.outputPath = options.output;
    request.engines = options.engines;
    // MP3 output is chosen by the output's extension, in any letter case.
    request.mp3 = options.output.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive);

    RenderJob job(engine, request);
    InterruptSignal interrupt;
    bool interrupted = false;
    // The flag lets a Cancelled outcome be told apart as an interrupt, which ends with status 130.
    QObject::connect(&interrupt, &InterruptSignal::interrupted, &job, [&] {
        interrupted = true;
        job.cancel();
    });
    RenderOutcome outcome;
    // The event loop runs until the job reports its outcome; quitting then returns from exec(),
    // and the outcome decides the status.
    QObject::connect(&job, &RenderJob::finished, &job, [&](const RenderOutcome &o) {
        outcome = o;
        QCoreApplication::quit();
    });
    job.start();
    QCoreApplication::exec();
    switch (outcome.status) {
    case RenderOutcome::Status::Completed:
        return 0;
    case RenderOutcome::Status::Cancelled:
        error(QStringLiteral("interrupted: nothing was written"));
        return interrupted ? kInterrupted : 1;
    case RenderOutcome::Status::Failed:
        error(outcome.message);
        return 1;
    case RenderOutcome::Status::EncoderMissing:
        error(QStringLiteral(
            "ffmpeg, which makes MP3 files, was found neither beside the program nor on PATH"));
        return 1;
    case RenderOutcome::Status::EncoderFailed:
        error(QStringLiteral("ffmpeg could not make the MP3 file \"%1\"").arg(options.output) +
              (outcome.message.isEmpty() ? QString() : QStringLiteral(": ") + outcome.message));
        return 1;
    }
    // Reached only for a status value outside those handled above.
    return 1;
}

// espeak-ng's voices, then the neural voices that pass their check (those checked before
// and unchanged since are not checked again); what keeps a neural voice out is warned of.
int listVoices()
{
    // Each voice is one tab-separated line of description, identifier and language, with
    // espeak-ng's voices first. Neural problems go to standard error as warnings after the list,
    // and status 1 means no voice of either kind exists.
    EspeakEngine engine;
    QString out;
    for (const EspeakVoiceInfo &v : engine.voices())
        out += v.description + QLatin1Char('\t') + v.identifier + QLatin1Char('\t') + v.language +
               QLatin1Char('\n');
    NeuralVoices neural;
    neural.refreshAndWait();
    for (const NeuralVoices::Checked &c : neural.voices())
        out += c.voice.description() + QLatin1Char('\t') + c.voice.tokenId() + QLatin1Char('\t') +
               c.voice.language + QLatin1Char('\n');
    say(stdout, out);
    if (!neural.engineProblem().isEmpty())
        error(QStringLiteral("warning: neural voices are off: ") + neural.engineProblem());
    for (const QString &problem : neural.problems())
        error(QStringLiteral("warning: ") + problem);
    return engine.voices().empty() && neural.voices().empty() ? 1 : 0;
}

} // namespace

// An empty result means the arguments name none of these modes, and the caller decides what to
// run; otherwise the result is the exit status.
std::optional<int> runCommandLine(int argc, char **argv)
{
    if (argc < 2)
        return std::nullopt;
    const QByteArray mode = argv[1];
    // The worker and host modes run without the QCoreApplication built below, and return their own
    // status.
    if (mode == "--render-worker") {
        InterruptSignal::ignoreInterrupts(); // the rendering that started us stops us
        keepFreedMemoryForReuse();
        return runRenderWorker();
    }
    if (mode == "--voice-host") {
        InterruptSignal::ignoreInterrupts(); // the program that started us stops us
        return runVoiceHost();
    }
    if (mode != "--render" && mode != "--list-voices" && mode != "--help" && mode != "-h")
        return std::nullopt;
    if (mode == "--render")
        keepFreedMemoryForReuse();
    QCoreApplication app(argc, argv);
    app.setApplicationName(AppIdentity::productName());
    // From the bytes given: Qt's own arguments() turn a name that is not UTF-8 into another.
    QStringList args;
    QList<QByteArray> raw;
    // Both lists start after the mode and line up index for index, which parseRender relies on to
    // map an argument back to its raw bytes.
    for (int i = 2; i < argc; ++i) {
        args.append(fileSystemName(argv[i]));
        raw.append(QByteArray(argv[i]));
    }
    try {
        // Help prints the usage and succeeds, whatever else follows on the command line.
        if (mode == "--help" || mode == "-h") {
            say(stdout, usage());
            return 0;
        }
        if (mode == "--list-voices")
            return listVoices();
        return render(parseRender(args, raw));
    } catch (const UsageError &e) {
        error(e.message);
        say(stderr, QStringLiteral("Try 'talvaro --help'.\n"));
        return kUsageError;
    } catch (const std::exception &e) {
        error(QString::fromUtf8(e.what()));
        return 1;
    }
}
