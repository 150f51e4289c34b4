/*
 * A single-tab QTabWidget of fixed height holds one row: a caption label, a password field for the
 * key, a checkable show button and a get-key button. addField() adds more widgets to that same
 * row. The captions go through setters so that translation can set them again later. The button's
 * click is passed on as getKeyClicked. The page starts hidden and is shown by its owner.
 */
#include "ui/KeySettingsPage.h"

#include "core/Mnemonics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

KeySettingsPage::KeySettingsPage(const QString &objectName, const QString &pageCaption,
                                 const QString &editName, QWidget *parent)
    : QTabWidget(parent)
{
    setObjectName(objectName);
    // The height is fixed; fields added by addField() join the same horizontal row.
    setFixedHeight(60);
    // One page: its tab is a caption, not a stop for the Tab key.
    tabBar()->setFocusPolicy(Qt::NoFocus);
    auto *page = new QWidget(this);
    m_page = page;
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(6, 2, 6, 2);
    m_label = new QLabel(page);
    m_edit = new QLineEdit(page);
    m_edit->setObjectName(editName);
    m_edit->setEchoMode(QLineEdit::Password);
    // The label's mnemonic moves the focus into the key field.
    m_label->setBuddy(m_edit);
    setKeyCaption(QStringLiteral("API Key:"));

    // The key stays hidden unless the user asks to see it.
    auto *show = m_show = new QToolButton(page);
    show->setObjectName(editName + QStringLiteral("Show"));
    show->setCheckable(true);
    setShowCaptions(QStringLiteral("Show"), QStringLiteral("Show key"));
    show->setFocusPolicy(Qt::StrongFocus);
    // m_edit is the context object, so the connection ends when the field is destroyed; the
    // button's checked state chooses between plain and masked echo.
    connect(show, &QToolButton::toggled, m_edit,
            [this](bool on) { m_edit->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });

    m_getKey = new QPushButton(QStringLiteral("Get API Key"), page);
    m_getKey->setObjectName(objectName + QStringLiteral("GetKey"));
    // A signal-to-signal connection: a click re-emits getKeyClicked.
    connect(m_getKey, &QPushButton::clicked, this, &KeySettingsPage::getKeyClicked);

    layout->addWidget(m_label);
    layout->addWidget(m_edit, 1);
    layout->addWidget(show);
    layout->addWidget(m_getKey);
    addTab(page, pageCaption);
    // This must follow addTab(), because setTabText(0) needs tab 0 to exist.
    setPageCaption(pageCaption);
    // Pages start hidden until their owner shows them.
    hide();
}

void KeySettingsPage::setPageCaption(const QString &caption)
{
    setTabText(0, caption);
    setAccessibleName(caption);
    m_edit->setAccessibleDescription(caption);
}

void KeySettingsPage::setKeyCaption(const QString &caption)
{
    m_label->setText(caption);
    // The accessible name is made by Mnemonics::asName from the same caption the label shows.
    m_edit->setAccessibleName(Mnemonics::asName(caption));
}

void KeySettingsPage::setShowCaptions(const QString &caption, const QString &tip)
{
    m_show->setText(caption);
    m_show->setToolTip(tip);
    m_show->setAccessibleName(tip);
}

QLineEdit *KeySettingsPage::addField(const QString &editName, const QString &caption)
{
    auto *label = new QLabel(caption, m_page);
    label->setObjectName(editName + QStringLiteral("Label"));
    auto *edit = new QLineEdit(m_page);
    edit->setObjectName(editName);
    edit->setAccessibleName(Mnemonics::asName(caption));
    label->setBuddy(edit);
    // The cast relies on m_page's layout being the QHBoxLayout made in the constructor; new fields
    // go at the row's end, after the buttons.
    auto *layout = static_cast<QHBoxLayout *>(m_page->layout());
    layout->addWidget(label);
    layout->addWidget(edit, 1);
    return edit;
}
