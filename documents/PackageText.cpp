/*
 * Reads .docx, .odt and .epub packages into text by opening each as a ZipPackage, whose one
 * unpacking budget and stop token govern every read from it. docx and odt pass one named XML part
 * to a walk from XmlText through bodyOf. epub follows container.xml to the package document, lists
 * the spine's pages in reading order, and walks each page in turn, reading it as HTML when it is
 * not well-formed XML. Every failed read is turned into a DocumentText error by packageFailure,
 * which checks the causes in a fixed order: the stop request first, then the budget, then the
 * package's status.
 */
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

// Names why a ZipPackage gave nothing back. A stop request comes first, since a stopped read also
// returns nothing. A budget that ran out is Inflated when the package's size set it and TooLarge
// when the size limit did. Otherwise an archive that could not be opened or read is Unreadable,
// and anything else is Damaged, such as a missing part or a file that is no zip.
DocumentText packageFailure(const ZipPackage &zip, const std::stop_token &stop)
{
    if (stop.stop_requested())
        return DocumentText::failure(Error::Cancelled);
    if (zip.overBudget())
        return DocumentText::failure(zip.budgetFromRatio() ? Error::Inflated : Error::TooLarge);
    return DocumentText::failure(zip.status() == ZipPackage::Status::Unreadable ? Error::Unreadable
                                                                                : Error::Damaged);
}

using BodyWalk = std::optional<QString> (*)(const QByteArray &, const XmlText::Walk &);

// One XML part of a package through one of the walks.
DocumentText bodyOf(const QString &path, const ReadOptions &options, const QString &part, BodyWalk walk,
                    const std::stop_token &stop, ReadProgress *progress)
{
    ZipPackage zip(path, options.sizeLimit, stop);
    if (zip.status() != ZipPackage::Status::Ok)
        return packageFailure(zip, stop);
    const std::optional<QByteArray> xml = zip.read(part);
    if (!xml)
        return packageFailure(zip, stop);
    // The walk gets the progress pointer, so for docx and odt progress counts bytes of this one
    // part.
    std::optional<QString> text = walk(*xml, {stop, progress});
    // Stop is checked before the walk's result, because a stopped walk also returns nothing and
    // would otherwise be reported as Damaged.
    if (stop.stop_requested())
        return DocumentText::failure(Error::Cancelled);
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

// The package document's path, relative to the package's root, from the first rootfile element;
// empty when there is none or the XML breaks before one.
QString rootFilePath(const QByteArray &container)
{
    QXmlStreamReader xml(container);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"rootfile")
            return attribute(xml, u"full-path");
    }
    return {};
}

// Only pages are read: a spine may also list pictures (a cover) and other media, whose bytes
// are no text. A manifest item without a media type, which a valid package never has, counts
// as a page when its name says so.
bool isPage(const QString &mediaType, const QString &href)
{
    // Parameters after a semicolon and letter case are ignored, so "application/xhtml+xml;
    // charset=utf-8" counts as a page.
    const QString type = mediaType.section(u';', 0, 0).trimmed().toLower();
    if (!type.isEmpty())
        return type == u"application/xhtml+xml" || type == u"text/html";
    // A fragment is cut off before the extension is checked: "ch1.xhtml#top" is a page.
    const QString file = href.section(u'#', 0, 0).toLower();
    return file.endsWith(u".xhtml") || file.endsWith(u".html") || file.endsWith(u".htm");
}

