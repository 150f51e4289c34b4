/*
 * Builds a fixed-size dialog whose children sit at fixed pixel positions: an icon, the translated
 * question, the read-only address with a copy button, and Yes and No buttons. Yes accepts and No
 * rejects; the copy button copies the whole address to the clipboard. Every widget is a child of
 * the dialog and goes with it.
 */
#include "speech/TFormURL.h"

#include "core/Mnemonics.h"
#include "core/TextCatalogue.h"
#include "shell/ScreenPlacement.h"
#include "speech/MicPictures.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

QFont pixelFont(const QFont &base, int pixels)
{
    // Pixel sizes keep the text matched to the fixed pixel geometry below.
    QFont f = base;
    f.setPixelSize(pixels);
    return f;
}

} // namespace

TFormURL::TFormURL(const TextCatalogue &catalogue, const QString &address, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_label(new QLabel(catalogue.translate("Do you want to open the URL?"), this)),
      m_address(new QLineEdit(address, this)), m_copy(new QToolButton(this)),
      m_yes(new QPushButton(catalogue.translate("Yes"), this)),
      m_no(new QPushButton(catalogue.translate("No"), this))
{
    setObjectName(QStringLiteral("FormURL"));
    // The title bar names the program, as the program's other boxes do; a screen reader hears
    // the question as the dialog's name.
    setWindowTitle(QStringLiteral("Talvaro"));
    setAccessibleName(m_label->text());
    setFont(pixelFont(font(), 11));
    setFixedSize(388, 101);

    MicPictures::registerResources();
    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(8, 8, 48, 48);
    const QString addressName = catalogue.translate("Address");
    image->setAccessibleName(addressName);
    // Renders at the screen's device pixel ratio so the 48 by 48 picture stays sharp on
    // high-density screens.
    image->setPixmap(
        QIcon(QStringLiteral(":/speech/icons/url.svg")).pixmap(QSize(48, 48), devicePixelRatioF()));

    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setFont(pixelFont(font(), 13));
    m_label->move(62, 8);
    // The label takes the size of its translated text.
    m_label->adjustSize();

    m_address->setObjectName(QStringLiteral("Edit1"));
    m_address->setReadOnly(true);
    m_address->setAccessibleName(addressName);
    m_address->setFont(pixelFont(font(), 12));
    m_address->setGeometry(62, 35, 290, 22);
    // Shows the start of an address that is longer than the field.
    m_address->setCursorPosition(0);

    m_copy->setObjectName(QStringLiteral("SpeedButton1"));
    m_copy->setGeometry(354, 35, 26, 22);
    m_copy->setIcon(QIcon(QStringLiteral(":/speech/icons/copy.svg")));
    // The tooltip and the accessible name drop the mnemonic mark that the catalogue text may
    // carry.
    const QString copy = Mnemonics::withoutMark(catalogue.translate("Copy"));
    m_copy->setToolTip(copy);
    m_copy->setAccessibleName(copy);
    m_copy->setAutoRaise(true);

    m_yes->setObjectName(QStringLiteral("Button1"));
    m_yes->setGeometry(62, 66, 75, 25);
    m_no->setObjectName(QStringLiteral("Button2"));
    m_no->setGeometry(143, 66, 75, 25);
    // Enter accepts.
    m_yes->setDefault(true);

    // QDialog turns Escape into reject(): "No" is the cancel button.
    connect(m_yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_no, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_copy, &QToolButton::clicked, this, &TFormURL::copyAddress);

    ScreenPlacement::centre(this, parent);
}

QString TFormURL::address() const
{
    // The field is read-only, so this is the address given to the constructor.
    return m_address->text();
}

void TFormURL::copyAddress()
{
    // copy() takes only the selection, so the whole text is selected first, and it stays selected.
    m_address->selectAll();
    m_address->copy();
}
