/*
 * The batch conversion window lets the user build the file list, choose a destination folder and a
 * format, and then runs BatchConverter in the host's current Classic tab. The destination and
 * format are written to the settings when they change, and the destination once more at creation.
 * convert checks, in order, that no run or open is in progress, that there are rows, that the
 * current tab is Classic and that the folder can be used. It then claims the shared session, locks
 * the window, converts synchronously and shows the run's closing box. While a run goes on, the
 * window will not close and drops are ignored.
 */
#include "batch/TFormBatchConversion.h"

#include "batch/BatchConverter.h"
#include "batch/BatchFileList.h"
#include "batch/BatchList.h"
#include "batch/BatchRun.h"
#include "batch/BatchSession.h"
#include "core/Mnemonics.h"
#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "opener/DocumentOpener.h"
#include "opener/FileDrops.h"
#include "shell/AccessibleRole.h"
#include "shell/DialogService.h"
#include "shell/FrameHost.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/KeyboardContextMenu.h"
#include "speech/ClassicFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QString DestinationKey = QStringLiteral("BatchDestination");
const QString FormatKey = QStringLiteral("BatchFormat");

// Ends the session's run on every way out of a conversion.
class RunScope
{
public:
    explicit RunScope(BatchSession &session) : m_session(session) {}
    // The session is ended even when the conversion throws; end() does nothing if the session is
    // not running.
    ~RunScope() { m_session.end(); }
    // A copy would end the session as soon as it was destroyed, while the conversion was still
    // going.
    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;

private:
    BatchSession &m_session;
};

} // namespace

