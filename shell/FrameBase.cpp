/*
 * Builds the part every tab's frame shares: a vertical layout with the editor stretched on top and
 * rows added below it, and a counter label kept in step with the editor's length. It also keeps
 * the captions and accessible names that translation redoes. captioned() records each caption with
 * its English source, and every translation starts again from that source. Labelled controls take
 * their names from their labels' current text.
 */
#include "shell/FrameBase.h"

#include "core/FormatCount.h"
#include "core/Mnemonics.h"
#include "core/TextCatalogue.h"
#include "shell/FrameHost.h"
#include "shell/MemoEditor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

FrameBase::FrameBase(FrameHost &host, Kind kind, QWidget *parent)
    : QWidget(parent), m_host(host), m_kind(kind), m_memo(new MemoEditor(this)), m_counter(new QLabel(this)),
      m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_memo, 1);
    m_memo->setSharedContextMenu(host.editorContextMenu());
    m_memo->setCountsDisplayLines(kind == Kind::Classic);
    m_memo->applyWordWrap(host.wordWrapOn());

    m_counter->setObjectName(QStringLiteral("LabelCounter"));
    m_counter->setToolTip(QStringLiteral("Text Length"));
    showCount(0);
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_counter->setTextInteractionFlags(Qt::TextSelectableByKeyboard);
    // Each edit recounts at once; a count that settles later arrives through
    // lineFormLengthSettled.
    connect(m_memo, &QPlainTextEdit::textChanged, this, &FrameBase::updateCounter);
    connect(m_memo, &MemoEditor::lineFormLengthSettled, this, &FrameBase::settledCount);
}

void FrameBase::setTag(int tag)
{
    m_tag = tag;
    setObjectName(QStringLiteral("Frame%1").arg(tag));
}

QString FrameBase::translate(const char *source) const
{
    return m_host.catalogue().translate(source);
}

void FrameBase::translateMarkedCaptions()
{
    // Translation always starts from the English source, so calling this again never translates an
    // already translated text.
    for (const Caption &c : std::as_const(m_captions))
        c.setText(Mnemonics::withoutMark(translate(c.text.english)));
    // This runs after the captions so that each name reads the label's translated text.
    for (const auto &[label, control] : std::as_const(m_labelled)) {
        const QString name = Mnemonics::asName(label->text());
        control->setAccessibleName(name);
        if (auto *list = qobject_cast<QComboBox *>(control); list && list->lineEdit())
            list->lineEdit()->setAccessibleName(name);
    }
    m_memo->setAccessibleName(translate("Text"));
}

void FrameBase::nameByLabel(QLabel *label, QWidget *control)
{
    label->setBuddy(control);
    m_labelled.append({label, control});
}

void FrameBase::addRow(QWidget *row, Row kind)
{
    m_rows.append(row);
    if (kind == Row::Option)
        m_optionRows.append(row);
    m_layout->addWidget(row);
}

QWidget *FrameBase::makeRow(const QString &name, int height)
{
    auto *row = new QWidget(this);
    row->setObjectName(name);
    row->setFixedHeight(height);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(6);
    return row;
}

void FrameBase::placeRows()
{
    // Removing and re-adding every row puts them all back after the editor, in rowsInOrder()
    // order.
    for (QWidget *row : rowsInOrder())
        m_layout->removeWidget(row);
    for (QWidget *row : rowsInOrder())
        m_layout->addWidget(row);
}

QList<QWidget *> FrameBase::rowsInOrder() const
{
    return m_rows;
}

void FrameBase::setOptionRowsVisible(bool visible)
{
    for (QWidget *row : std::as_const(m_optionRows))
        row->setVisible(visible);
    if (visible)
        placeRows();
}

bool FrameBase::optionRowsVisible() const
{
    // Judged by the first option row alone; isHidden stays true even while the frame itself is not
    // shown. A frame without option rows reports false.
    return !m_optionRows.isEmpty() && !m_optionRows.constFirst()->isHidden();
}

void FrameBase::setInitialText(const QString &text)
{
    {
        // Blocking signals keeps textChanged from running updateCounter for this text.
        const QSignalBlocker blocker(m_memo);
        m_memo->setPlainText(text);
    }
    // The count is the text's own length until the first edit; m_initialCount keeps settled
    // recounts from replacing it.
    showCount(text.size());
    m_initialCount = true;
    m_memo->selectAll();
}

void FrameBase::updateCounter()
{
    // Any edit ends the initial count, so later settled recounts apply again.
    m_initialCount = false;
    const qint64 length = m_memo->lineFormLength();
    showCount(length);
    onCounterChanged(length);
}

void FrameBase::settledCount()
{
    if (!m_initialCount)
        updateCounter();
}

void FrameBase::showCount(qint64 length)
{
    const QString shown = FormatCount(length);
    m_counter->setText(shown);
    // A label's accessible name replaces its text for a screen reader: carry the number.
    m_counter->setAccessibleName(translate("Text Length: %1").arg(shown));
}
