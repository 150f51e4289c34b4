/*
 * A fixed-size dialog for choosing the interface language. The constructor builds the controls and
 * then fills the list: English plus one entry per language file, sorted without regard to letter
 * case. The list selects the current language, and the credits box shows the translators of
 * whichever entry is selected. On OK an unchanged choice just closes the dialog. A new choice,
 * once confirmed, stores the language file name, writes and starts a restart script, and quits the
 * application.
 */
#include "ui/TTranslateForm.h"

#include "core/MakerAddresses.h"
#include "core/RestartScript.h"
#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "platform/SystemShell.h"
#include "shell/DialogService.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/LinkButton.h"
#include "shell/MenuCaptions.h"
#include "shell/ScreenPlacement.h"
#include "ui/LanguageFlags.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

namespace {

// The entry whose credits are built in; no language file is read for it.
const QString english = QStringLiteral("English");
// Stripped from file names to make entries, and appended again when reading credits and when
// storing the choice.
const QString languageSuffix = QStringLiteral(".lang.txt");

} // namespace

TTranslateForm::TTranslateForm(const AppContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(context)
{
    setObjectName(QStringLiteral("TranslateForm"));
    buildControls();
    fill();
    // The size is fixed only after the layout is built.
    setFixedSize(622, 227);
    ScreenPlacement::centre(this, parent);
}

void TTranslateForm::buildControls()
{
    const TextCatalogue &c = m_ctx.catalogue;
    setWindowTitle(c.translate("Language"));

    m_languageLabel = new QLabel(c.translate("User Interface Language:"), this);
    m_languageLabel->setObjectName(QStringLiteral("Label1"));
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("ComboBox1"));
    m_list->setIconSize(QSize(16, 11));
    m_list->setAccessibleName(m_languageLabel->text());
    // Buddies let each label's mnemonic move focus to its control.
    m_languageLabel->setBuddy(m_list);

    m_creditsLabel = new QLabel(c.translate("Translated by:"), this);
    m_creditsLabel->setObjectName(QStringLiteral("Label2"));
    m_credits = new QPlainTextEdit(this);
    m_credits->setObjectName(QStringLiteral("RichEdit1"));
    m_credits->setReadOnly(true);
    m_credits->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_credits->setAccessibleName(m_creditsLabel->text());
    m_creditsLabel->setBuddy(m_credits);
    // The read-only box is painted in the window colour so that it reads as part of the dialog.
    QPalette face = m_credits->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Window));
    m_credits->setPalette(face);

    m_creditsMenu = new QMenu(this);
    m_creditsMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // The items are added under their object names and then translated together by the catalogue.
    QAction *copy = MenuCaptions::addItem(m_creditsMenu, "Copy1", uiText("&Copy"));
    QAction *selectAll = MenuCaptions::addItem(m_creditsMenu, "SelectAll1", uiText("Select &All"));
    MenuCaptions::translate(m_creditsMenu, c);
    connect(copy, &QAction::triggered, m_credits, &QPlainTextEdit::copy);
    connect(selectAll, &QAction::triggered, m_credits, &QPlainTextEdit::selectAll);
    m_credits->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click position is mapped from the viewport to global coordinates, where the menu opens.
    connect(m_credits, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_creditsMenu->exec(m_credits->viewport()->mapToGlobal(at)); });

    m_contribute = new LinkButton(c.translate("Contribute to Translation"), this);
    m_contribute->setObjectName(QStringLiteral("Label3"));
    m_contribute->setToolTip(MakerAddresses::translationsPage());
    connect(m_contribute, &LinkButton::clicked, this,
            [this] { m_ctx.shell.openUrl(QUrl(MakerAddresses::translationsPage())); });

    m_ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), c.translate("OK"), this);
    m_ok->setObjectName(QStringLiteral("Button1"));
    // Enter in the dialog presses OK.
    m_ok->setDefault(true);
    m_ok->setMinimumWidth(100);
    connectGuarded(m_ok, &QPushButton::clicked, this, [this] { okClicked(); });

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);

    // Labels go on row 0 and controls on row 1, in two columns of equal stretch.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->addWidget(m_languageLabel, 0, 0);
    grid->addWidget(m_list, 1, 0, Qt::AlignTop);
    grid->addWidget(m_creditsLabel, 0, 1);
    grid->addWidget(m_credits, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_contribute);
    bottom->addStretch(1);
    bottom->addWidget(m_ok);
    auto *layout = new QVBoxLayout(this);
    // Stretch 1 gives the grid all the extra height.
    layout->addLayout(grid, 1);
    layout->addWidget(line);
    layout->addLayout(bottom);
}

