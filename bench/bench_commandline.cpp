// The program's own rendering path end to end: `talvaro --render` of 100,000 characters of
// English against the espeak-ng command line, in the same run, rounds taken in turn so a
// change in the machine's load touches every command alike.
//   WAV 22 kHz mono, one engine        vs  espeak-ng -w
//   MP3 (every core)                   vs  espeak-ng --stdout | ffmpeg -y -i - OUT.mp3
//   WAV 22 kHz mono, every core        vs  one engine
//   espeak-ng -w on the two halves of the text side by side  vs  espeak-ng -w on the whole:
//   what two engines at once can gain on this machine at best, with nothing to share out or
//   stitch together (the floor for the every-core figure on two processors)
//   WAV 22 kHz mono, every core        vs  that floor, measured in the same round
// Usage: bench_commandline [characters [rounds [output folder]]]; each figure is the median
// of the rounds' ratios, with their smallest and largest.
#include "tests/support/Prose.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double wallSeconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Waits for a started command; true when it ran to a successful end.
bool succeeded(QProcess &p)
{
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    return succeeded(p);
}

bool pipeline(const QString &first, const QStringList &firstArgs, const QString &second,
              const QStringList &secondArgs)
{
    QProcess a;
    QProcess b;
    a.setStandardOutputProcess(&b);
    a.setStandardErrorFile(QProcess::nullDevice());
    b.setStandardOutputFile(QProcess::nullDevice());
    b.setStandardErrorFile(QProcess::nullDevice());
    b.start(second, secondArgs);
    a.start(first, firstArgs);
    return a.waitForFinished(-1) && b.waitForFinished(-1) && b.exitCode() == 0;
}

// Both commands at once; true when both succeed.
bool together(const QString &program, const QStringList &first, const QStringList &second)
{
    QProcess a;
    QProcess b;
    for (QProcess *p : {&a, &b}) {
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
    }
    a.start(program, first);
    b.start(program, second);
    const bool aOk = succeeded(a);
    return succeeded(b) && aOk;
}

bool writeText(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

struct Figure
{
    double median, low, high;
};

Figure figure(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

void print(const char *what, const std::vector<double> &values, const char *unit)
{
    const Figure f = figure(values);
    std::printf("%-44s median %.3f%s  (%.3f .. %.3f)\n", what, f.median, unit, f.low, f.high);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int size = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QString talvaro = QCoreApplication::applicationDirPath() + QStringLiteral("/talvaro");
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (espeak.isEmpty() || ffmpeg.isEmpty() || !QFile::exists(talvaro)) {
        std::fprintf(stderr, "needs espeak-ng, ffmpeg and %s\n", qPrintable(talvaro));
        return 1;
    }
    QTemporaryDir dir(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/bench_commandline-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/bench_commandline-XXXXXX"));
    const QString text = dir.filePath(QStringLiteral("text.txt"));
    const QString whole = prose(size);
    // The halves meet at the sentence end nearest the middle.
    const qsizetype cut = whole.indexOf(QStringLiteral(". "), whole.size() / 2) + 2;
    const QString firstHalf = dir.filePath(QStringLiteral("first.txt"));
    const QString secondHalf = dir.filePath(QStringLiteral("second.txt"));
    if (cut < 2 || !writeText(text, whole) || !writeText(firstHalf, whole.left(cut)) ||
        !writeText(secondHalf, whole.mid(cut)))
        return 1;
    const auto out = [&](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    const QStringList render{QStringLiteral("--render"), text};
    const QStringList wav22{QStringLiteral("--voice"), QStringLiteral("en"), QStringLiteral("--format"),
                            QStringLiteral("18")};
    std::printf("text: %d characters of English, %d rounds, %d processors\n", size, rounds,
                QThread::idealThreadCount());

    const auto espeakWav = [&](const char *output, const QString &input) {
        return QStringList{QStringLiteral("-v"), QStringLiteral("en"), QStringLiteral("-w"),
                           out(output),          QStringLiteral("-f"), input};
    };
    std::vector<double> cli, halves, one, all, pipe, mp3;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        cli.push_back(wallSeconds([&] { ok &= run(espeak, espeakWav("cli.wav", text)); }));
        halves.push_back(wallSeconds([&] {
            ok &= together(espeak, espeakWav("first.wav", firstHalf), espeakWav("second.wav", secondHalf));
        }));
        all.push_back(wallSeconds([&] { ok &= run(talvaro, render + QStringList{out("all.wav")} + wav22); }));
        one.push_back(wallSeconds([&] {
            ok &= run(talvaro, render + QStringList{out("one.wav")} + wav22 +
                                   QStringList{QStringLiteral("--engines"), QStringLiteral("1")});
        }));
        pipe.push_back(wallSeconds([&] {
            ok &= pipeline(
                espeak,
                {QStringLiteral("-v"), QStringLiteral("en"), QStringLiteral("--stdout"), QStringLiteral("-f"),
                 text},
                ffmpeg, {QStringLiteral("-y"), QStringLiteral("-i"), QStringLiteral("-"), out("pipe.mp3")});
        }));
        mp3.push_back(
            wallSeconds([&] { ok &= run(talvaro, render + QStringList{out("talvaro.mp3")} + wav22); }));
    }
    if (!ok) {
        std::fprintf(stderr, "a command failed\n");
        return 1;
    }
    std::vector<double> oneToCli, mp3ToPipe, allToOne, halvesToCli, allToHalves;
    for (int i = 0; i < rounds; ++i) {
        oneToCli.push_back(one[std::size_t(i)] / cli[std::size_t(i)]);
        mp3ToPipe.push_back(mp3[std::size_t(i)] / pipe[std::size_t(i)]);
        allToOne.push_back(all[std::size_t(i)] / one[std::size_t(i)]);
        halvesToCli.push_back(halves[std::size_t(i)] / cli[std::size_t(i)]);
        allToHalves.push_back(all[std::size_t(i)] / halves[std::size_t(i)]);
    }
    print("espeak-ng -w", cli, " s");
    print("espeak-ng -w, two halves side by side", halves, " s");
    print("talvaro --render WAV, one engine", one, " s");
    print("talvaro --render WAV, every core", all, " s");
    print("espeak-ng --stdout | ffmpeg", pipe, " s");
    print("talvaro --render MP3, every core", mp3, " s");
    print("ratio one engine / espeak-ng -w", oneToCli, "");
    print("ratio MP3 / espeak-ng | ffmpeg", mp3ToPipe, "");
    print("ratio every core / one engine", allToOne, "");
    print("ratio two espeak-ng halves / espeak-ng -w", halvesToCli, "");
    print("ratio every core / two espeak-ng halves", allToHalves, "");
    return 0;
}
