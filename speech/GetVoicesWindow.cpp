/*
 * Shows a dialog that downloads a voice catalog over HTTP, lists its voices with a language
 * filter, and installs or removes the chosen voice under m_root. loadCatalog fills m_catalog;
 * showCatalog rebuilds the language list; fillList rebuilds the rows from m_catalog and the
 * filter. chosen maps the current row back to its catalog entry through the key stored in the row.
 * While an http::Transfer or a VoiceDownload is held, updateButtons disables Load, Download and
 * Remove. Each of those two objects is handed to deleteLater inside its own finished handler,
 * which ends the busy state.
 */
#include "speech/GetVoicesWindow.h"

#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "platform/http/HttpTransfer.h"
#include "platform/neural/NeuralVoices.h"
#include "platform/neural/VoiceDownload.h"
#include "platform/neural/VoiceInstall.h"
#include "shell/AccessibleRole.h"
#include "shell/DialogService.h"
#include "shell/FrameHost.h"
#include "shell/ScreenPlacement.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Settings key under which the address last loaded is kept between sessions.
const QString kAddressKey = QStringLiteral("VoiceCatalog");

QString megabytes(qint64 bytes)
{
    // Divides by 2^20 and keeps one decimal: 1572864 bytes gives "1.5 MB".
    return QStringLiteral("%1 MB").arg(double(bytes) / (1 << 20), 0, 'f', 1);
}

} // namespace

GetVoicesWindow::GetVoicesWindow(FrameHost &host, NeuralVoices &voices, QString root, QWidget *parent)
    : QDialog(parent), m_host(host), m_voices(voices), m_root(std::move(root))
{
    const TextCatalogue &c = host.catalogue();
    setObjectName(QStringLiteral("FormGetVoices"));
    AccessibleRole::set(this, QAccessible::Window);
    setWindowTitle(c.translate("Get Voices"));
    auto *layout = new QVBoxLayout(this);

    auto *addressRow = new QHBoxLayout;
    auto *addressLabel = new QLabel(c.translate("Catalog address:"), this);
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("EditCatalog"));
    m_address->setAccessibleName(c.translate("Catalog address"));
    addressLabel->setBuddy(m_address);
    const SettingsStore &settings = host.settings();
    // A saved address wins over the catalog's default address.
    m_address->setText(settings.valueExists(kAddressKey) ? settings.readString(kAddressKey)
                                                         : VoiceCatalog::defaultAddress());
    m_load = new QPushButton(c.translate("Load"), this);
    m_load->setObjectName(QStringLiteral("ButtonLoad"));
    addressRow->addWidget(addressLabel);
    addressRow->addWidget(m_address, 1);
    addressRow->addWidget(m_load);
    layout->addLayout(addressRow);

    auto *filterRow = new QHBoxLayout;
    auto *languageLabel = new QLabel(c.translate("Language:"), this);
    m_languages = new QComboBox(this);
    m_languages->setObjectName(QStringLiteral("ComboLanguage"));
    m_languages->setAccessibleName(c.translate("Language"));
    languageLabel->setBuddy(m_languages);
    filterRow->addWidget(languageLabel);
    filterRow->addWidget(m_languages, 1);
    layout->addLayout(filterRow);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListVoices"));
    m_list->setAccessibleName(c.translate("Voices"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({c.translate("Language"), c.translate("Name"), c.translate("Quality"),
                             c.translate("Size"), c.translate("Installed")});
    layout->addWidget(m_list, 1);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressDownload"));
    m_progress->setAccessibleName(c.translate("Download progress"));
    // The bar counts in thousandths of the download, so its value is done * 1000 / total.
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LabelStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);

    auto *buttons = new QHBoxLayout;
    // The buttons made here are not auto-default, so giving one of them focus does not make it the
    // button Enter presses.
    const auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_download = button("ButtonDownload", c.translate("Download"));
    m_cancel = button("ButtonCancel", c.translate("Cancel"));
    m_remove = button("ButtonRemove", c.translate("Remove"));
    buttons->addStretch(1);
    QPushButton *close = button("ButtonClose", c.translate("Close"));
    layout->addLayout(buttons);

    connect(m_load, &QPushButton::clicked, this, &GetVoicesWindow::loadCatalog);
    connect(m_address, &QLineEdit::returnPressed, this, &GetVoicesWindow::loadCatalog);
    connect(m_languages, &QComboBox::currentIndexChanged, this, &GetVoicesWindow::fillList);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &GetVoicesWindow::updateButtons);
    connect(m_download, &QPushButton::clicked, this, &GetVoicesWindow::downloadChosen);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_downloading)
            m_downloading->cancel();
    });
    connect(m_remove, &QPushButton::clicked, this, &GetVoicesWindow::removeChosen);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A change to the installed voices, whoever made it, refills the list, so the Installed column
    // and the buttons follow it.
    connect(&m_voices, &NeuralVoices::changed, this, &GetVoicesWindow::fillList);
    resize(720, 480);
    // With no catalog yet there is no chosen voice, so only Close and, because nothing is busy,
    // Load are enabled.
    updateButtons();
    ScreenPlacement::keepInsideWhenShown(this);
}