void TTranslateForm::addEntry(const QString &name)
{
    // The list keeps itself sorted, letter case aside; equal names keep their order.
    int at = 0;
    // Inserts after every name that compares less or equal, ignoring case. For example, with
    // [English, Spanish], "French" passes English and stops at Spanish, so it lands at index 1. A
    // duplicate name goes after the existing one.
    while (at < m_list->count() && m_list->itemText(at).compare(name, Qt::CaseInsensitive) <= 0)
        ++at;
    m_list->insertItem(at, QIcon(LanguageFlags::picture(name)), name);
}

void TTranslateForm::fill()
{
    addEntry(english);
    const int designEntry = 0;
    for (const QString &file : m_ctx.catalogue.LanguageFileList()) {
        const qsizetype suffix = file.indexOf(languageSuffix);
        // A file name without the suffix becomes an empty entry.
        addEntry(suffix < 0 ? QString() : file.left(suffix));
    }
    int selected = m_list->findText(m_ctx.catalogue.CurrentLanguageName(), Qt::MatchExactly);
    // When the current name is missing or empty, the English entry is selected at whatever
    // position sorting gave it. designEntry is used only if no entry reads "English".
    if (selected < 0 || m_ctx.catalogue.CurrentLanguageName().isEmpty()) {
        // The designed "English" entry; files sorted before it moved it down.
        selected = designEntry;
        for (int i = 0; i < m_list->count(); ++i) {
            if (m_list->itemText(i) == english) {
                selected = i;
                break;
            }
        }
    }
    m_list->setCurrentIndex(selected);
    showCredits();
    // Connected after the first selection, so that selection does not fire it; showCredits was
    // already called once above.
    connect(m_list, &QComboBox::currentIndexChanged, this, [this] { showCredits(); });
    // Remembered so that OK can tell an unchanged choice.
    m_openedLanguage = m_list->currentText();
}

void TTranslateForm::showCredits()
{
    const QString entry = m_list->currentText();
    QString credits;
    if (entry == english) {
        credits = QStringLiteral("Orvelta");
    } else {
        QStringList lines;
        // The credits come from languagesFolder/entry.lang.txt. An unreadable file leaves them
        // empty.
        if (TextCatalogue::readLines(m_ctx.catalogue.languagesFolder() + u'/' + entry + languageSuffix,
                                     lines))
            credits = TextCatalogue::TranslateFromList(QStringLiteral("INFO:Translated By"), lines);
    }
    // Comma-separated names are shown one per line, so "A, B" becomes "A" and "B" on separate
    // lines.
    QStringList names = credits.split(u',');
    for (QString &name : names)
        name = name.trimmed();
    m_credits->setPlainText(names.join(u'\n'));
}

void TTranslateForm::okClicked()
{
    const QString entry = m_list->currentText();
    // An unchanged choice closes the dialog without any restart.
    if (entry == m_openedLanguage) {
        accept();
        return;
    }
    const TextCatalogue &c = m_ctx.catalogue;
    // Declining keeps the dialog open with the choice still selected.
    if (!m_ctx.dialogs.confirm(this, c.translate("Confirmation"), c.translate("Restart Application?"),
                               c.translate("Yes"), c.translate("No")))
        return;
    restartIn(entry);
}

void TTranslateForm::restartIn(const QString &entry)
{
    // Stored with the suffix; for example, the entry "French" is stored as "French.lang.txt".
    m_ctx.settings.writeString(QStringLiteral("LanguageFile"), entry + languageSuffix);
    QCoreApplication::processEvents();
    const QString script = m_ctx.settingsFolder + RestartScript::fileName();
    // The script is written into the settings folder and then run by /bin/sh with that folder as
    // its working directory.
    RestartScript::write(script, m_ctx.executablePath);
    QCoreApplication::processEvents();
    m_ctx.shell.startDetached(QStringLiteral("/bin/sh"), {script}, m_ctx.settingsFolder);
    QCoreApplication::processEvents();
    // The application is told to quit before the dialog is accepted.
    m_ctx.shell.quit();
    accept();
}
