// Every reader against files made here: the text each gives, and the reason each bad
// file gives instead.
#include "documents/DocumentReader.h"
#include "documents/HtmlText.h"
#include "documents/OfficeConversion.h"
#include "documents/PopplerPages.h"
#include "support/DocumentFixtures.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>

#include <future>

using namespace DocumentFixtures;
using Error = DocumentText::Error;

namespace {

// Namespace declarations set on the root of every Word part made here, so the w: and mc: prefixes
// in the bodies resolve.
const QByteArray wordNs = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                          "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

// Wraps paragraph XML in a Word document root and body, as the package's main part.
QByteArray wordDocument(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document " + wordNs +
           "><w:body>" + body + "</w:body></w:document>";
}

// Namespace declarations for the office: and text: prefixes in the ODF content made below.
const QByteArray odfNs = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"";

// The container part of an EPUB, pointing the reader at the package file at opfPath.
QByteArray epubContainer(const QByteArray &opfPath)
{
    return "<?xml version=\"1.0\"?><container version=\"1.0\" "
           "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile full-path=\"" +
           opfPath + "\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
}

// Wraps body markup in an XHTML page whose head holds a title and a style. Neither may appear in
// the text read.
QByteArray xhtml(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
           "<title>Not read</title><style>p{}</style></head><body>" +
           body + "</body></html>";
}

// What poppler and pdftotext add around a page's text (line ends, form feeds, blanks) is
// theirs to choose; the page order and our separators are what is checked.
QString withoutLayout(QString text)
{
    // CR stays, because CR is the separator under test. For example, "Alpha \n\f\r\rBeta\n"
    // becomes "Alpha\r\rBeta".
    text.remove(u'\n');
    text.remove(u'\f');
    text.remove(u' ');
    return text;
}

// A book of pages with text in several scripts, blank pages first, in the middle and last.
QStringList bookPages()
{
    QStringList pages;
    for (int i = 0; i < 45; ++i) {
        // Of the 45 pages, indexes 0, 1, 20 and 44 are blank. The first page with text is
        // therefore page 3, as popplerReadsTheBookAsPdftotext checks.
        const bool blank = i < 2 || i == 20 || i == 44;
        pages.append(
            blank
                ? QString()
                : QStringLiteral("Page %1 of the book: déjà vu über Ελλάδα, line %2.").arg(i + 1).arg(i * 7));
    }
    return pages;
}

// Each page's text as pdftotext writes it, without the form feed that ends the page.
QStringList pdftotextPages(const QString &file)
{
    // The system pdftotext, writing UTF-8 to standard output ("-"), gives the reference text for
    // each page.
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    // On a failed or hung run the list is empty. The caller's size check against bookPages then
    // fails.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    // Every page ends with a form feed, so splitting gives one piece per page plus the piece after
    // the last one.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    pages.removeLast(); // what follows the last page's form feed
    return pages;
}

// Words of random letters, as many as make about `bytes`: text that packs no tighter than a
// real book's, so a package of it is as large as a real one.
QByteArray randomWords(qsizetype bytes, quint32 seed)
{
    // A fixed seed gives the same words on every run, so a failure can be repeated.
    QRandomGenerator random(seed);
    QByteArray words;
    words.reserve(bytes + 16);
    // The loop stops at the first word that reaches bytes, so the result may run up to 11 bytes
    // over. The reserve of 16 extra bytes covers that.
    while (words.size() < bytes) {
        // bounded(9) gives 0 to 8, so words are 2 to 10 letters long.
        const int length = 2 + int(random.bounded(9));
        for (int i = 0; i < length; ++i)
            words += char('a' + random.bounded(26));
        words += ' ';
    }
    return words;
}

// The words in paragraphs of about 80 bytes, each between open and close.
QByteArray paragraphs(const QByteArray &words, const QByteArray &open, const QByteArray &close)
{
    QByteArray xml;
    xml.reserve(words.size() * 2);
    // Each slice is 80 bytes, and the last may be shorter. A slice may end in the middle of a
    // word.
    for (qsizetype at = 0; at < words.size(); at += 80)
        xml += open + words.mid(at, 80) + close;
    return xml;
}

// Reads on a thread of its own and asks it to stop once the read has said how far it has come.
// The outcome, and how long the read went on after the stop.
struct StoppedRead
{
    DocumentText got;
    // Stays -1 unless the read's end is timed.
    qint64 msAfterStop = -1;
};
StoppedRead readAndStop(const QString &file, const ReadOptions &options)
{
    // The token the reader receives comes from this source. request_stop on it is the only way the
    // read is asked to stop.
    std::stop_source stop;
    ReadProgress progress;
    // std::launch::async forces a thread of its own. The lambda refers to stop and progress by
    // reference, and read.get() below waits for the thread before they go out of scope.
    std::future<DocumentText> read = std::async(
        std::launch::async, [&] { return readDocument(file, options, stop.get_token(), &progress); });
    // Spins until the reader reports one unit done, or until it has already finished. In the
    // second case the stop comes too late, and the caller sees the text instead of Cancelled.
    while (progress.done == 0 && read.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    }
    // The clock starts right after the stop request and runs until get() returns, so msAfterStop
    // is how long the read went on past the stop.
    stop.request_stop();
    QElapsedTimer clock;
    clock.start();
    StoppedRead result;
    result.got = read.get();
    result.msAfterStop = clock.elapsed();
    return result;
}

} // namespace

// m_dir is shared by every test in the class. A file such as book.pdf is made by the first test
// that needs it and reused after.
class TestDocumentReaders : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The settings folder is m_dir with a trailing slash. The xpdf tests show that temp.txt is
    // written there. The program folder is the empty "program" folder made in initTestCase, unless
    // a test points it elsewhere.
    ReadOptions options(PdfEngine engine = PdfEngine::Poppler) const
    {
        ReadOptions o;
        o.pdfEngine = engine;
        o.programFolder = m_dir.filePath(QStringLiteral("program"));
        o.settingsFolder = m_dir.path() + u'/';
        return o;
    }