GetVoicesWindow::~GetVoicesWindow() = default; // a transfer or download under way is cancelled

// The label's accessible name is set to the same text, so a screen reader that reads the name
// hears the current status.
void GetVoicesWindow::say(const QString &text)
{
    m_status->setText(text);
    m_status->setAccessibleName(text);
}

void GetVoicesWindow::loadCatalog()
{
    // fromUserInput adds a scheme to input such as a bare host name. The settings keep the trimmed
    // text as typed, not the normalized address.
    const QUrl address = QUrl::fromUserInput(m_address->text().trimmed());
    m_host.settings().writeString(kAddressKey, m_address->text().trimmed());
    http::Request request;
    request.url = address.toString(QUrl::FullyEncoded);
    // Bounds how much of the response body the transfer will accept.
    request.maxBodyBytes = VoiceCatalog::MostBytes;
    m_transfer = std::make_unique<http::Transfer>(request);
    // The handler sorts the result into a transport error, a non-200 status or a body, and keeps
    // the parsed voices only when the body parses.
    connect(m_transfer.get(), &http::Transfer::finished, this, [this, address](const http::Result &result) {
        const TextCatalogue &c = m_host.catalogue();
        QString problem;
        if (const auto *error = std::get_if<http::TransportError>(&result)) {
            problem = error->message;
        } else if (const auto *response = std::get_if<http::Response>(&result);
                   response && response->status != 200) {
            problem = c.translate("The server answered %1.").arg(response->status);
        } else if (response) {
            auto parsed = VoiceCatalog::parse(response->body, address);
            if (auto *voices = std::get_if<std::vector<VoiceCatalog::Voice>>(&parsed))
                m_catalog = std::move(*voices);
            else
                problem = std::get<QString>(parsed);
        }
        // Releasing before updateButtons matters: the button check treats a held transfer as busy.
        m_transfer.release()->deleteLater(); // we are inside its signal
        if (problem.isEmpty())
            showCatalog();
        else
            say(c.translate("The catalog could not be read.") + u' ' + problem);
        updateButtons();
        // Emitted after failures as well, once the buttons are up to date.
        Q_EMIT catalogLoaded();
    });
    say(m_host.catalogue().translate("Reading the catalog..."));
    // m_transfer is set at this point, so Load, Download and Remove are disabled until the
    // finished handler runs.
    updateButtons();
    m_transfer->start();
}

void GetVoicesWindow::showCatalog()
{
    const TextCatalogue &c = m_host.catalogue();
    QStringList languages;
    // Languages appear once each, in the order of their first voice in the catalog.
    for (const VoiceCatalog::Voice &v : m_catalog) {
        if (!languages.contains(v.languageName))
            languages << v.languageName;
    }
    {
        // Blocking the combo's signals keeps clear and addItems from refilling the list on every
        // change; fillList runs once afterwards. Index 0 is "All languages".
        const QSignalBlocker quiet(m_languages);
        m_languages->clear();
        m_languages->addItem(c.translate("All languages"));
        m_languages->addItems(languages);
    }
    fillList();
    say(c.translate("%1 voices in the catalog.").arg(m_catalog.size()));
}

