/*
 * Edits one pronunciation entry in a modal form and converts between the form's widgets and a
 * PronunciationEntry. The two combo boxes list their choices in the order of kMatches and kKinds:
 * setEntry turns enum values into positions, and entry() turns positions back into values. The
 * overridden accept validates the entry with Pronunciation::problem and, on a problem, shows a
 * warning and moves focus instead of closing. Test hands the current, unvalidated entry to the
 * callback given at construction. The free caption functions are shared with the dictionary
 * window's table.
 */
#include "speech/DictionaryEntryDialog.h"

#include "core/Mnemonics.h"
#include "core/TextCatalogue.h"
#include "shell/DialogService.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/ScreenPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using Match = PronunciationEntry::Match;
using Kind = PronunciationEntry::Kind;

// The item order of the combo boxes comes from these arrays, and entry() clamps to 0..2 and 0..1,
// so the arrays' sizes and the clamps must change together.
constexpr Match kMatches[] = {Match::Word, Match::Text, Match::Regex};
constexpr Kind kKinds[] = {Kind::Text, Kind::Phonemes};

} // namespace

QString problemText(const TextCatalogue &catalogue, const EntryProblem &problem)
{
    // The problem's English text is translated first, and its arguments are filled into the
    // translation afterwards.
    return Pronunciation::worded(catalogue.translate(problem.why.english), problem.args);
}

QString matchCaption(const TextCatalogue &catalogue, Match match)
{
    switch (match) {
    case Match::Word:
        return catalogue.translate("Whole words");
    case Match::Text:
        return catalogue.translate("Text anywhere");
    case Match::Regex:
        return catalogue.translate("Regular expression");
    }
    // Reached only by a Match value outside the three cases, which gets an empty caption.
    return {};
}

QString kindCaption(const TextCatalogue &catalogue, Kind kind)
{
    // Any kind other than Phonemes is captioned "Respelling".
    return kind == Kind::Phonemes ? catalogue.translate("Phonemes") : catalogue.translate("Respelling");
}

DictionaryEntryDialog::DictionaryEntryDialog(const TextCatalogue &catalogue, DialogService &dialogs,
                                             std::function<void(const PronunciationEntry &)> test,
                                             QWidget *parent)
    : QDialog(parent), m_catalogue(catalogue), m_dialogs(dialogs), m_testEntry(std::move(test)),
      m_find(new QLineEdit(this)), m_match(new QComboBox(this)),
      m_case(new QCheckBox(catalogue.translate("Match letter case"), this)), m_say(new QLineEdit(this)),
      m_kind(new QComboBox(this)), m_note(new QLineEdit(this)),
      m_test(new QPushButton(catalogue.translate("Test"), this)),
      m_ok(new QPushButton(catalogue.translate("OK"), this))
{
    setObjectName(QStringLiteral("FormDictionaryEntry"));
    setWindowTitle(catalogue.translate("Dictionary Entry"));
    m_find->setObjectName(QStringLiteral("EditFind"));
    m_match->setObjectName(QStringLiteral("ComboMatch"));
    m_case->setObjectName(QStringLiteral("CheckCase"));
    m_say->setObjectName(QStringLiteral("EditSay"));
    m_kind->setObjectName(QStringLiteral("ComboKind"));
    m_note->setObjectName(QStringLiteral("EditNote"));
    m_test->setObjectName(QStringLiteral("ButtonTest"));
    m_ok->setObjectName(QStringLiteral("ButtonOK"));
    for (QLineEdit *field : {m_find, m_say, m_note})
        field->setMaxLength(Pronunciation::MaxFieldLength);
    for (Match m : kMatches)
        m_match->addItem(matchCaption(catalogue, m));
    for (Kind k : kKinds)
        m_kind->addItem(kindCaption(catalogue, k));

    auto *form = new QFormLayout;
    // Each field is named by its label, for a screen reader and for Alt with the label's letter.
    const auto row = [&](UiText caption, QWidget *field) {
        // A list is named by its label, as screen readers here expect; a field by its name too.
        auto *label = new QLabel(catalogue.translate(caption.english), this);
        // The buddy makes the label's mnemonic letter move focus to the field.
        label->setBuddy(field);
        if (qobject_cast<QLineEdit *>(field))
            field->setAccessibleName(Mnemonics::asName(label->text()));
        form->addRow(label, field);
    };
    row(uiText("Find:"), m_find);
    row(uiText("Match:"), m_match);
    // The check box carries its own text, so its row has an empty label.
    form->addRow(QString(), m_case);
    row(uiText("Say:"), m_say);
    row(uiText("Kind:"), m_kind);
    row(uiText("Note:"), m_note);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_test, QDialogButtonBox::ActionRole);
    buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(catalogue.translate("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    // OK is the default, so Return in a field goes through accept and its validation.
    m_ok->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The overridden accept is connected here, so OK never closes the dialog without validation.
    connect(buttons, &QDialogButtonBox::accepted, this, &DictionaryEntryDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connectGuarded(m_test, &QPushButton::clicked, this, [this] { m_testEntry(entry()); });
    // The width is fixed at 440 and the height follows the layout.
    resize(440, sizeHint().height());
    ScreenPlacement::centre(this, parent);
}

void DictionaryEntryDialog::setEntry(const PronunciationEntry &e)
{
    m_find->setText(e.find);
    // The index is e.match's position in kMatches; for example, Match::Regex gives 2.
    m_match->setCurrentIndex(
        int(std::find(std::begin(kMatches), std::end(kMatches), e.match) - std::begin(kMatches)));
    m_case->setChecked(e.matchCase);
    m_say->setText(e.say);
    // Phonemes maps to 1, and every other kind maps to 0, Text.
    m_kind->setCurrentIndex(e.kind == Kind::Phonemes ? 1 : 0);
    m_note->setText(e.note);
}

PronunciationEntry DictionaryEntryDialog::entry() const
{
    // The clamps turn -1 (no current item) into 0, which gives Match::Word and Kind::Text.
    return PronunciationEntry{m_find->text(),
                              m_say->text(),
                              kMatches[std::clamp(m_match->currentIndex(), 0, 2)],
                              m_case->isChecked(),
                              kKinds[std::clamp(m_kind->currentIndex(), 0, 1)],
                              m_note->text()};
}

void DictionaryEntryDialog::accept()
{
    // With no problem the dialog closes as accepted, and the caller reads entry().
    const std::optional<EntryProblem> problem = Pronunciation::problem(entry());
    if (!problem) {
        QDialog::accept();
        return;
    }
    m_dialogs.showMessage(this, m_catalogue.translate("Error"), problemText(m_catalogue, *problem),
                          DialogService::Icon::Warning);
    // Back to the field the problem is in: what to say when the entry is fine without it.
    PronunciationEntry withoutSay = entry();
    // For example, if the entry with an empty Say still has a problem, the problem lies in Find or
    // its options, so Find gets the focus; otherwise Say does.
    withoutSay.say.clear();
    (Pronunciation::problem(withoutSay) ? m_find : m_say)->setFocus();
}