TFormBatchConversion::TFormBatchConversion(Context context, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ctx(std::move(context)),
      m_converter(new BatchConverter(m_ctx.host, m_ctx.rendering, m_ctx.opener, this))
{
    setObjectName(QStringLiteral("FormBatchConversion"));
    AccessibleRole::set(this, QAccessible::Window);
    setWindowTitle(QStringLiteral("Batch Conversion"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The widgets must exist before loadState fills them.
    buildWindow();
    loadState();
    // During a run the list is locked, so its row count equals the run's count.
    connect(m_converter, &BatchConverter::rowStarted, this, [this](int row, const QString &path) {
        showRow(row, m_list->rowCount(), path);
        Q_EMIT rowStarted(row);
    });
    // The run is built from m_list->paths() in order, so a run row is also a list row and can be
    // marked directly.
    connect(m_converter, &BatchConverter::rowFailed, m_list, &BatchFileList::markFailed);
    KeyboardContextMenu::install(this);
    setAcceptDrops(true);
    // Files dropped while a run goes on are dropped without notice.
    new FileDrops(this, [this](const QStringList &files) {
        guarded([&] {
            if (!m_running)
                addFiles(files);
        });
    });
}

TFormBatchConversion::~TFormBatchConversion() = default;

void TFormBatchConversion::buildWindow()
{
    const TextCatalogue &c = m_ctx.host.catalogue();
    auto *layout = new QVBoxLayout(this);

    auto *listButtons = new QHBoxLayout;
    m_add = new QPushButton(c.translate("Add Text Files..."), this);
    m_add->setObjectName(QStringLiteral("Button2"));
    m_clear = new QPushButton(c.translate("Clear"), this);
    m_clear->setObjectName(QStringLiteral("Button4"));
    listButtons->addWidget(m_add);
    listButtons->addWidget(m_clear);
    listButtons->addStretch(1);
    layout->addLayout(listButtons);

    // The settings folder is joined with no separator, so it must end with one.
    m_list = new BatchFileList(c, m_ctx.settingsFolder + QLatin1String(BatchList::FileName), this);
    layout->addWidget(m_list, 1);

    auto *fields = new QGridLayout;
    auto *destinationLabel = new QLabel(c.translate("Destination:"), this);
    m_destination = new QLineEdit(this);
    m_destination->setObjectName(QStringLiteral("Edit1"));
    m_destination->setAccessibleName(Mnemonics::asName(destinationLabel->text()));
    destinationLabel->setBuddy(m_destination);
    m_browse = new QPushButton(c.translate("Browse..."), this);
    m_browse->setObjectName(QStringLiteral("Button1"));
    fields->addWidget(destinationLabel, 0, 0);
    fields->addWidget(m_destination, 0, 1);
    fields->addWidget(m_browse, 0, 2);
    // A group, so that both choices are labelled "Output Format:" for a screen reader.
    auto *formatGroup = new QGroupBox(c.translate("Output Format:"), this);
    formatGroup->setObjectName(QStringLiteral("GroupFormat"));
    formatGroup->setFlat(true);
    m_mp3 = new QRadioButton(c.translate("MP3"), formatGroup);
    m_mp3->setObjectName(QStringLiteral("RadioMP3"));
    m_wav = new QRadioButton(c.translate("WAV"), formatGroup);
    m_wav->setObjectName(QStringLiteral("RadioWAV"));
    auto *formats = new QHBoxLayout(formatGroup);
    formats->setContentsMargins(0, 0, 0, 0);
    formats->addWidget(m_mp3);
    formats->addWidget(m_wav);
    formats->addStretch(1);
    fields->addWidget(formatGroup, 1, 0, 1, 3);
    layout->addLayout(fields);

    auto *runRow = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    // At rest the range is 0 to 1 with an empty format, so the bar shows no text until a run sets
    // it.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(true);
    m_progress->setFormat(QString());
    m_progress->setAccessibleName(c.translate("Progress"));
    m_convert = new QPushButton(c.translate("Convert"), this);
    m_convert->setObjectName(QStringLiteral("Button3"));
    // Enter in the window presses Convert.
    m_convert->setDefault(true);
    m_cancel = new QPushButton(c.translate("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("ButtonCancel"));
    m_cancel->setEnabled(false);
    runRow->addWidget(m_progress, 1);
    runRow->addWidget(m_convert);
    runRow->addWidget(m_cancel);
    layout->addLayout(runRow);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(true);
    m_status->setAccessibleName(c.translate("Status"));
    layout->addWidget(m_status);
    layout->setContentsMargins(8, 8, 8, 0);
    resize(640, 440);

    connectGuarded(m_add, &QPushButton::clicked, this, [this] { addTextFiles(); });
    connectGuarded(m_clear, &QPushButton::clicked, this, [this] { m_list->clearRows(); });
    connectGuarded(m_browse, &QPushButton::clicked, this, [this] { browse(); });
    connectGuarded(m_convert, &QPushButton::clicked, this, [this] { convert(); });
    connect(m_cancel, &QPushButton::clicked, this, &TFormBatchConversion::cancelRun);
    // clicked fires on user action and not on setChecked, so only the user's choice is written
    // here, not the fill in loadState.
    connectGuarded(m_mp3, &QRadioButton::clicked, this,
                   [this] { m_ctx.host.settings().writeString(FormatKey, QStringLiteral("MP3")); });
    connectGuarded(m_wav, &QRadioButton::clicked, this,
                   [this] { m_ctx.host.settings().writeString(FormatKey, QStringLiteral("WAV")); });
}

void TFormBatchConversion::loadState()
{
    SettingsStore &settings = m_ctx.host.settings();
    // This is connected before the fill, so a fill that changes the text stores it here as well.
    connectGuarded(m_destination, &QLineEdit::textChanged, this,
                   [this](const QString &text) { m_ctx.host.settings().writeString(DestinationKey, text); });
    // A stored empty value is kept as it is; the Desktop is used only when the key is absent.
    const QString destination =
        settings.valueExists(DestinationKey)
            ? settings.readString(DestinationKey)
            : QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    m_destination->setText(destination);
    // The fill at creation is stored too, even when it changes nothing on screen.
    settings.writeString(DestinationKey, destination);
    (settings.readString(FormatKey) == QLatin1String("WAV") ? m_wav : m_mp3)->setChecked(true);
}

void TFormBatchConversion::addTextFiles()
{
    DialogService::FileRequest request;
    request.title = m_ctx.host.catalogue().translate("Add Text Files...");
    request.defaultSuffix = QStringLiteral("txt");
    request.filters = DocumentOpener::fileFilters();
    // An empty selection adds nothing and leaves the list file untouched.
    addFiles(m_ctx.host.dialogs().openFileNames(this, request));
}

void TFormBatchConversion::addFiles(const QStringList &files)
{
    const QStringList refused = m_list->appendFiles(files);
    // A locked list refuses nothing, so no warning appears then.
    if (refused.isEmpty())
        return;
    const TextCatalogue &c = m_ctx.host.catalogue();
    m_ctx.host.dialogs().showMessage(
        this, c.translate("Warning"),
        c.translate("These files cannot be kept in the list, because their names contain line breaks:") +
            u'\r' + refused.join(u'\r'),
        DialogService::Icon::Warning);
}

void TFormBatchConversion::browse()
{
    BatchSession &session = m_ctx.session;
    const QString folder = m_ctx.host.dialogs().existingFolder(
        this, QStringLiteral("Select folder:"), QStringLiteral("Select"), session.lastBrowsedFolder);
    // An empty answer keeps both the field and the remembered folder.
    if (folder.isEmpty())
        return;
    session.lastBrowsedFolder = folder;
    m_destination->setText(QDir::toNativeSeparators(folder));
}

// Sets folder to the absolute path whenever the field is not blank. Returns true only when that
// folder exists or could be made; otherwise it warns and puts focus on the field.
bool TFormBatchConversion::prepareDestination(QString &folder)
{
    const TextCatalogue &c = m_ctx.host.catalogue();
    DialogService &dialogs = m_ctx.host.dialogs();
    QString problem;
    // A field holding only spaces counts as empty.
    if (m_destination->text().trimmed().isEmpty()) {
        problem = c.translate("Please enter a folder in the field \"%1\".").arg(c.translate("Destination:"));
    } else {
        folder = BatchRun::absoluteFolder(m_destination->text());
        const QFileInfo info(folder);
        if (info.exists() && !info.isDir())
            problem = c.translate("The destination \"%1\" is not a folder.").arg(folder);
        else if (!info.exists() && !QDir().mkpath(folder))
            problem = c.translate("The destination folder \"%1\" cannot be created.").arg(folder);
    }
    if (problem.isEmpty())
        return true;
    dialogs.showMessage(this, c.translate("Warning"), problem, DialogService::Icon::Warning);
    m_destination->setFocus();
    return false;
}

void TFormBatchConversion::convert()
{
    // Refused while this window, another batch window or the main window's opener is busy, since
    // all of them share the current tab.
    if (m_running || m_ctx.session.running() || m_ctx.opener.isOpening()) {
        QApplication::beep();
        return;
    }
    const QStringList rows = m_list->paths();
    if (rows.isEmpty()) {
        QApplication::beep();
        return;
    }
    // The cast is null for a tab of another kind and for no tab at all.
    auto *tab = qobject_cast<ClassicFrame *>(m_ctx.host.currentFrame());
    const TextCatalogue &c = m_ctx.host.catalogue();
    if (!tab) {
        m_ctx.host.dialogs().showMessage(
            this, c.translate("Warning"),
            c.translate("The conversion works in a Classic tab: please switch to one."),
            DialogService::Icon::Warning);
        return;
    }
    QString destination;
    if (!prepareDestination(destination))
        return;

    BatchRun run(rows, destination, m_wav->isChecked() ? BatchRun::Format::Wav : BatchRun::Format::Mp3);
    {
        m_ctx.session.begin();
        // The scope is made right after begin, so every exit from the block ends the session.
        RunScope scope(m_ctx.session);
        setRunning(true);
        m_converter->convert(run, tab);
        setRunning(false);
    }
    m_status->clearMessage();
    // Pending events are handled so that the cleared status and unlocked widgets are drawn before
    // the box appears.
    QCoreApplication::processEvents();
    const BatchRun::ClosingMessage box = run.closingMessage(c);
    m_ctx.host.dialogs().showMessage(this, box.caption, box.text, box.icon);
    // This is emitted once showMessage has returned.
    Q_EMIT runEnded();
}

void TFormBatchConversion::cancelRun()
{
    // Only a request: the converter stops at its next check.
    if (m_running)
        m_converter->cancel();
}

void TFormBatchConversion::setRunning(bool running)
{
    m_running = running;
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_add, m_clear, m_destination, m_browse, m_mp3, m_wav, m_convert})
        w->setEnabled(!running);
    m_list->setLocked(running);
    m_cancel->setEnabled(running);
    if (running) {
        // Marks from the previous run stay visible until the next run starts.
        m_list->clearMarks();
        m_progress->setRange(0, m_list->rowCount());
        m_progress->setValue(0);
        m_cancel->setFocus();
    } else {
        // The bar is filled at the end even after a cancel.
        m_progress->setValue(m_progress->maximum());
        m_convert->setFocus();
    }
}

void TFormBatchConversion::showRow(int row, int count, const QString &path)
{
    m_status->showMessage(QStringLiteral("Processing ") + path + QStringLiteral("..."));
    // The value counts rows already done. For row 2 of 5, the bar stands at 2/5 and reads "File 3
    // of 5: name".
    m_progress->setValue(row);
    const QString text = m_ctx.host.catalogue()
                             .translate("File %1 of %2: %3")
                             .arg(row + 1)
                             .arg(count)
                             .arg(QFileInfo(path).fileName());
    m_progress->setFormat(text);
    // A screen reader announces the new name: the file in hand and how far the run is.
    m_progress->setAccessibleName(text);
}

void TFormBatchConversion::closeEvent(QCloseEvent *event)
{
    // Closing is refused during a run: with WA_DeleteOnClose set, the close would delete the
    // window and its child converter while convert is still on the stack.
    if (m_running) {
        event->ignore();
        QApplication::beep();
        return;
    }
    QWidget::closeEvent(event);
}