// The spine's pages, as paths inside the package, in reading order.
std::optional<QStringList> spineDocuments(const QByteArray &opf, const QString &opfPath)
{
    QXmlStreamReader xml(opf);
    QHash<QString, QString> hrefOf; // of the manifest's pages
    QStringList order;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Items and itemrefs are matched by local name, whatever their namespace. Ids are resolved
        // only after the whole file is read, so the spine may come before the manifest.
        if (xml.name() == u"item") {
            const QString href = attribute(xml, u"href");
            if (isPage(attribute(xml, u"media-type"), href))
                hrefOf.insert(attribute(xml, u"id"), href);
        } else if (xml.name() == u"itemref") {
            order.append(attribute(xml, u"idref"));
        }
    }
    // A package document that breaks anywhere gives nothing, even when its spine was already read.
    if (xml.hasError())
        return std::nullopt;
    // Hrefs are relative to the package document's folder. With opfPath "OEBPS/content.opf" and
    // href "text/ch%201.xhtml", the path is "OEBPS/text/ch 1.xhtml". A package document at the
    // root has base ".", which is left off.
    const QString base = QFileInfo(opfPath).path();
    QStringList paths;
    for (const QString &id : std::as_const(order)) {
        const QString href = hrefOf.value(id);
        // An itemref whose id names no page, such as a cover picture that isPage turned away, is
        // skipped.
        if (href.isEmpty())
            continue;
        const QString file = QUrl::fromPercentEncoding(href.section(u'#', 0, 0).toUtf8());
        // cleanPath folds ".." and "." segments so the path can match the zip's entry names.
        paths.append(QDir::cleanPath(base == u"." ? file : base + u'/' + file));
    }
    return paths;
}

} // namespace

namespace PackageText {

DocumentText docx(const QString &path, const ReadOptions &options, std::stop_token stop,
                  ReadProgress *progress)
{
    return bodyOf(path, options, QStringLiteral("word/document.xml"), &XmlText::wordprocessingBody, stop,
                  progress);
}

DocumentText odt(const QString &path, const ReadOptions &options, std::stop_token stop,
                 ReadProgress *progress)
{
    return bodyOf(path, options, QStringLiteral("content.xml"), &XmlText::openDocumentBody, stop, progress);
}

DocumentText epub(const QString &path, const ReadOptions &options, std::stop_token stop,
                  ReadProgress *progress)
{
    ZipPackage zip(path, options.sizeLimit, stop);
    if (zip.status() != ZipPackage::Status::Ok)
        return packageFailure(zip, stop);
    const std::optional<QByteArray> container = zip.read(QStringLiteral("META-INF/container.xml"));
    if (!container)
        return packageFailure(zip, stop);
    const QString opfPath = rootFilePath(*container);
    // An empty rootfile path is handled like a missing entry, so packageFailure reports Damaged
    // unless a stop or the budget came first.
    const std::optional<QByteArray> opf = opfPath.isEmpty() ? std::nullopt : zip.read(opfPath);
    if (!opf)
        return packageFailure(zip, stop);
    const std::optional<QStringList> chapters = spineDocuments(*opf, opfPath);
    // A spine that lists no pages is Damaged rather than an empty text.
    if (!chapters || chapters->isEmpty())
        return DocumentText::failure(Error::Damaged);

    // Progress counts chapters here, not bytes: the walks below get no progress pointer, so they
    // leave these counts alone.
    if (progress)
        progress->total = chapters->size();
    QStringList texts;
    for (const QString &chapter : *chapters) {
        const std::optional<QByteArray> page = zip.read(chapter);
        if (!page) {
            // A chapter the package lacks is skipped, but a read that failed from the budget or a
            // stop ends the whole book rather than leaving a gap.
            if (zip.overBudget() || stop.stop_requested())
                return packageFailure(zip, stop);
            continue; // a chapter the package lists but lacks
        }
        // Pages that are not well-formed XML are read as HTML.
        std::optional<QString> walked = XmlText::xhtmlBody(*page, {stop});
        if (!walked && !stop.stop_requested())
            walked = HtmlText::fromHtmlBytes(*page, stop);
        if (stop.stop_requested())
            return DocumentText::failure(Error::Cancelled);
        // A page that gives only blanks adds nothing, so no empty paragraph appears between
        // chapters.
        const QString text = walked->trimmed();
        if (!text.isEmpty())
            texts.append(text);
        if (progress)
            ++progress->done;
    }
    // Chapters are set apart by one blank line.
    return DocumentText::success(texts.join(QStringLiteral("\n\n")));
}

} // namespace PackageText