void GetVoicesWindow::fillList()
{
    const TextCatalogue &c = m_host.catalogue();
    // Index 0 means no filter, shown as an empty language.
    const QString language = m_languages->currentIndex() > 0 ? m_languages->currentText() : QString();
    // The key of the row that was current is kept, so the same voice stays selected across a
    // refill when it is still listed.
    const QString current =
        m_list->currentItem() ? m_list->currentItem()->data(0, Qt::UserRole).toString() : QString();
    m_list->clear();
    for (std::size_t i = 0; i < m_catalog.size(); ++i) {
        const VoiceCatalog::Voice &v = m_catalog[i];
        if (!language.isEmpty() && v.languageName != language)
            continue;
        auto *item = new QTreeWidgetItem(m_list, {v.languageName, v.name,
                                                  QString(v.quality).replace(u'_', u' '), megabytes(v.size()),
                                                  isInstalled(v.key) ? c.translate("Yes") : QString()});
        item->setData(0, Qt::UserRole, v.key);
        if (v.key == current)
            m_list->setCurrentItem(item);
    }
    // Otherwise the first row becomes current; a filter that leaves no rows leaves no current
    // item.
    if (!m_list->currentItem() && m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    m_list->header()->resizeSections(QHeaderView::ResizeToContents);
    updateButtons();
}

// Looks up the current row's key in m_catalog. The pointer stays valid until m_catalog is
// replaced.
const VoiceCatalog::Voice *GetVoicesWindow::chosen() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    if (!item)
        return nullptr;
    const QString key = item->data(0, Qt::UserRole).toString();
    for (const VoiceCatalog::Voice &v : m_catalog) {
        if (v.key == key)
            return &v;
    }
    return nullptr;
}

// A voice counts as installed when a directory named by its key exists under m_root.
bool GetVoicesWindow::isInstalled(const QString &key) const
{
    return QFileInfo(QDir(m_root).absoluteFilePath(key)).isDir();
}

void GetVoicesWindow::updateButtons()
{
    const VoiceCatalog::Voice *voice = chosen();
    // A catalog read and a download both count as busy; Cancel stays enabled for a download only.
    const bool busy = m_downloading || m_transfer;
    m_load->setEnabled(!busy);
    m_download->setEnabled(!busy && voice && !isInstalled(voice->key));
    m_remove->setEnabled(!busy && voice && isInstalled(voice->key));
    m_cancel->setEnabled(m_downloading != nullptr);
}

void GetVoicesWindow::downloadChosen()
{
    const VoiceCatalog::Voice *voice = chosen();
    // At most one download runs at a time.
    if (!voice || m_downloading)
        return;
    const TextCatalogue &c = m_host.catalogue();
    m_downloading = std::make_unique<VoiceDownload>(*voice, m_root);
    connect(m_downloading.get(), &VoiceDownload::progress, this, [this](qint64 done, qint64 total) {
        // A download of 512 bytes out of 1024 shows 500. When the total is unknown (0), the bar
        // stays at 0.
        m_progress->setValue(total > 0 ? int(done * 1000 / total) : 0);
    });
    // The key is copied because the handler must not hold a pointer into m_catalog.
    const QString key = voice->key;
    connect(m_downloading.get(), &VoiceDownload::finished, this, [this, key](const VoiceDownload::Result &r) {
        const TextCatalogue &c = m_host.catalogue();
        m_downloading.release()->deleteLater(); // we are inside its signal
        m_progress->setValue(0);
        switch (r.status) {
        case VoiceDownload::Result::Status::Installed:
            say(c.translate("The voice \"%1\" was added.").arg(key));
            m_voices.refresh(); // checked, then listed with the others
            break;
        case VoiceDownload::Result::Status::Cancelled:
            say(c.translate("The download was cancelled."));
            break;
        // Every other status is reported with the download's own message.
        default:
            say(c.translate("The voice could not be added.") + u' ' + r.message);
            break;
        }
        // Refilling after m_downloading is released updates the Installed column and re-enables
        // the buttons.
        fillList();
        Q_EMIT downloadOver();
    });
    say(c.translate("Downloading %1...").arg(key));
    // The download is started before updateButtons, which then sees it held and enables only
    // Cancel among the action buttons.
    m_downloading->start();
    updateButtons();
}

void GetVoicesWindow::removeChosen()
{
    const VoiceCatalog::Voice *voice = chosen();
    // Only an installed voice can be removed; the user must confirm first.
    if (!voice || !isInstalled(voice->key))
        return;
    const TextCatalogue &c = m_host.catalogue();
    const QString key = voice->key;
    if (!m_host.dialogs().confirm(this, c.translate("Confirmation"),
                                  c.translate("Remove the voice \"%1\"?").arg(key), c.translate("Yes"),
                                  c.translate("No")))
        return;
    if (!VoiceInstall::remove(m_root, key)) {
        m_host.dialogs().showMessage(this, c.translate("ERROR"),
                                     c.translate("The voice \"%1\" could not be removed.").arg(key),
                                     DialogService::Icon::Error);
    } else {
        say(c.translate("The voice \"%1\" was removed.").arg(key));
    }
    // The voices are refreshed and the list refilled whether or not the removal succeeded, so the
    // listing matches what is on disk.
    m_voices.refresh();
    fillList();
    Q_EMIT downloadOver();
}
