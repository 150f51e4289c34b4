// A save dialog filter keeps its pattern in parentheses whatever the translation did to
// the text: the dialog takes the pattern from there. Expected filters are written out.
#include "shell/FileFilter.h"

#include <QTest>

class TestFileFilter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void patternInParentheses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("filter");
        QTest::newRow("English") << "Text File (*.txt)"
                                 << "*.txt"
                                 << "Text File (*.txt)";
        QTest::newRow("translated with it") << "Fichier MP3 (*.mp3)"
                                            << "*.mp3"
                                            << "Fichier MP3 (*.mp3)";
        QTest::newRow("translated without it") << "Textdatei"
                                               << "*.txt"
                                               << "Textdatei (*.txt)";
        QTest::newRow("named but not in parentheses") << "WAV-Datei *.wav"
                                                      << "*.wav"
                                                      << "WAV-Datei *.wav (*.wav)";
    }
    void patternInParentheses()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QString, filter);
        QCOMPARE(fileFilter(text, pattern), filter);
    }
};

QTEST_APPLESS_MAIN(TestFileFilter)
#include "tst_filefilter.moc"
