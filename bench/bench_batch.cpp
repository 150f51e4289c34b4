// Batch conversion: 100 short documents to MP3 in one run, time per document against a
// run of one document alone (the reference, measured in the same process). A ratio near 1
// means the cost of a run grows linearly with its length. Run under scripts/with-audio.sh.
// Usage: bench_batch [runs]
#include "batch/BatchFileList.h"
#include "batch/TFormBatchConversion.h"
#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "platform/KeyStore.h"
#include "platform/SystemShell.h"
#include "platform/speech/EspeakEngine.h"
#include "shell/WidgetDialogs.h"
#include "speech/ClassicFrame.h"
#include "tests/support/Prose.h"
#include "ui/Application.h"
#include "ui/TAppForm.h"
#include "ui/Workspace.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// The closing box of each run is noted, not shown: nobody is there to press OK.
class NotedDialogs : public WidgetDialogs
{
public:
    void showMessage(QWidget *, const QString &caption, const QString &, Icon) override { last = caption; }
    QString last;
};

struct Figures
{
    double median, low, high;
};

Figures figures(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// Seconds per document of one run over the files into a fresh folder.
double perDocument(TAppForm &window, NotedDialogs &dialogs, const QStringList &files, const QString &out)
{
    TFormBatchConversion *batch = window.openBatchConversion();
    batch->list()->clearRows();
    batch->addFiles(files);
    batch->destinationEdit()->setText(out);
    const auto start = std::chrono::steady_clock::now();
    batch->convert();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const qsizetype made = QDir(out).entryList({QStringLiteral("*.mp3")}, QDir::Files).size();
    if (dialogs.last != QLatin1String("Complete") || made != files.size())
        std::printf("run failed: %s, %lld of %lld files\n", qPrintable(dialogs.last), qlonglong(made),
                    qlonglong(files.size()));
    batch->close();
    return seconds / double(files.size());
}

} // namespace

int main(int argc, char **argv)
{
    Application app(argc, argv);
    qputenv("TALVARO_UPDATE_URL", "http://127.0.0.1:9/update");
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    SettingsStore settings(folder + QStringLiteral("settings.ini"));
    TextCatalogue catalogue;
    NotedDialogs dialogs;
    SystemShell shell;
    KeyStore keys(QStringLiteral("Talvaro bench"));
    EspeakEngine engine;
    TAppForm window(AppContext{folder, folder, folder + QStringLiteral("talvaro"), settings, catalogue,
                               dialogs, shell, keys, engine, folder + QStringLiteral("updatecheck.ini")});
    window.show();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        auto *tab = qobject_cast<ClassicFrame *>(window.workspace().currentFrame());
        if (tab && tab->voiceList()->count() > 0)
            break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }

    // Documents of two or three sentences, each its own text.
    QStringList documents;
    QDir().mkpath(folder + QStringLiteral("docs"));
    const QString text = prose(100 * 160);
    for (int i = 0; i < 100; ++i) {
        const QString path = folder + QStringLiteral("docs/doc%1.txt").arg(i, 3, 10, QLatin1Char('0'));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text.mid(i * 160, 160).toUtf8()) < 0)
            return 1;
        documents.append(path);
    }

    std::vector<double> alone, hundred;
    int outputs = 0;
    const auto out = [&]() -> QString { return folder + QStringLiteral("out%1").arg(++outputs); };
    perDocument(window, dialogs, {documents.first()}, out()); // warms the engine and ffmpeg's cache
    for (int r = 0; r < runs; ++r) {
        for (int i = 0; i < 5; ++i)
            alone.push_back(perDocument(window, dialogs, {documents[(r * 5 + i) % 100]}, out()));
        hundred.push_back(perDocument(window, dialogs, documents, out()));
    }
    const Figures one = figures(alone);
    const Figures many = figures(hundred);
    std::printf("one document alone (%zu runs)    median %6.3f s  (%.3f .. %.3f)\n", alone.size(), one.median,
                one.low, one.high);
    std::printf("100 documents, per document (%d runs) median %6.3f s  (%.3f .. %.3f)  ratio %.2f\n", runs,
                many.median, many.low, many.high, many.median / one.median);
    return 0;
}
