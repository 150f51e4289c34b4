#include "documents/PackageText.h"

#include "documents/HtmlText.h"
#include "documents/XmlText.h"
#include "documents/ZipPackage.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

using Error = DocumentText::Error;

DocumentText packageFailure(const ZipPackage &zip)
{
    if (zip.overBudget())
        return DocumentText::failure(Error::TooLarge);
    return DocumentText::failure(zip.status() == ZipPackage::Status::Unreadable ? Error::Unreadable
                                                                                : Error::Damaged);
}

// One XML part of a package through one of the walks.
DocumentText bodyOf(const QString &path, const ReadOptions &options, const QString &part,
                    std::optional<QString> (*walk)(const QByteArray &))
{
    ZipPackage zip(path, options.sizeLimit);
    if (zip.status() != ZipPackage::Status::Ok)
        return packageFailure(zip);
    const std::optional<QByteArray> xml = zip.read(part);
    if (!xml)
        return packageFailure(zip);
    std::optional<QString> text = walk(*xml);
    if (!text)
        return DocumentText::failure(Error::Damaged);
    return DocumentText::success(*text);
}

// The first attribute of that local name, whatever its prefix.
QString attribute(const QXmlStreamReader &xml, QStringView name)
{
    for (const QXmlStreamAttribute &a : xml.attributes()) {
        if (a.name() == name)
            return a.value().toString();
    }
    return {};
}

QString rootFilePath(const QByteArray &container)
{
    QXmlStreamReader xml(container);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"rootfile")
            return attribute(xml, u"full-path");
    }
    return {};
}

// The spine's documents, as paths inside the package, in reading order.
std::optional<QStringList> spineDocuments(const QByteArray &opf, const QString &opfPath)
{
    QXmlStreamReader xml(opf);
    QHash<QString, QString> hrefOf;
    QStringList order;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"item")
            hrefOf.insert(attribute(xml, u"id"), attribute(xml, u"href"));
        else if (xml.name() == u"itemref")
            order.append(attribute(xml, u"idref"));
    }
    if (xml.hasError())
        return std::nullopt;
    const QString base = QFileInfo(opfPath).path();
    QStringList paths;
    for (const QString &id : std::as_const(order)) {
        const QString href = hrefOf.value(id);
        if (href.isEmpty())
            continue;
        const QString file = QUrl::fromPercentEncoding(href.section(u'#', 0, 0).toUtf8());
        paths.append(QDir::cleanPath(base == u"." ? file : base + u'/' + file));
    }
    return paths;
}

} // namespace

namespace PackageText {

DocumentText docx(const QString &path, const ReadOptions &options, std::stop_token)
{
    return bodyOf(path, options, QStringLiteral("word/document.xml"), &XmlText::wordprocessingBody);
}

DocumentText odt(const QString &path, const ReadOptions &options, std::stop_token)
{
    return bodyOf(path, options, QStringLiteral("content.xml"), &XmlText::openDocumentBody);
}

DocumentText epub(const QString &path, const ReadOptions &options, std::stop_token stop,
                  ReadProgress *progress)
{
    ZipPackage zip(path, options.sizeLimit);
    if (zip.status() != ZipPackage::Status::Ok)
        return packageFailure(zip);
    const std::optional<QByteArray> container = zip.read(QStringLiteral("META-INF/container.xml"));
    if (!container)
        return packageFailure(zip);
    const QString opfPath = rootFilePath(*container);
    const std::optional<QByteArray> opf = opfPath.isEmpty() ? std::nullopt : zip.read(opfPath);
    if (!opf)
        return packageFailure(zip);
    const std::optional<QStringList> chapters = spineDocuments(*opf, opfPath);
    if (!chapters || chapters->isEmpty())
        return DocumentText::failure(Error::Damaged);

    if (progress)
        progress->total = chapters->size();
    QStringList texts;
    for (const QString &chapter : *chapters) {
        if (stop.stop_requested())
            return DocumentText::failure(Error::Cancelled);
        const std::optional<QByteArray> page = zip.read(chapter);
        if (!page) {
            if (zip.overBudget())
                return DocumentText::failure(Error::TooLarge);
            continue; // a chapter the package lists but lacks
        }
        // Pages that are not well-formed XML are read as HTML.
        std::optional<QString> walked = XmlText::xhtmlBody(*page);
        const QString text = (walked ? *walked : HtmlText::fromHtmlBytes(*page)).trimmed();
        if (!text.isEmpty())
            texts.append(text);
        if (progress)
            ++progress->done;
    }
    return DocumentText::success(texts.join(QStringLiteral("\n\n")));
}

} // namespace PackageText
