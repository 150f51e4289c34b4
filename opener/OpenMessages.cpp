#include "opener/OpenMessages.h"

#include "core/TextCatalogue.h"

#include <QDir>

namespace OpenMessages {

QString text(DocumentText::Error error, const QString &path, const TextCatalogue &catalogue)
{
    using Error = DocumentText::Error;
    const TextCatalogue &c = catalogue;
    QString message;
    switch (error) {
    case Error::None:
    case Error::Cancelled:
        return {};
    case Error::Missing:
        message = c.translate("The file \"%1\" does not exist.");
        break;
    case Error::Unreadable:
        message = c.translate("The file \"%1\" cannot be read.");
        break;
    case Error::TooLarge:
        message = c.translate("The file \"%1\" is too large to open.");
        break;
    case Error::Binary:
        message = c.translate("The file \"%1\" does not contain text.");
        break;
    case Error::Damaged:
        message = c.translate("The file \"%1\" is damaged or is not a document of its kind.");
        break;
    case Error::Password:
        message = c.translate("The file \"%1\" is protected by a password.");
        break;
    case Error::NeedsOfficeSuite:
        message = c.translate(
            "Opening \"%1\" needs LibreOffice: please install the package \"libreoffice-writer\".");
        break;
    case Error::ConversionFailed:
        message = c.translate("LibreOffice could not convert the file \"%1\".");
        break;
    }
    return message.arg(QDir::toNativeSeparators(path));
}

} // namespace OpenMessages
