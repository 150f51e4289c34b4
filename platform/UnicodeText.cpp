/*
 * UTF-8 decoding and removal of unpaired surrogates from QString text.
 */
#include "platform/UnicodeText.h"

#include <QStringDecoder>

namespace UnicodeText {

QString fromUtf8(const QByteArray &bytes)
{
    // With ConvertInitialBom, a leading byte order mark is kept as U+FEFF instead of being
    // skipped.
    QStringDecoder decode(QStringConverter::Utf8,
                          QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decode(bytes);
}

QString withoutLoneSurrogates(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A valid high-low pair is stepped over whole; any other surrogate, such as a lone low
        // one, becomes U+FFFD.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace UnicodeText
