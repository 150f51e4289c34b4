/*
 * Maps each reason a document read can fail to an English message for the user, with "%1" where
 * the file's path goes. A successful read and a cancelled one get no message. The caller fills in
 * the path and chooses whether to translate the text.
 */
#include "documents/DocumentErrors.h"

namespace DocumentErrors {

std::optional<UiText> whyNotOpened(DocumentText::Error error)
{
    using Error = DocumentText::Error;
    switch (error) {
    // A cancel is the user's own choice, so like success it gives nothing to show.
    case Error::None:
    case Error::Cancelled:
        return std::nullopt;
    case Error::Missing:
        return uiText("The file \"%1\" does not exist.");
    case Error::Unreadable:
        return uiText("The file \"%1\" cannot be read.");
    case Error::TooLarge:
        return uiText("The file \"%1\" is too large to open.");
    case Error::Inflated:
        return uiText("The file \"%1\" unpacks to far more than a document of its size holds: it is damaged, "
                      "or made to fill the memory.");
    case Error::Binary:
        return uiText("The file \"%1\" does not contain text.");
    case Error::Damaged:
        return uiText("The file \"%1\" is damaged or is not a document of its kind.");
    case Error::Password:
        return uiText("The file \"%1\" is protected by a password.");
    case Error::NeedsOfficeSuite:
        return uiText("Opening \"%1\" needs LibreOffice: please install the package \"libreoffice-writer\".");
    case Error::ConversionFailed:
        return uiText("LibreOffice could not convert the file \"%1\".");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer, since
    // every named case returns above; it is treated as no error.
    return std::nullopt;
}

} // namespace DocumentErrors
