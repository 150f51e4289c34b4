/*
 * Builds the About dialog: a header with the program icon and bold product name, a grid of
 * captioned facts, a read-only list of libraries and their licences, and an OK button. Captions
 * come from the TextCatalogue given to the constructor. The help and home-page entries are
 * LinkButtons made by link(), and each opens its address through the SystemShell held in m_shell
 * when clicked. OK accepts the dialog.
 */
#include "ui/AboutBox.h"

#include "core/AppIdentity.h"
#include "core/MakerAddresses.h"
#include "core/Mnemonics.h"
#include "core/TextCatalogue.h"
#include "platform/SystemShell.h"
#include "shell/AppIcon.h"
#include "shell/LinkButton.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// One entry of the licence list, held as plain C strings and read as Latin-1 when the list is
// built.
struct Library
{
    const char *name;
    const char *licence;
};

// What the program is built on, as each project licenses it.
constexpr Library libraries[] = {
    {"Qt", "GNU LGPL 3.0"},
    {"eSpeak NG", "GNU GPL 3.0 or later"},
    {"QtKeychain", "BSD 3-Clause"},
    {"libsndfile", "GNU LGPL 2.1 or later"},
    {"SoX Resampler (libsoxr)", "GNU LGPL 2.1 or later"},
    {"libcurl", "curl licence (MIT/X style)"},
    {"Poppler", "GNU GPL 2.0 or later"},
    {"libzip", "BSD 3-Clause"},
    {"ICU", "Unicode licence"},
    {"FFmpeg (run as a separate program)", "GNU LGPL 2.1 or later"},
    {"sherpa-onnx (neural voices)", "Apache License 2.0"},
    {"ONNX Runtime (neural voices)", "MIT licence"},
};

} // namespace

// The constructor uses this icon to draw the 64 by 64 pixmap in the header.
QIcon AboutBox::programIcon()
{
    return appIcon();
}

QString AboutBox::fullVersion()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(TALVARO_VERSION_MAJOR)
        .arg(TALVARO_VERSION_MINOR)
        .arg(TALVARO_VERSION_PATCH)
        .arg(TALVARO_VERSION_TWEAK);
}

// The button is parented to the dialog, which therefore deletes it. The address is captured by
// value, so each button opens its own URL through m_shell.
LinkButton *AboutBox::link(const QString &address)
{
    auto *button = new LinkButton(address, this);
    connect(button, &LinkButton::clicked, this, [this, address] { m_shell.openUrl(QUrl(address)); });
    return button;
}

// m_shell is kept as a reference, so the shell must outlive the dialog and every link in it.
AboutBox::AboutBox(const TextCatalogue &c, SystemShell &shell, QWidget *parent)
    : QDialog(parent), m_shell(shell)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(Mnemonics::withoutMark(c.translate("About...")));
    const QString product = AppIdentity::productName();

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("AboutIcon"));
    // Passing the device pixel ratio keeps the 64-pixel icon sharp on high-density screens.
    icon->setPixmap(programIcon().pixmap(QSize(64, 64), devicePixelRatioF()));
    icon->setAccessibleName(product);
    auto *name = new QLabel(QStringLiteral("<b>%1</b>").arg(product), this);
    name->setObjectName(QStringLiteral("AboutName"));

    auto *facts = new QGridLayout;
    // Each call puts its caption and value on facts->rowCount(), so rows appear in call order. The
    // caption becomes the value's buddy.
    const auto row = [&](const QString &caption, QWidget *value) {
        const int r = facts->rowCount();
        auto *label = new QLabel(caption, this);
        label->setBuddy(value);
        facts->addWidget(label, r, 0);
        // Plain values start where a link's text does, and a link is only as wide as its text.
        if (auto *plain = qobject_cast<QLabel *>(value))
            plain->setContentsMargins(LinkButton::textInset, 0, 0, 0);
        facts->addWidget(value, r, 1, Qt::AlignLeft | Qt::AlignVCenter);
    };
    auto *version = new QLabel(fullVersion(), this);
    version->setObjectName(QStringLiteral("AboutVersion"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    row(c.translate("Version:"), version);
    row(c.translate("Maker:"), new QLabel(AppIdentity::companyName(), this));
    // The product name is lowercased and its spaces become hyphens. A product named "Talvaro
    // Speech" gives the help base followed by "talvaro-speech/".
    const QString helpPage = MakerAddresses::helpBase() + product.toLower().replace(u' ', u'-') + u'/';
    m_help = link(helpPage);
    m_help->setObjectName(QStringLiteral("AboutHelp"));
    row(c.translate("Help:"), m_help);
    m_home = link(MakerAddresses::site());
    m_home->setObjectName(QStringLiteral("AboutHome"));
    row(c.translate("Home page:"), m_home);

    auto *licences = new QPlainTextEdit(this);
    licences->setObjectName(QStringLiteral("AboutLicences"));
    licences->setReadOnly(true);
    licences->setAccessibleName(c.translate("Libraries and their licences:"));
    QStringList lines;
    // Each library becomes one "name: licence" line, such as "Qt: GNU LGPL 3.0".
    for (const Library &l : libraries)
        lines << QStringLiteral("%1: %2").arg(QLatin1String(l.name), QLatin1String(l.licence));
    licences->setPlainText(lines.join(u'\n'));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The box opens with OK in the focus, so Enter closes it, not a link before it.
    buttons->button(QDialogButtonBox::Ok)->setFocus();

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(name, 1);
    layout->addLayout(top);
    layout->addLayout(facts);
    layout->addWidget(new QLabel(c.translate("Libraries and their licences:"), this));
    layout->addWidget(licences, 1);
    layout->addWidget(buttons);
    resize(460, 420);
}
