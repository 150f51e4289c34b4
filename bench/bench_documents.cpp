// Opening documents. A 500-page PDF through each engine against pdftotext run alone,
// and a 50 MB UTF-8 text file opened into an editor against reading it into a bare
// QPlainTextEdit: time and peak memory. Each text measurement runs in a process of its
// own, so its peak is its own. Usage: bench_documents [runs [pdf]] (pdf: the PDF figures only)
#include "core/TextCatalogue.h"
#include "opener/DocumentOpener.h"
#include "platform/RunCommand.h"
#include "shell/WidgetDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

// Seconds elapsed on the steady clock since start, as a fraction.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Figures
{
    double median, low, high;
};

// Sorts a copy. The median is the element at size/2, so an even count takes the upper of the two
// middle values: for 1, 2, 3, 4 it gives 3. Low and high are the ends of the sorted copy.
Figures figures(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// Current resident memory in KiB, read from the Linux status file. It returns 0 when the file
// cannot be opened or has no VmRSS line.
qint64 residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // A line such as "VmRSS:     12345 kB" loses its six-character label and surrounding
        // spaces, and its first word, 12345, is returned.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// On Linux ru_maxrss is the highest resident size in KiB the process has reached so far. Because
// it never falls, each text measurement needs a fresh process.
qint64 peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void writeBook(const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    painter.setFont(font);
    for (int p = 0; p < pages; ++p) {
        // The writer already holds a first page, so a new one is opened only before pages after
        // the first.
        if (p > 0)
            writer.newPage();
        for (int line = 0; line < 50; ++line)
            painter.drawText(QPointF(50, 40 + line * 14),
                             QStringLiteral("Page %1 line %2: the quick brown fox jumps over the lazy dog, "
                                            "déjà vu über alles.")
                                 .arg(p + 1)
                                 .arg(line + 1));
    }
}

void writeText(const QString &path, qint64 size)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    const QByteArray line =
        "The river rose so high that the bridge was closed for three weeks; people walked through "
        "fields carrying bread, letters and news from town. Ça m'est égal, dit-il.\n";
    QByteArray block;
    while (block.size() < 1024 * 1024)
        block += line;
    // Only whole blocks of at least 1 MiB are written until the count reaches size, so the file
    // length is a whole number of blocks, never below size.
    for (qint64 written = 0; written < size; written += block.size())
        f.write(block);
}

// One text measurement in this process: prints "seconds peakGrowthMiB".
int measureText(const QString &mode, const QString &file)
{
    QPlainTextEdit editor;
    editor.resize(800, 600);
    // The editor is shown and its events run before the baseline is read, so the widget's own
    // memory lies in before and not in the growth.
    editor.show();
    QCoreApplication::processEvents();
    const qint64 before = residentKiB();
    const Clock::time_point start = Clock::now();
    if (mode == u"--bare") {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        editor.setPlainText(QString::fromUtf8(f.readAll()));
    } else {
        TextCatalogue catalogue;
        WidgetDialogs dialogs;
        ReadOptions options;
        options.settingsFolder = QDir::tempPath() + u'/';
        DocumentOpener opener({catalogue, dialogs, nullptr, options});
        // A false result exits with 1 and prints nothing, so the parent finds no two fields and
        // reports the measurement failed.
        if (!opener.DosyaAc(file, &editor))
            return 1;
    }
    // Events queued by loading, such as layout and painting, run inside the timed span.
    QCoreApplication::processEvents();
    const double seconds = secondsSince(start);
    // Prints the two space-separated fields main parses: seconds, then peak minus starting
    // resident memory in MiB.
    std::printf("%.3f %.1f\n", seconds, double(peakKiB() - before) / 1024.0);
    return 0;
}

Figures timeRuns(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        work();
        times.push_back(secondsSince(start));
    }
    return figures(times);
}

