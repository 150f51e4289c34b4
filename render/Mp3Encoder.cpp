#include "render/Mp3Encoder.h"

#include "platform/RunCommand.h"
#include "platform/speech/WavHeader.h"
#include "render/QuietCuts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Shorter parts are not worth an encoder's start.
constexpr int kShortestShareSeconds = 30;

QString seconds(qint64 frames, int rate)
{
    return QString::number(double(frames) / rate, 'f', 9);
}

bool ran(const CommandOutcome &outcome)
{
    return outcome.started && !outcome.cancelled && outcome.exitCode == 0;
}

bool holdsSomething(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// Hidden files beside the MP3, removed when this goes.
class Scratch
{
public:
    explicit Scratch(const QString &folder) : m_folder(folder) {}
    ~Scratch()
    {
        for (const auto &file : m_files)
            file->remove();
    }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;

    // A new empty file named .talvaro-XXXXXX<suffix>, or nullptr.
    QTemporaryFile *make(const QString &suffix)
    {
        auto file = std::make_unique<QTemporaryFile>(
            QDir(m_folder).filePath(QStringLiteral(".talvaro-XXXXXX") + suffix));
        file->setAutoRemove(false); // removed above, after the encoders have let go
        if (!file->open())
            return nullptr;
        file->close();
        m_files.push_back(std::move(file));
        return m_files.back().get();
    }

private:
    QString m_folder;
    std::vector<std::unique_ptr<QTemporaryFile>> m_files;
};

std::vector<qint64> cutsFor(const QString &wav, const PcmFormat &format, int shares)
{
    QFile file(wav);
    const qint64 frameBytes = qint64(format.bitsPerSample / 8) * format.channels;
    if (frameBytes <= 0 || format.sampleRate <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    const qint64 frames = (file.size() - kWavHeaderBytes) / frameBytes;
    const qint64 longest = frames / (qint64(kShortestShareSeconds) * format.sampleRate);
    shares = int(std::min<qint64>(shares, longest));
    std::vector<qint64> cuts = quietCuts(file, kWavHeaderBytes, format, frames, shares);
    cuts.insert(cuts.begin(), 0);
    cuts.push_back(frames);
    return cuts;
}

} // namespace

Mp3Encoding encodeMp3(const QString &encoder, const QString &wav, const PcmFormat &format, const QString &mp3,
                      int shares, std::stop_token stop)
{
    const QString workingFolder = QFileInfo(encoder).absolutePath();
    const std::vector<qint64> cuts = shares > 1 ? cutsFor(wav, format, shares) : std::vector<qint64>{};
    if (cuts.size() <= 2) {
        const CommandOutcome outcome =
            RunCommand(encoder, {QStringLiteral("-y"), QStringLiteral("-i"), wav, mp3}, workingFolder, stop);
        return {outcome.cancelled, ran(outcome) && holdsSomething(mp3)};
    }

    Scratch scratch(QFileInfo(mp3).absolutePath());
    QStringList parts;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const QTemporaryFile *part = scratch.make(QStringLiteral(".mp3"));
        if (!part)
            return {};
        parts << part->fileName();
    }
    std::vector<CommandOutcome> outcomes(std::size_t(parts.size()));
    {
        std::vector<std::jthread> encoders;
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            QStringList arguments{QStringLiteral("-y"), QStringLiteral("-ss"),
                                  seconds(cuts[i], format.sampleRate)};
            if (i + 2 < cuts.size())
                arguments << QStringLiteral("-t") << seconds(cuts[i + 1] - cuts[i], format.sampleRate);
            arguments << QStringLiteral("-i") << wav << parts.at(qsizetype(i));
            encoders.emplace_back(
                [&, i, arguments] { outcomes[i] = RunCommand(encoder, arguments, workingFolder, stop); });
        }
    } // the threads join here
    bool allMade = true;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        if (outcomes[i].cancelled || stop.stop_requested())
            return {true, false};
        allMade = allMade && ran(outcomes[i]) && holdsSomething(parts.at(qsizetype(i)));
    }
    if (!allMade)
        return {};

    // The parts' own names, beside the list: nothing in it comes from the user.
    QTemporaryFile *list = scratch.make(QStringLiteral(".ffconcat"));
    if (!list || !list->open())
        return {};
    QByteArray lines("ffconcat version 1.0\n");
    for (const QString &part : std::as_const(parts))
        lines += "file '" + QFile::encodeName(QFileInfo(part).fileName()) + "'\n";
    const bool listed = list->write(lines) == lines.size() && list->flush();
    list->close();
    if (!listed)
        return {};
    const CommandOutcome joined =
        RunCommand(encoder,
                   {QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("concat"),
                    QStringLiteral("-safe"), QStringLiteral("0"), QStringLiteral("-i"), list->fileName(),
                    QStringLiteral("-c"), QStringLiteral("copy"), mp3},
                   workingFolder, stop);
    return {joined.cancelled, ran(joined) && holdsSomething(mp3)};
}
