// The pronunciation dictionaries in the window: each document opened from a file is read with
// its own dictionary and the global one, a tab without a document with the global one alone,
// and Settings > "Pronunciation Dictionary..." opens their window on the current tab's.
#include "opener/DocumentOpener.h"
#include "platform/speech/PronunciationMatcher.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicSpeech.h"
#include "speech/DictionaryWindow.h"
#include "speech/PronunciationDictionaries.h"
#include "support/FileBytes.h"
#include "support/ui/WindowFixture.h"
#include "ui/PronunciationCommands.h"
#include "ui/Workspace.h"

#include <QAction>
#include <QComboBox>
#include <QTest>

namespace {

PronunciationEntry entry(const QString &find, const QString &say)
{
    return PronunciationEntry{
        find, say, PronunciationEntry::Match::Word, false, PronunciationEntry::Kind::Text, {}};
}

// What the matcher says for a text that is one whole match; empty when it finds nothing.
QString saidFor(const std::shared_ptr<const PronunciationMatcher> &m, const QString &text)
{
    if (!m)
        return {};
    const MatchableText prepared = m->prepare(text);
    const auto match = m->next(prepared, 0);
    return match ? m->say(prepared, *match) : QString();
}

} // namespace

class TestPronunciationCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void documentsAreReadWithTheirOwnDictionary()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        PronunciationDictionaries &dictionaries = w.pronunciation().dictionaries();
        const QString book = m_dir.filePath(QStringLiteral("book.txt"));
        const QString letter = m_dir.filePath(QStringLiteral("letter.txt"));
        QVERIFY(writeBytes(book, "Nguyen came by.") && writeBytes(letter, "Nguyen wrote."));
        dictionaries.setEntries({}, {entry("Nguyen", "global"), entry("came", "kame")});
        dictionaries.setEntries(book, {entry("Nguyen", "win")});

        MemoEditor *first = w.workspace().currentFrame()->memo();
        QVERIFY(w.documentOpener().DosyaAc(book, first));
        QCOMPARE(w.documentOpener().documentFile(first), book);
        QCOMPARE(saidFor(w.classicSpeech().pronunciationFor(first), QStringLiteral("Nguyen")), u"win"_qs);
        QCOMPARE(saidFor(w.classicSpeech().pronunciationFor(first), QStringLiteral("came")), u"kame"_qs);

        w.YeniSekmeOlustur();
        MemoEditor *second = w.workspace().currentFrame()->memo();
        QCOMPARE(saidFor(w.classicSpeech().pronunciationFor(second), QStringLiteral("Nguyen")), u"global"_qs);
        // The batch conversion's open puts a document into a tab as well.
        QCOMPARE(w.documentOpener().openInto(letter, second), DocumentText::Error::None);
        QCOMPARE(w.documentOpener().documentFile(second), letter);
        dictionaries.setEntries(letter, {entry("Nguyen", "letter")});
        QCOMPARE(saidFor(w.classicSpeech().pronunciationFor(second), QStringLiteral("Nguyen")), u"letter"_qs);
        QCOMPARE(saidFor(w.classicSpeech().pronunciationFor(first), QStringLiteral("Nguyen")), u"win"_qs);
    }

    // A cloud tab holding a document sends its text respelled by that document's dictionary and
    // the global one; phonemes mean nothing to the services, so their words go as written.
    void cloudTabsAreRespelledByTheirDocument()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        PronunciationDictionaries &dictionaries = w.pronunciation().dictionaries();
        const QString book = m_dir.filePath(QStringLiteral("cloudbook.txt"));
        QVERIFY(writeBytes(book, "Nguyen came by."));
        dictionaries.setEntries({}, {entry("Nguyen", "global"), entry("came", "kame"),
                                     PronunciationEntry{"by",
                                                        "b'aI",
                                                        PronunciationEntry::Match::Word,
                                                        false,
                                                        PronunciationEntry::Kind::Phonemes,
                                                        {}}});
        dictionaries.setEntries(book, {entry("Nguyen", "win")});

        w.YeniSekmeOlusturAI();
        QCOMPARE(w.workspace().currentFrame()->kind(), FrameBase::Kind::OpenAI);
        MemoEditor *memo = w.workspace().currentFrame()->memo();
        QCOMPARE(w.respelled(memo, QStringLiteral("Nguyen came by.")), u"global kame by."_qs);
        QVERIFY(w.documentOpener().DosyaAc(book, memo));
        QCOMPARE(w.respelled(memo, memo->toPlainText()), u"win kame by."_qs);
    }

    void menuOpensTheWindowOnTheCurrentDocument()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        const QString book = m_dir.filePath(QStringLiteral("novel.txt"));
        QVERIFY(writeBytes(book, "Text."));
        QVERIFY(w.documentOpener().DosyaAc(book, w.workspace().currentFrame()->memo()));
        w.menu().dictionary->trigger();
        DictionaryWindow *window = w.pronunciation().window();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->dictionaryList()->count(), 2);
        QVERIFY(window->dictionaryList()->itemText(1).contains(QLatin1String("novel.txt")));
        // Another tab, with no document: only the global dictionary.
        w.YeniSekmeOlustur();
        window->close();
        w.menu().dictionary->trigger();
        QCOMPARE(w.pronunciation().window(), window);
        QCOMPARE(window->dictionaryList()->count(), 1);
    }
};

QTEST_MAIN(TestPronunciationCommands)
#include "tst_pronunciationcommands.moc"