// The ratio is median over reference. Passing a figure's own median as reference prints 1.00.
void print(const char *what, Figures f, double reference)
{
    std::printf("%-34s median %7.3f s  (%.3f .. %.3f)  ratio %.2f\n", what, f.median, f.low, f.high,
                f.median / reference);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child mode: exactly two arguments, the first starting with "--", run one text measurement
    // and return.
    if (args.size() == 3 && args[1].startsWith(QStringLiteral("--")))
        return measureText(args[1], args[2]);
    // Runs are at least 3. toInt gives 0 for a non-number, which becomes 3.
    const int runs = args.size() > 1 ? std::max(3, args[1].toInt()) : 5;

    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("book.pdf"));
    writeBook(book, 500);
    const QString pdftotext = findCompanion(QStringLiteral("xpdf/pdftotext"));
    const QString out = dir.filePath(QStringLiteral("alone.txt"));
    ReadOptions options;
    options.settingsFolder = dir.path() + u'/';
    // Rounds in turn (pdftotext, Xpdf, Poppler), each engine's ratio taken within its round.
    std::vector<double> alone, engines[2], ratios[2];
    // Index 0 is Xpdf and 1 is Poppler, matching the labels printed below.
    const PdfEngine engineOf[2] = {PdfEngine::Xpdf, PdfEngine::Poppler};
    for (int round = 0; round < runs; ++round) {
        alone.push_back(timeRuns(1, [&] {
                            RunCommand(pdftotext,
                                       {QStringLiteral("-enc"), QStringLiteral("UTF-8"), book, out},
                                       dir.path());
                        }).median);
        for (int e = 0; e < 2; ++e) {
            options.pdfEngine = engineOf[e];
            engines[e].push_back(timeRuns(1, [&] {
                                     // A failed read is printed but its time is still recorded.
                                     if (!readDocument(book, options).ok())
                                         std::printf("read failed\n");
                                 }).median);
            // Dividing by this round's pdftotext time keeps the machine's state within a round on
            // both sides of the ratio.
            ratios[e].push_back(engines[e].back() / alone.back());
        }
    }
    std::printf("500-page PDF (%d paired rounds, %d processors)\n", runs, QThread::idealThreadCount());
    const Figures aloneFigures = figures(alone);
    print("pdftotext alone", aloneFigures, aloneFigures.median);
    for (int e = 0; e < 2; ++e) {
        const Figures f = figures(engines[e]);
        const Figures r = figures(ratios[e]);
        std::printf("%-34s median %7.3f s  (%.3f .. %.3f)  ratio to pdftotext in its round %.2f (%.2f .. "
                    "%.2f)\n",
                    e == 0 ? "open through Xpdf" : "open through Poppler", f.median, f.low, f.high, r.median,
                    r.low, r.high);
    }

    // A second argument "pdf" stops after the PDF figures, while the first argument still sets
    // runs.
    if (args.size() > 2 && args[2] == u"pdf")
        return 0;
    const QString text = dir.filePath(QStringLiteral("big.txt"));
    const qint64 size = qint64(50) * 1024 * 1024;
    writeText(text, size);
    std::printf("50 MB UTF-8 text (%d runs, each in its own process)\n", runs);
    std::vector<double> times[2], peaks[2];
    const QStringList modes{QStringLiteral("--bare"), QStringLiteral("--open")};
    for (int i = 0; i < runs; ++i) {
        for (int m = 0; m < 2; ++m) {
            QProcess p;
            // Starts this same program with a mode and the file, which enters measureText. Bare
            // and open alternate within each round.
            p.start(QCoreApplication::applicationFilePath(), {modes[m], text});
            // A timeout of -1 waits without limit.
            p.waitForFinished(-1);
            const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
            if (parts.size() != 2) {
                std::printf("measurement failed\n");
                return 1;
            }
            times[m].push_back(parts[0].toDouble());
            peaks[m].push_back(parts[1].toDouble());
        }
    }
    const Figures bareTime = figures(times[0]);
    print("bare QPlainTextEdit", bareTime, bareTime.median);
    // The open time is divided by the bare median, so its ratio reads against the bare widget.
    print("open into the editor", figures(times[1]), bareTime.median);
    // The file size in MiB, 50. A peak growth of 150 MiB prints 3.00 × the file.
    const double mib = double(size) / (1024 * 1024);
    for (int m = 0; m < 2; ++m) {
        const Figures p = figures(peaks[m]);
        std::printf("%-34s peak growth median %.0f MiB (%.0f .. %.0f) = %.2f x the file\n",
                    m == 0 ? "bare QPlainTextEdit" : "open into the editor", p.median, p.low, p.high,
                    p.median / mib);
    }
    return 0;
}
