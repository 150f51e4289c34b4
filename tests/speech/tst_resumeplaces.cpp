// A document opened from a file remembers where speaking stopped in it, and offers that place
// when it is opened again; texts typed or changed are not tracked. Real speech, real files.
#include "core/ListeningPlaces.h"
#include "platform/speech/SpVoice.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicSpeech.h"
#include "speech/ResumePlaces.h"
#include "support/FileBytes.h"
#include "support/speech/ClassicHost.h"
#include "support/speech/WordLog.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

namespace {

constexpr int Long = 20000;

const QString Book = QStringLiteral("Chapter one begins. The sun rose slowly.\n"
                                    "Birds sang in green trees. A door opened.\n"
                                    "Nobody came out. The end.");
const QString Offer =
    QStringLiteral("Speaking stopped here last time; Speak from the Cursor goes on from here.");

} // namespace

class ResumePlacesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void stoppedPlaceIsOfferedWhenOpenedAgain();
    void changedFileIsNotOffered();
    void readToTheEndIsForgotten();
    void typedOrEditedTextIsNotTracked();

private:
    ClassicFrame *frame() const { return qobject_cast<ClassicFrame *>(m_host->currentFrame()); }
    MemoEditor *memo() const { return frame()->memo(); }
    // As File > Open does: the file's text into the current tab, then the places told.
    void open(const QString &text);
    // Speaks from `from` and presses Stop when `stopAt` is heard (never, when empty).
    void listen(const QString &from, const QString &stopAt);
    // The stored place of the file with this text; -1 for none.
    int storedPlace(const QString &text) const;

    std::unique_ptr<ClassicHost> m_host;
    std::unique_ptr<ResumePlaces> m_places;
    QString m_file;
};

void ResumePlacesTest::init()
{
    m_host = std::make_unique<ClassicHost>();
    m_places = std::make_unique<ResumePlaces>(*m_host, m_host->speech(), m_host->folder());
    m_file = m_host->folder() + QStringLiteral("book.txt");
    QVERIFY(writeBytes(m_file, Book.toUtf8()));
    m_host->newTab();
    QVERIFY(QTest::qWaitFor([this] { return frame()->voiceList()->count() > 0; }, Long));
    frame()->speedBar()->setValue(10);
}

void ResumePlacesTest::cleanup()
{
    m_places.reset();
    m_host.reset();
}

void ResumePlacesTest::open(const QString &text)
{
    QSignalSpy tracked(m_places.get(), &ResumePlaces::documentTracked);
    memo()->setPlainText(text);
    memo()->moveCursor(QTextCursor::Start);
    m_places->documentOpened(memo(), m_file, text);
    QVERIFY(tracked.wait(Long));
}

void ResumePlacesTest::listen(const QString &from, const QString &stopAt)
{
    QTextCursor caret = memo()->textCursor();
    caret.setPosition(int(memo()->toPlainText().indexOf(from)));
    memo()->setTextCursor(caret);
    WordLog log(*m_host);
    QObject context;
    connect(&m_host->sharedVoice(), &SpVoice::Word, &context, [&, this] {
        if (!stopAt.isEmpty() && log.words.constLast() == stopAt)
            frame()->stopButton()->click();
    });
    m_host->speech().speakFromCursor();
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
}

int ResumePlacesTest::storedPlace(const QString &text) const
{
    return ListeningPlaces(m_host->folder() + QStringLiteral("places.json"))
        .place(QFileInfo(m_file).canonicalFilePath(), ListeningPlaces::textHash(text))
        .value_or(-1);
}

void ResumePlacesTest::stoppedPlaceIsOfferedWhenOpenedAgain()
{
    open(Book);
    listen(QStringLiteral("sun"), QStringLiteral("trees"));
    // Stopped in "Birds sang in green trees.": that sentence is where listening goes on.
    const int birds = int(Book.indexOf(QStringLiteral("Birds")));
    QCOMPARE(storedPlace(Book), birds);
    QVERIFY(m_host->status.isEmpty());

    // Opened again in a new tab of the next run: the caret waits there and the status line says so.
    m_places = std::make_unique<ResumePlaces>(*m_host, m_host->speech(), m_host->folder());
    m_host->newTab();
    QVERIFY(QTest::qWaitFor([this] { return frame()->voiceList()->count() > 0; }, Long));
    frame()->speedBar()->setValue(10);
    open(Book);
    QCOMPARE(memo()->textCursor().position(), birds);
    QCOMPARE(m_host->status, Offer);
    WordLog log(*m_host);
    m_host->speech().speakFromCursor();
    QVERIFY(m_host->status.isEmpty()); // speaking takes the offer away
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    QCOMPARE(log.words, wordsOf(Book.mid(birds)));
}

void ResumePlacesTest::changedFileIsNotOffered()
{
    open(Book);
    listen(QStringLiteral("Birds"), QStringLiteral("opened"));
    QVERIFY(storedPlace(Book) >= 0);
    const QString edited = QStringLiteral("Preface. ") + Book;
    open(edited);
    QCOMPARE(memo()->textCursor().position(), 0);
    QVERIFY(m_host->status.isEmpty());
}

void ResumePlacesTest::readToTheEndIsForgotten()
{
    open(Book);
    listen(QStringLiteral("Birds"), QStringLiteral("door"));
    QVERIFY(storedPlace(Book) >= 0);
    listen(QStringLiteral("Nobody"), QString());
    QCOMPARE(storedPlace(Book), -1);
}

void ResumePlacesTest::typedOrEditedTextIsNotTracked()
{
    // Typed into the tab: no file, nothing kept.
    memo()->setPlainText(Book);
    listen(QStringLiteral("Birds"), QStringLiteral("door"));
    QVERIFY(!QFile::exists(m_host->folder() + QStringLiteral("places.json")));
    // Opened, then changed before speaking: the place would not fit the file.
    open(Book);
    memo()->moveCursor(QTextCursor::End);
    memo()->insertPlainText(QStringLiteral(" More."));
    listen(QStringLiteral("Birds"), QStringLiteral("door"));
    QCOMPARE(storedPlace(Book), -1);
    // Undone back to the file's text, it is tracked again.
    memo()->undo();
    listen(QStringLiteral("Birds"), QStringLiteral("door"));
    QCOMPARE(storedPlace(Book), int(Book.indexOf(QStringLiteral("A door"))));
}

QTEST_MAIN(ResumePlacesTest)
#include "tst_resumeplaces.moc"