private Q_SLOTS:
    // Makes the program folder once, before any test reads with options().
    void initTestCase() { QVERIFY(QDir().mkpath(path(QStringLiteral("program")))); }

    void textFileEncodings_data()
    {
        // languageId is the one input besides the bytes. The rows in a code page each give the id
        // their expected text needs.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("languageId");
        QTest::addColumn<QString>("expected");
        // A text file keeps its CR LF; only the PDF and editor paths change line ends.
        QTest::newRow("ASCII") << QByteArray("Plain text.\r\nLine two.") << 1033
                               << QStringLiteral("Plain text.\r\nLine two.");
        QTest::newRow("UTF-8 accents")
            << QByteArray("\xC3\xA7\x61\xC4\x9F") << 1033 << QStringLiteral("ça\u011F");
        // The byte order mark is read but does not appear in the text.
        QTest::newRow("UTF-8 with BOM")
            << QByteArray("\xEF\xBB\xBFHi \xE2\x82\xAC") << 1033 << QStringLiteral("Hi \u20AC");
        // The lengths are given because the UTF-16 bytes hold zero bytes.
        QTest::newRow("UTF-16 LE with BOM")
            << QByteArray("\xFF\xFEG\0r\0\xFC\0\xDF\0e\0", 12) << 1033 << QStringLiteral("Grüße");
        QTest::newRow("UTF-16 BE with BOM")
            << QByteArray("\xFE\xFF\0G\0r\0\xFC\0\xDF\0e", 12) << 1033 << QStringLiteral("Grüße");
        QTest::newRow("Western code page")
            << QByteArray("caf\xE9 cr\xE8me") << 1033 << QStringLiteral("café crème");
        QTest::newRow("Turkish code page") << QByteArray("\xFE"
                                                         "eker \xF0\xFD"
                                                         "da")
                                           << 1055 << QStringLiteral("şeker ğıda");
        QTest::newRow("Cyrillic code page")
            << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2") << 1049 << QStringLiteral("Привет");
        // An empty file is no error and gives empty text.
        QTest::newRow("empty") << QByteArray() << 1033 << QString();
    }
    void textFileEncodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, languageId);
        QFETCH(QString, expected);
        const QString file = path(QStringLiteral("encoded.txt"));
        // Every row writes the same file name, so each row overwrites the last.
        QVERIFY(writeBytes(file, bytes));
        ReadOptions o = options();
        o.languageId = languageId;
        const DocumentText got = readDocument(file, o);
        QCOMPARE(got.error, Error::None);
        QCOMPARE(got.text, expected);
    }

    // The extension decides the reader, whatever its case; Markdown and unknown
    // extensions are text.
    void extensionsChooseTheReader_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("REPORT.PDF") << "REPORT.PDF"
                                    << "Alpha";
        QTest::newRow("Mixed.Pdf") << "Mixed.Pdf"
                                   << "Alpha";
        QTest::newRow("X.DOCX") << "X.DOCX"
                                << "Word text";
        QTest::newRow("notes.md") << "notes.md"
                                  << "# Title\n\n*Markdown* stays as written.";
        QTest::newRow("no extension") << "README"
                                      << "# Title\n\n*Markdown* stays as written.";
        // The name holds quotes, "$()", backquotes, blanks and a newline before ".PDF". The PWNED
        // check at the end shows the "$()" in it was never run as a command.
        QTest::newRow("quotes, $(), blanks, newline") << "it's \"odd\" $(touch PWNED) `x`\nname .PDF"
                                                      << "Alpha";
    }
    void extensionsChooseTheReader()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString file = path(name);
        // The extension decides only what is written here. A PDF or a Word package gets its
        // format, and anything else gets the expected text as UTF-8.
        const QString ext = documentExtension(name);
        if (ext == u".pdf")
            QVERIFY(writePdf(file, {QStringLiteral("Alpha")}));
        else if (ext == u".docx")
            QVERIFY(writeZip(file, {{QStringLiteral("word/document.xml"),
                                     wordDocument("<w:p><w:r><w:t>Word text</w:t></w:r></w:p>")}}));
        else
            QVERIFY(writeBytes(file, expected.toUtf8()));
        // Every row is read with both engines. Non-PDF files must come out the same whichever
        // engine is chosen.
        for (PdfEngine engine : {PdfEngine::Poppler, PdfEngine::Xpdf}) {
            const DocumentText got = readDocument(file, options(engine));
            QCOMPARE(got.error, Error::None);
            // Layout is removed from both sides, and CR from the text read. This leaves page order
            // and words as the only things compared.
            QCOMPARE(withoutLayout(got.text).remove(u'\r'), withoutLayout(expected));
        }
        QVERIFY(!QFile::exists(path(QStringLiteral("PWNED"))));
    }

    // Poppler: two CR between pages, none before the first page with text, and a page
    // without text adds its own two.
    void popplerJoinsPages()
    {
        const QString file = path(QStringLiteral("pages.pdf"));
        // Pages blank, Alpha, Beta, blank, Gamma. The leading blank adds nothing, because no page
        // with text came before it. Beta gets two CR before it, the later blank page adds its own
        // two, and Gamma adds two more, which gives "Alpha\r\rBeta\r\r\r\rGamma".
        QVERIFY(writePdf(file, {QString(), QStringLiteral("Alpha"), QStringLiteral("Beta"), QString(),
                                QStringLiteral("Gamma")}));
        const DocumentText got = readDocument(file, options(PdfEngine::Poppler));
        QCOMPARE(got.error, Error::None);
        QCOMPARE(withoutLayout(got.text), QStringLiteral("Alpha\r\rBeta\r\r\r\rGamma"));
    }

    // Pages read on any number of threads come back as pdftotext reads them, in order: each
    // page's text with the form feed that ends it, blank pages too; progress counts them all.
    void popplerPagesAsPdftotext_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("three") << 3;
        // 64 threads for a 45-page book leaves some threads with no page, and the pages must still
        // come back whole and in order.
        QTest::newRow("more threads than pages") << 64;
    }
    void popplerPagesAsPdftotext()
    {
        QFETCH(int, threads);
        const QString file = path(QStringLiteral("book.pdf"));
        // The first row writes book.pdf; later rows and tests reuse it.
        QVERIFY(QFile::exists(file) || writePdf(file, bookPages()));
        const QStringList expected = pdftotextPages(file);
        // pdftotext must see every page of the book, blank ones too, or the comparison below would
        // be against the wrong pages.
        QCOMPARE(expected.size(), bookPages().size());
        ReadProgress progress;
        const PopplerPages::Pages got = PopplerPages::read(file, threads, {}, &progress);
        QCOMPARE(got.error, Error::None);
        QCOMPARE(qsizetype(got.texts.size()), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(got.texts[std::size_t(i)], expected[i] + u'\f');
        // total and done both reach the page count. Blank pages count as well, so progress ends at
        // its total.
        QCOMPARE(progress.total.load(), qint64(expected.size()));
        QCOMPARE(progress.done.load(), qint64(expected.size()));
    }

    // The whole book through the Poppler engine: pdftotext's pages, two CR between pages,
    // nothing before the first page with text.
    void popplerReadsTheBookAsPdftotext()
    {
        const QString file = path(QStringLiteral("book.pdf"));
        QVERIFY(QFile::exists(file) || writePdf(file, bookPages()));
        QString expected;
        bool started = false;
        // Builds the expected text as the engine should. Once a page with text has been seen,
        // every later page adds "\r\r" before it. A blank page adds only that, so blank page 45
        // leaves a trailing "\r\r", while blank pages 1 and 2 add nothing.
        for (const QString &page : pdftotextPages(file)) {
            if (started)
                expected += QStringLiteral("\r\r");
            if (!page.trimmed().isEmpty()) {
                expected += page + u'\f';
                started = true;
            }
        }
        QVERIFY(expected.startsWith(QStringLiteral("Page 3 of the book")));
        const DocumentText got = readDocument(file, options(PdfEngine::Poppler));
        QCOMPARE(got.error, Error::None);
        // The comparison is exact, with no layout removed. The Poppler engine's page text must
        // match pdftotext character for character.
        QCOMPARE(got.text, expected);
    }

    // pdftotext: every line of its output ends with CR LF; a "temp.txt" left from before
    // is never taken for new output, and none is left behind.
    void xpdfEndsEveryLineWithCrLf()
    {
        const QString file = path(QStringLiteral("lines.pdf"));
        QVERIFY(writePdf(file, {QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        const QString temp = path(QStringLiteral("temp.txt"));
        // A stale temp.txt sits where pdftotext writes its output. It must be replaced, not read.
        QVERIFY(writeBytes(temp, "STALE"));
        const DocumentText got = readDocument(file, options(PdfEngine::Xpdf));
        QCOMPARE(got.error, Error::None);
        QVERIFY(!got.text.contains(QStringLiteral("STALE")));
        QVERIFY(got.text.endsWith(QStringLiteral("\r\n")));
        // Every LF is part of a CR LF, and the next line shows every CR is too. So no line ends in
        // a bare CR or LF.
        QCOMPARE(got.text.count(u'\n'), got.text.count(QStringLiteral("\r\n")));
        QCOMPARE(got.text.count(u'\r'), got.text.count(QStringLiteral("\r\n")));
        QCOMPARE(withoutLayout(got.text).remove(u'\r'), QStringLiteral("AlphaBeta"));
        // The output file is removed after the read.
        QVERIFY(!QFile::exists(temp));
    }

    // A pdftotext beside the program is the one used, with the documented command line;
    // its lines may end in CR, LF or CR LF.
    void xpdfBesideTheProgramFirst()
    {
        QTemporaryDir program;
        QVERIFY(QDir().mkpath(program.filePath(QStringLiteral("xpdf"))));
        // The script writes each argument followed by "|" into an args file beside itself. It then
        // writes text with LF, CR and CR LF line ends to its fourth argument, the output path.
        QVERIFY(writeScript(
            program.filePath(QStringLiteral("xpdf/pdftotext")),
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > \"$(dirname \"$0\")/args\"\n"
            "printf 'eins\\nzwei\\rdrei\\r\\nvier' > \"$4\"\n"));
        // Quotes and "$()" in the PDF's name must reach pdftotext as one argument. The args file
        // would show it split or changed otherwise.
        const QString file = path(QStringLiteral("a \"b\" $(c).pdf"));
        QVERIFY(writePdf(file, {QStringLiteral("Alpha")}));
        ReadOptions o = options(PdfEngine::Xpdf);
        o.programFolder = program.path();
        const DocumentText got = readDocument(file, o);
        QCOMPARE(got.error, Error::None);
        // Each of LF, CR and CR LF becomes CR LF, and "vier", which had no line end, gets one.
        QCOMPARE(got.text, QStringLiteral("eins\r\nzwei\r\ndrei\r\nvier\r\n"));
        QFile args(program.filePath(QStringLiteral("xpdf/args")));
        QVERIFY(args.open(QIODevice::ReadOnly));
        // The command line is -enc UTF-8, the PDF, and temp.txt in the settings folder, in that
        // order.
        QCOMPARE(QString::fromUtf8(args.readAll()),
                 QStringLiteral("-enc|UTF-8|") + file + u'|' + path(QStringLiteral("temp.txt")) + u'|');
    }

    // pdftotext that writes nothing: poppler reads the file instead.
    void xpdfWithoutOutputFallsBackToPoppler()
    {
        QTemporaryDir program;
        QVERIFY(QDir().mkpath(program.filePath(QStringLiteral("xpdf"))));
        // This pdftotext fails at once and writes no output file.
        QVERIFY(writeScript(program.filePath(QStringLiteral("xpdf/pdftotext")), "#!/bin/sh\nexit 1\n"));
        const QString file = path(QStringLiteral("fallback.pdf"));
        QVERIFY(writePdf(file, {QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        ReadOptions o = options(PdfEngine::Xpdf);
        o.programFolder = program.path();
        const DocumentText got = readDocument(file, o);
        QCOMPARE(got.error, Error::None);
        // The two CR between pages are the Poppler engine's separator, which shows that Poppler
        // read the file after pdftotext failed.
        QCOMPARE(withoutLayout(got.text), QStringLiteral("Alpha\r\rBeta"));
    }

    void pdfWithoutPagesIsEmpty()
    {
        // The smallest PDF whose page tree is empty; poppler finds the objects without an xref.
        const QString file = path(QStringLiteral("nopages.pdf"));
        QVERIFY(writeBytes(file, "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                                 "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"
                                 "trailer\n<< /Root 1 0 R >>\n%%EOF\n"));
        const DocumentText got = readDocument(file, options(PdfEngine::Poppler));
        QCOMPARE(got.error, Error::None);
        // A PDF with no pages gives empty text and no error.
        QCOMPARE(got.text, QString());
    }

    void docxBody()
    {
        const QString file = path(QStringLiteral("body.docx"));
        // The expected text shows the rules. A tab gives \t and a break gives \n, and each
        // paragraph and table cell starts a line. Deleted text, field instructions and the
        // footnote reference give nothing. Of AlternateContent only the Choice is read. The last
        // paragraph has no line end after it.
        const QByteArray body =
            "<w:p><w:r><w:t>First</w:t></w:r><w:r><w:tab/><w:t xml:space=\"preserve\">tabbed </w:t></w:r>"
            "<w:r><w:br/><w:t>after break</w:t></w:r></w:p>"
            "<w:p><w:r><w:t>Kept</w:t></w:r><w:del><w:r><w:delText>deleted</w:delText></w:r></w:del>"
            "<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>PAGE</w:instrText></w:r>"
            "<w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>"
            "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>A1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>B1</w:t></w:r>"
            "</w:p></w:tc></w:tr><w:tr><w:tc><w:p><w:r><w:t>A2</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r>"
            "<w:t>B2</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
            "<w:p><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:r><w:t>Box</w:t></w:r></mc:Choice>"
            "<mc:Fallback><w:r><w:t>Box again</w:t></w:r></mc:Fallback></mc:AlternateContent></w:p>"
            "<w:p><w:r><w:t>Last</w:t></w:r></w:p>";
        // The header and footnotes parts hold HEADER and NOTE, which must not appear: only the
        // main document part is read.
        QVERIFY(writeZip(
            file, {{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                   {QStringLiteral("word/document.xml"), wordDocument(body)},
                   {QStringLiteral("word/header1.xml"), "<w:hdr " + wordNs +
                                                            "><w:p><w:r><w:t>HEADER"
                                                            "</w:t></w:r></w:p></w:hdr>"},
                   {QStringLiteral("word/footnotes.xml"), "<w:footnotes " + wordNs +
                                                              "><w:footnote><w:p><w:r><w:t>NOTE</w:t>"
                                                              "</w:r></w:p></w:footnote></w:footnotes>"}}));
        const DocumentText got = readDocument(file, options());
        QCOMPARE(got.error, Error::None);
        QCOMPARE(got.text, QStringLiteral("First\ttabbed \nafter break\nKept\nA1\nB1\nA2\nB2\nBox\nLast"));
    }

    void odtBody()
    {
        const QString file = path(QStringLiteral("body.odt"));
        // In the expected text, text:s with c="3" gives three spaces, text:tab gives \t and
        // text:line-break gives \n. The heading reads as a paragraph. The note body and the
        // annotation give nothing, while the span inside the list item stays in line.
        const QByteArray content =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + odfNs +
            "><office:body><office:text><text:h text:outline-level=\"1\">Heading</text:h>"
            "<text:p>One<text:s text:c=\"3\"/>two<text:tab/>three<text:line-break/>four</text:p>"
            "<text:p>Note<text:note><text:note-body><text:p>FOOTNOTE</text:p></text:note-body></text:note> "
            "here<office:annotation><text:p>COMMENT</text:p></office:annotation></text:p>"
            "<text:list><text:list-item><text:p>Item <text:span>span</text:span></text:p></text:list-item>"
            "</text:list></office:text></office:body></office:document-content>";
        // FOOTER in styles.xml must not appear: only content.xml is read.
        QVERIFY(writeZip(file, {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                                {QStringLiteral("content.xml"), content},
                                {QStringLiteral("styles.xml"), "<x>FOOTER</x>"}}));
        const DocumentText got = readDocument(file, options());
        QCOMPARE(got.error, Error::None);
        QCOMPARE(got.text, QStringLiteral("Heading\nOne   two\tthree\nfour\nNote here\nItem span"));
    }

    // Runs of spaces are the file's word: forty thousand runs of a thousand in a few kilobytes of
    // package do not make forty million blanks. The text stays within the size of its XML.
    void odtSpaceRunsStayWithinTheFile()
    {
        const QString file = path(QStringLiteral("spaces.odt"));
        // Each space element is 23 bytes, so the content is about 920 KB. Taken at its word it
        // would give 40 million blanks, but the text must stay within the XML's own size.
        const QByteArray content = "<office:document-content " + odfNs +
                                   "><office:body><office:text><text:p>Start" +
                                   QByteArray("<text:s text:c=\"1000\"/>").repeated(40000) +
                                   "</text:p></office:text></office:body></office:document-content>";
        QVERIFY(writeZip(file, {{QStringLiteral("content.xml"), content}}));
        const DocumentText got = readDocument(file, options());
        QCOMPARE(got.error, Error::None);
        // The first run still gives at least its first spaces, so the runs are shortened and not
        // dropped.
        QVERIFY(got.text.startsWith(QStringLiteral("Start   ")));
        QVERIFY2(got.text.size() <= content.size(), qPrintable(QString::number(got.text.size())));
    }

    // The spine's order, not the manifest's; a page with an HTML entity XML does not know
    // is still read.
    void epubInSpineOrder()
    {
        const QString file = path(QStringLiteral("book.epub"));
        // The manifest lists chapter 2 first, while the spine puts c1 first. The href's "%20" must
        // match the entry "ch 2.xhtml" with a space.
        const QByteArray opf =
            "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" "
            "version=\"3.0\"><manifest>"
            "<item id=\"c2\" href=\"text/ch%202.xhtml\" media-type=\"application/xhtml+xml\"/>"
            "<item id=\"c1\" href=\"text/ch1.xhtml\" media-type=\"application/xhtml+xml\"/>"
            "<item id=\"css\" href=\"style.css\" media-type=\"text/css\"/></manifest>"
            "<spine><itemref idref=\"c1\"/><itemref idref=\"c2\"/></spine></package>";
        QVERIFY(writeZip(
            file, {{QStringLiteral("mimetype"), "application/epub+zip"},
                   {QStringLiteral("META-INF/container.xml"), epubContainer("OEBPS/content.opf")},
                   {QStringLiteral("OEBPS/content.opf"), opf},
                   {QStringLiteral("OEBPS/style.css"), "p { }"},
                   {QStringLiteral("OEBPS/text/ch 2.xhtml"), xhtml("<p>Second&nbsp;chapter &amp; end.</p>")},
                   {QStringLiteral("OEBPS/text/ch1.xhtml"),
                    xhtml("<h1>Chapter  One</h1><p>First   paragraph,\nwrapped.</p><div><p>Inner</p>"
                          "line<br/>broken</div><script>no()</script>")}}));
        const DocumentText got = readDocument(file, options());
        QCOMPARE(got.error, Error::None);
        // Blanks and the line end inside a paragraph collapse to single spaces, and &nbsp; becomes
        // a space. The loose "line" in the div gets a line of its own. The script, title and style
        // give nothing. Chapters are joined by an empty line.
        QCOMPARE(got.text,
                 QStringLiteral(
                     "Chapter One\nFirst paragraph, wrapped.\nInner\nline\nbroken\n\nSecond chapter & end."));
    }

    void htmlPage()
    {
        const QString file = path(QStringLiteral("page.HTML"));
        // The page declares its charset in a meta tag, and the expected "Café" shows the byte
        // after "Caf" is read through that charset. The upper-case ".HTML" still picks the HTML
        // reader.
        QVERIFY(writeBytes(file,
                           "<html><head><meta charset=\"windows-1252\"><title>T</title></head><body>"
                           "<h1>Caf\xE9</h1><p>One &amp; two<br>three</p><img src=\"x.png\"></body></html>"));
        const DocumentText got = readDocument(file, options());
        QCOMPARE(got.error, Error::None);
        // Only the ends are trimmed; the line breaks between heading, paragraph and break are
        // compared as they are.
        QCOMPARE(got.text.trimmed(), QStringLiteral("Café\nOne & two\nthree"));
    }

    // Pictures give no text, whatever their attributes hold; the words around them stay.
    void htmlPageOfPictures()
    {
        QByteArray html = "<p>Gallery:";
        for (int picture = 0; picture < 5000; ++picture)
            html += "<img src=\"p" + QByteArray::number(picture) + ".png\" alt='a > b' title=\"T\">";
        // An unquoted src and an upper-case, self-closed IMG give nothing either. "one" and "two"
        // join as "onetwo", since a picture puts nothing between them.
        html += " one<img src=x.png>two <IMG SRC=y.png /> three</p>";
        const QString file = path(QStringLiteral("pictures.html"));
        QVERIFY(writeBytes(file, html));
        const DocumentText got = readDocument(file, options());
        QCOMPARE(got.error, Error::None);
        QCOMPARE(got.text.trimmed(), QStringLiteral("Gallery: onetwo three"));
    }

    // Style sheets only change how a page looks: the text is the one Qt gives for the page as
    // it stands, however the sheets are written.
    void htmlPageWithStyleSheets_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("in the head") << QByteArray("<html><head><style type=\"text/css\">p { color: red }"
                                                   "</style></head><body><p>One</p><p>two</p></body></html>");
        QTest::newRow("in the body, upper case")
            << QByteArray("<p>One</p><STYLE>p{margin:0}</STYLE ><p>two</p>");
        QTest::newRow("in a comment") << QByteArray("<style><!-- p{} --></style><p>One two</p>");
        QTest::newRow("closed at once") << QByteArray("<p>One<style/> two</p>");
        QTest::newRow("a stray end") << QByteArray("<p>One</style> two</p>");
        QTest::newRow("never ended") << QByteArray("<p>One two</p><style>p{}");
        QTest::newRow("many") << QByteArray("<style>b{}</style><p>One</p>").repeated(300);
    }

    void htmlPageWithStyleSheets()
    {
        QFETCH(QByteArray, page);
        const QString file = path(QStringLiteral("styled.html"));
        QVERIFY(writeBytes(file, page));
        const DocumentText got = readDocument(file, options());
        QCOMPARE(got.error, Error::None);
        // The reference is Qt's own conversion of the same page. Whatever the style element's
        // form, including unclosed or stray, the text must agree with it.
        QCOMPARE(got.text, QTextDocumentFragment::fromHtml(QString::fromUtf8(page)).toPlainText());
    }

    // A page nested far deeper than any made to be read: every word is there, the ones past the
    // cap run together (their blocks are gone) but keep their order.
    void htmlPageNestedTenThousandDeep()
    {
        QByteArray html;
        for (int level = 0; level < 10000; ++level)
            html += "<div>w" + QByteArray::number(level) + ' ';
        const QString file = path(QStringLiteral("deep.html"));
        QVERIFY(writeBytes(file, html));
        const DocumentText got = readDocument(file, options());
        QCOMPARE(got.error, Error::None);
        // simplified folds every run of blanks and line ends to one space. The split then gives
        // exactly one item per word, whether blocks survived or not.
        const QStringList words = got.text.simplified().split(u' ');
        QCOMPARE(words.size(), 10000);
        for (int level = 0; level < 10000; ++level)
            QCOMPARE(words[level], QStringLiteral("w%1").arg(level));
    }

    // A page read in pieces of a few elements (as a large one is, to bound the memory Qt's reader
    // takes) gives the text Qt gives for the page as a whole. (Qt lays a table out with blank
    // lines that depend on what follows it: there a piece may differ in its empty lines only.)
    void htmlInPiecesReadsAsAWhole_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("blankLinesMayDiffer");
        QTest::newRow("paragraphs")
            << QByteArray("<html><head><title>T</title></head><body><h1>Title</h1>"
                          "<p>One <b>bold</b> and <i>it</i>alic</p><p>Two<br>lines</p>"
                          "<div><p>In a div</p><p>and more</p></div>text after</body></html>")
            << false;
        QTest::newRow("lists") << QByteArray(
                                      "<ul><li>a</li><li>b <b>c</b></li><li>d</li></ul><ol><li>e<li>f</ol>"
                                      "<dl><dt>g<dd>h<dt>i<dd>j</dl>")
                               << false;
        QTest::newRow("preformatted") << QByteArray("<p>x</p><pre>  a\n   <b>b</b>  \n\n c</pre><p>y  z</p>"
                                                    "<pre>one<p>two</p>  three</pre>")
                                      << false;
        QTest::newRow("table") << QByteArray(
                                      "<p>before</p><table><tr><td>a</td><td>b</td></tr><tr><td>c<p>d</p>"
                                      "</td></tr></table><p>after</p>")
                               << true;
        QTest::newRow("hidden parts")
            << QByteArray("<head><title>t<p>x</title><script>var a = '<p>';</script>"
                          "</head><p>shown</p><div>more</div>")
            << false;
        QTest::newRow("unclosed") << QByteArray("<div><p>a<div><p>b<h2>c<p>d") << false;
    }
    void htmlInPiecesReadsAsAWhole()
    {
        QFETCH(QByteArray, page);
        QFETCH(bool, blankLinesMayDiffer);
        // Qt's whole-page text may hold no-break spaces, while the reader in pieces must give the
        // same text with plain spaces, so these are made alike first.
        QString whole = QTextDocumentFragment::fromHtml(QString::fromUtf8(page)).toPlainText();
        whole.replace(QChar::Nbsp, u' ');
        // Where blank lines may differ, only the non-empty lines are compared. Otherwise the whole
        // text is compared as one string.
        const auto lines = [&](const QString &text) {
            return blankLinesMayDiffer ? text.split(u'\n', Qt::SkipEmptyParts) : QStringList{text};
        };
        // Pieces of 3, 5 and 8 elements cut each page in different places, so no single cut point
        // decides the result.
        for (int pieceElements : {3, 5, 8}) {
            const std::optional<QString> got = HtmlText::fromHtmlBytes(page, {}, pieceElements);
            // An empty optional means the page could not be read at all.
            QVERIFY(got);
            QCOMPARE(lines(*got), lines(whole));
        }
    }

    // A UTF-32 code point in the surrogate range is no character: it reads as U+FFFD, as Python's
    // "replace" decodes it.
    void htmlPageInUtf32NamingASurrogate()
    {
        const QString file = path(QStringLiteral("utf32.html"));
        // The length is given because the bytes hold zero bytes: a byte order mark and three
        // UTF-32 code points.
        QVERIFY(writeBytes(file, QByteArray("\xFF\xFE\0\0A\0\0\0\0\xDC\0\0B\0\0\0", 16)));
        const DocumentText got = readDocument(file, options());
        QCOMPARE(got.error, Error::None);
        QCOMPARE(got.text, QStringLiteral("A\uFFFDB"));
    }

    void badFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Error>("expected");
        // The length is given because the bytes hold zero bytes.
        QTest::newRow("binary as text") << "image.txt"
                                        << QByteArray("\x7F"
                                                      "ELF\x02\x01\x01\0\0\0\0",
                                                      11)
                                        << Error::Binary;
        QTest::newRow("damaged PDF") << "broken.pdf" << QByteArray("%PDF-1.4\nthis is no PDF at all")
                                     << Error::Damaged;
        // The text bytes are never shown for a file named .pdf: the extension sends it to the PDF
        // reader, which reports it Damaged.
        QTest::newRow("text named .pdf") << "text.pdf" << QByteArray("hello") << Error::Damaged;
        QTest::newRow("text named .docx") << "text.docx" << QByteArray("hello") << Error::Damaged;
        QTest::newRow("truncated zip .epub")
            << "cut.epub" << QByteArray("PK\x03\x04\x14\0\0\0", 8) << Error::Damaged;
        QTest::newRow("text named .odt") << "text.odt" << QByteArray("hello") << Error::Damaged;
    }
    void badFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(Error, expected);
        const QString file = path(name);
        QVERIFY(writeBytes(file, bytes));
        // Both engines must give the same error for every bad file.
        for (PdfEngine engine : {PdfEngine::Poppler, PdfEngine::Xpdf})
            QCOMPARE(readDocument(file, options(engine)).error, expected);
    }

    void packagesMissingTheirParts()
    {
        const QString docx = path(QStringLiteral("empty.docx"));
        // The package has no word/document.xml, and the next one has that part with XML that never
        // ends. Both are Damaged.
        QVERIFY(writeZip(docx, {{QStringLiteral("word/other.xml"), "<x/>"}}));
        QCOMPARE(readDocument(docx, options()).error, Error::Damaged);
        const QString brokenXml = path(QStringLiteral("brokenxml.docx"));
        QVERIFY(writeZip(brokenXml, {{QStringLiteral("word/document.xml"), "<w:document><w:body>"}}));
        QCOMPARE(readDocument(brokenXml, options()).error, Error::Damaged);
        const QString epub = path(QStringLiteral("nospine.epub"));
        // The container points at a package file that is not in the zip, so no spine can be read.
        QVERIFY(writeZip(epub, {{QStringLiteral("META-INF/container.xml"), epubContainer("missing.opf")}}));
        QCOMPARE(readDocument(epub, options()).error, Error::Damaged);
    }

    void missingAndUnreadable()
    {
        QCOMPARE(readDocument(path(QStringLiteral("nowhere.txt")), options()).error, Error::Missing);
        QCOMPARE(readDocument(path(QStringLiteral("nowhere.pdf")), options()).error, Error::Missing);
        // A folder named like a text file exists but cannot be read as a file, so it gives
        // Unreadable rather than Missing.
        QVERIFY(QDir().mkpath(path(QStringLiteral("folder.txt"))));
        QCOMPARE(readDocument(path(QStringLiteral("folder.txt")), options()).error, Error::Unreadable);
    }

    // A file far past the limit is refused before it is read; the real limit holds a
    // 1 GB file off (a sparse file: it takes no disk).
    void tooLargeTextFile()
    {
        const QString file = path(QStringLiteral("huge.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // resize to 1 << 30 bytes makes a file of 1 GiB without writing any data. The default
        // options' limit must refuse it by its size alone.
        QVERIFY(f.resize(qint64(1) << 30));
        f.close();
        QCOMPARE(readDocument(file, options()).error, Error::TooLarge);
    }

    // A package whose part unpacks past the limit stops there: counted as it unpacks,
    // whatever the archive claims.
    void zipBombStops_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("part");
        QTest::newRow("docx") << "bomb.docx"
                              << "word/document.xml";
        QTest::newRow("odt") << "bomb.odt"
                             << "content.xml";
    }
    void zipBombStops()
    {
        QFETCH(QString, name);
        QFETCH(QString, part);
        const QString file = path(name);
        // 48 MiB of spaces packs to under 200 KB, far less than any real package of text. With a 2
        // MiB limit the unpacked size gives TooLarge. Under the default limit the same file is
        // refused as Inflated, because it unpacks to far more than its packed size allows.
        QVERIFY(writeZip(file, {{part, QByteArray(48 * 1024 * 1024, ' ')}}));
        QVERIFY(QFileInfo(file).size() < 200 * 1024);
        ReadOptions o = options();
        o.sizeLimit = 2 * 1024 * 1024;
        QCOMPARE(readDocument(file, o).error, Error::TooLarge);
        // Within the size limit, but far more than a package of its size holds.
        QCOMPARE(readDocument(file, options()).error, Error::Inflated);
    }

    void epubBombStops()
    {
        const QString file = path(QStringLiteral("bomb.epub"));
        // The spine names one 1 MiB page fifty times. Each read is within the limit, but together
        // they make about 50 MiB, so the count must run across pages.
        QByteArray opf = "<package><manifest><item id=\"c\" href=\"c.xhtml\"/></manifest><spine>";
        for (int i = 0; i < 50; ++i)
            opf += "<itemref idref=\"c\"/>"; // the same big page again and again
        opf += "</spine></package>";
        QVERIFY(writeZip(
            file, {{QStringLiteral("META-INF/container.xml"), epubContainer("content.opf")},
                   {QStringLiteral("content.opf"), opf},
                   {QStringLiteral("c.xhtml"), xhtml("<p>" + QByteArray(1024 * 1024, 'a') + "</p>")}}));
        ReadOptions o = options();
        o.sizeLimit = 2 * 1024 * 1024;
        QCOMPARE(readDocument(file, o).error, Error::TooLarge);
        QCOMPARE(readDocument(file, options()).error, Error::Inflated);
    }

    // A package of text that packs like a real book's unpacks to many times its size and is
    // read whole.
    void packageOfRealSizeIsRead()
    {
        const QString file = path(QStringLiteral("long.docx"));
        // 12 MiB of random words packs only a few times tighter, as real text does. It must pass
        // both the size limit and the Inflated check and come back whole.
        const QByteArray words = randomWords(12 * 1024 * 1024, 7);
        QVERIFY(writeZip(file, {{QStringLiteral("word/document.xml"),
                                 wordDocument("<w:p><w:r><w:t>" + words + "</w:t></w:r></w:p>")}}));
        const DocumentText got = readDocument(file, options());
        QCOMPARE(got.error, Error::None);
        // A single run gives the words exactly, with nothing added before or after.
        QCOMPARE(got.text, QString::fromLatin1(words));
    }

    // The spine may list a cover picture or other media: only pages are read.
    void epubSpineReadsPagesOnly()
    {
        const QString file = path(QStringLiteral("covered.epub"));
        const QByteArray opf = "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\"><manifest>"
                               "<item id=\"cover\" href=\"cover.jpg\" media-type=\"image/jpeg\"/>"
                               "<item id=\"svg\" href=\"map.svg\" media-type=\"image/svg+xml\"/>"
                               "<item id=\"old\" href=\"old.htm\" media-type=\"text/html\"/>"
                               "<item id=\"c1\" href=\"c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
                               "</manifest><spine><itemref idref=\"cover\"/><itemref idref=\"svg\"/>"
                               "<itemref idref=\"c1\"/><itemref idref=\"old\"/></spine></package>";
        // The JPEG and SVG in the spine give nothing, although the SVG holds text. The old.htm
        // page, of type text/html, is read as a page after c1 and joined by an empty line.
        QVERIFY(writeZip(file,
                         {{QStringLiteral("META-INF/container.xml"), epubContainer("content.opf")},
                          {QStringLiteral("content.opf"), opf},
                          {QStringLiteral("cover.jpg"), QByteArray("\xFF\xD8\xFF\xE0\x01\x02JFIF text?", 17)},
                          {QStringLiteral("map.svg"), "<svg><text>Map label</text></svg>"},
                          {QStringLiteral("c1.xhtml"), xhtml("<p>Chapter one.</p>")},
                          {QStringLiteral("old.htm"), "<p>Old page<br>two"}}));
        const DocumentText got = readDocument(file, options());
        QCOMPARE(got.error, Error::None);
        QCOMPARE(got.text, QStringLiteral("Chapter one.\n\nOld page\ntwo"));
    }

    // Each reader stops soon after it is asked to while it is under way: the read ends as
    // Cancelled (not with the text), within seconds on documents that take longer to read.
    void readersStopWhenAsked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("docx") << "long.docx";
        QTest::newRow("odt") << "long.odt";
        QTest::newRow("epub") << "long.epub";
        QTest::newRow("html") << "long.html";
        QTest::newRow("pdf") << "long.pdf";
    }
    void readersStopWhenAsked()
    {
        QFETCH(QString, name);
        const QString file = path(name);
        // 24 MiB of words, seeded so every row gets the same text.
        const QByteArray words = randomWords(24 * 1024 * 1024, 11);
        if (name.endsWith(u".docx")) {
            QVERIFY(
                writeZip(file, {{QStringLiteral("word/document.xml"),
                                 wordDocument(paragraphs(words, "<w:p><w:r><w:t>", "</w:t></w:r></w:p>"))}}));
        } else if (name.endsWith(u".odt")) {
            QVERIFY(writeZip(file, {{QStringLiteral("content.xml"),
                                     "<office:document-content " + odfNs + "><office:body><office:text>" +
                                         paragraphs(words, "<text:p>", "</text:p>") +
                                         "</office:text></office:body></office:document-content>"}}));
        } else if (name.endsWith(u".epub")) {
            QByteArray manifest, spine;
            QList<QPair<QString, QByteArray>> entries;
            // 400 pages of 60,000 bytes each take 24,000,000 bytes of the words, so each page is a
            // separate part the reader goes through in turn.
            for (int i = 0; i < 400; ++i) {
                const QByteArray id = "c" + QByteArray::number(i);
                manifest += "<item id=\"" + id + "\" href=\"" + id +
                            ".xhtml\" media-type=\"application/xhtml+xml\"/>";
                spine += "<itemref idref=\"" + id + "\"/>";
                entries.append({QString::fromLatin1(id + ".xhtml"),
                                xhtml("<p>" + words.mid(i * 60000, 60000) + "</p>")});
            }
            entries.append({QStringLiteral("META-INF/container.xml"), epubContainer("content.opf")});
            entries.append(
                {QStringLiteral("content.opf"),
                 "<package><manifest>" + manifest + "</manifest><spine>" + spine + "</spine></package>"});
            QVERIFY(writeZip(file, entries));
        } else if (name.endsWith(u".html")) {
            // The first 2 MiB with every space replaced by "<p>", so each word is a paragraph of
            // its own and the page holds many elements.
            QVERIFY(writeBytes(file, QByteArray("<p>" + words.left(2 * 1024 * 1024)).replace(" ", "<p>")));
        } else {
            QStringList pages;
            // 1500 pages of 60 bytes each, taken from the first 90,000 bytes of the words.
            for (int i = 0; i < 1500; ++i)
                pages.append(QString::fromLatin1(words.mid(i * 60, 60)));
            QVERIFY(writePdf(file, pages));
        }
        const StoppedRead read = readAndStop(file, options());
        // Cancelled with empty text: a stopped read gives none of what it had read so far.
        QCOMPARE(read.got.error, Error::Cancelled);
        QVERIFY(read.got.text.isEmpty());
        // The read must end within 5 s of the stop request.
        QVERIFY2(read.msAfterStop < 5000, qPrintable(QString::number(read.msAfterStop)));
    }

    void passwordProtectedPdf()
    {
        const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
        if (qpdf.isEmpty())
            QSKIP("qpdf is not installed: no protected PDF can be made");
        const QString plain = path(QStringLiteral("open.pdf"));
        const QString locked = path(QStringLiteral("locked.pdf"));
        QVERIFY(writePdf(plain, {QStringLiteral("Secret")}));
        // qpdf encrypts the plain PDF with user password "user", owner password "owner" and a
        // 256-bit key, and writes the result to locked.
        QCOMPARE(QProcess::execute(qpdf, {QStringLiteral("--encrypt"), QStringLiteral("user"),
                                          QStringLiteral("owner"), QStringLiteral("256"),
                                          QStringLiteral("--"), plain, locked}),
                 0);
        // Both engines must report Password rather than Damaged or empty text.
        for (PdfEngine engine : {PdfEngine::Poppler, PdfEngine::Xpdf})
            QCOMPARE(readDocument(locked, options(engine)).error, Error::Password);
        // The Xpdf attempt leaves no temp.txt behind, even though it failed.
        QVERIFY(!QFile::exists(path(QStringLiteral("temp.txt"))));
    }

    // Without LibreOffice a .doc or .rtf is never shown as bytes: the reason names what
    // is missing.
    void wordAndRtfWithoutLibreOffice()
    {
        // An empty officeProgram means no LibreOffice was found. The test runs only then, so its
        // expected NeedsOfficeSuite holds.
        if (!OfficeConversion::officeProgram().isEmpty())
            QSKIP("LibreOffice is installed here: the conversion test covers it");
        for (const char *name : {"old.doc", "OLD.RTF"}) {
            const QString file = path(QString::fromLatin1(name));
            // Both names get the same RTF bytes: neither the .doc nor the upper-case .RTF is read
            // as text.
            QVERIFY(writeBytes(file, "{\\rtf1\\ansi Hello}"));
            const DocumentText got = readDocument(file, options());
            QCOMPARE(got.error, Error::NeedsOfficeSuite);
            QVERIFY(got.text.isEmpty());
        }
    }

    void rtfThroughLibreOffice()
    {
        if (OfficeConversion::officeProgram().isEmpty())
            QSKIP("LibreOffice (soffice) is not installed: the message path is tested instead");
        // The name holds "$()" and quotes, which must reach the conversion unchanged.
        const QString file = path(QStringLiteral("letter $(x) \"q\".rtf"));
        QVERIFY(writeBytes(
            file, "{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Times;}}\\f0 Hello \\'e9t\\'e9\\par World}"));
        const DocumentText got = readDocument(file, options());
        QCOMPARE(got.error, Error::None);
        // Only the ends are trimmed; the RTF's \par must come out as the line break between the
        // two lines.
        QCOMPARE(got.text.trimmed(), QStringLiteral("Hello été\nWorld"));
    }
};

QTEST_MAIN(TestDocumentReaders)
#include "tst_documentreaders.moc"
