/*
 * Builds the message for a failed open: the error's English sentence, translated, with the path in
 * native separators filling its placeholder.
 */
#include "opener/OpenMessages.h"

#include "core/TextCatalogue.h"
#include "documents/DocumentErrors.h"

#include <QDir>

namespace OpenMessages {

QString text(DocumentText::Error error, const QString &path, const TextCatalogue &catalogue)
{
    const std::optional<UiText> why = DocumentErrors::whyNotOpened(error);
    if (!why)
        return {};
    return catalogue.translate(why->english).arg(QDir::toNativeSeparators(path));
}

} // namespace OpenMessages
