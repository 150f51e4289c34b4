/*
 * Maps language list entries to flag image names through a fixed table and loads the flag from the
 * embedded resources. If the image is missing, it falls back to a small grey flag drawn in code.
 * The resources are registered lazily, once, on the first call to picture(), so imageName() alone
 * never touches them.
 */
#include "ui/LanguageFlags.h"

#include <QHash>
#include <QPainter>

// The flags are embedded by resources/CMakeLists.txt; a static library must ask for them.
static void initFlagResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this file-scope function.
    Q_INIT_RESOURCE(flags);
}

namespace {

const QHash<QString, QString> &table()
{
    // A function-local static built on the first call; C++ makes its initialisation run once, even
    // across threads.
    static const QHash<QString, QString> images{
        {QStringLiteral("English"), QStringLiteral("english")},
        {QStringLiteral("German"), QStringLiteral("de")},
        {QStringLiteral("French"), QStringLiteral("fr")},
        {QStringLiteral("Turkish"), QStringLiteral("tr")},
        {QStringLiteral("Albanian"), QStringLiteral("al")},
        {QStringLiteral("Arabic"), QStringLiteral("sa")},
        {QStringLiteral("Bulgarian"), QStringLiteral("bg")},
        {QStringLiteral("ChineseSimplified"), QStringLiteral("cn")},
        {QStringLiteral("ChineseTraditional"), QStringLiteral("tw")},
        {QStringLiteral("Czech"), QStringLiteral("cz")},
        {QStringLiteral("Dutch"), QStringLiteral("nl")},
        {QStringLiteral("Finnish"), QStringLiteral("fi")},
        {QStringLiteral("Greek"), QStringLiteral("gr")},
        {QStringLiteral("Hebrew"), QStringLiteral("il")},
        {QStringLiteral("Hungarian"), QStringLiteral("hu")},
        {QStringLiteral("Italian"), QStringLiteral("it")},
        {QStringLiteral("Japanese"), QStringLiteral("jp")},
        {QStringLiteral("Korean"), QStringLiteral("kr")},
        {QStringLiteral("Persian"), QStringLiteral("ir")},
        {QStringLiteral("Polish"), QStringLiteral("pl")},
        {QStringLiteral("PortugueseBrazil"), QStringLiteral("br")},
        {QStringLiteral("PortuguesePortugal"), QStringLiteral("pt")},
        {QStringLiteral("Romanian"), QStringLiteral("ro")},
        {QStringLiteral("Russian"), QStringLiteral("ru")},
        {QStringLiteral("Slovenian"), QStringLiteral("si")},
        {QStringLiteral("Spanish"), QStringLiteral("es")},
        {QStringLiteral("Swedish"), QStringLiteral("se")},
        {QStringLiteral("Ukrainian"), QStringLiteral("ua")},
        {QStringLiteral("Vietnamese"), QStringLiteral("vi")},
        {QStringLiteral("Slovak"), QStringLiteral("sk")},
        {QStringLiteral("Abkhazian"), QStringLiteral("ab")},
        {QStringLiteral("Norwegian"), QStringLiteral("no")},
    };
    return images;
}

// "xx", and names without a picture (no flag set has Abkhazia's): a plain grey flag.
QPixmap neutralFlag()
{
    // drawRect(0, 0, 15, 10) on a 16×11 pixmap with a one-pixel pen outlines the outermost pixels
    // on all four sides.
    QPixmap pixmap(16, 11);
    pixmap.fill(QColor(0xD0, 0xD0, 0xD0));
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(0, 0, 15, 10);
    return pixmap;
}

} // namespace

namespace LanguageFlags {

QString imageName(const QString &entry)
{
    // Lookup is exact and case-sensitive: "German" gives "de", "german" gives "xx".
    return table().value(entry, QStringLiteral("xx"));
}

QPixmap picture(const QString &entry)
{
    // The static's initialiser runs initFlagResources() exactly once, before the first resource
    // load.
    static const bool loaded = (initFlagResources(), true);
    Q_UNUSED(loaded);
    // For example, "German" loads ":/flags/de.png" and an unknown entry loads ":/flags/xx.png";
    // any image that fails to load gives the drawn grey flag.
    QPixmap pixmap(QStringLiteral(":/flags/%1.png").arg(imageName(entry)));
    return pixmap.isNull() ? neutralFlag() : pixmap;
}

} // namespace LanguageFlags
