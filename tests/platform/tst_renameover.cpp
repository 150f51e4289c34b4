// A finished file taking its name in one step: whatever had the name before (nothing, a
// file, a link) is replaced and nothing else is left; a folder with the name is refused
// and stays, and so does the new file.
#include "platform/RenameOver.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

// Calls renameOver with both paths encoded by QFile::encodeName and checks what it returns: 0 when
// the file takes the name, EISDIR when a folder holds the name.
class TestRenameOver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacesWhatHasTheName_data()
    {
        // The row says what holds the target name before the rename: nothing, a regular file, or a
        // symbolic link to other.wav.
        QTest::addColumn<QString>("before");
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("a file") << "file";
        QTest::newRow("a link to another file") << "link";
    }
    void replacesWhatHasTheName()
    {
        QFETCH(QString, before);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("speech.wav"));
        const QString working = dir.filePath(QStringLiteral(".working.wav"));
        const QString other = dir.filePath(QStringLiteral("other.wav"));
        QVERIFY(writeBytes(working, "new audio"));
        // After the rename the folder holds only the target. When the target was a link, it also
        // holds other.wav, the link's destination, listed first.
        QStringList expected{QStringLiteral("speech.wav")};
        if (before == u"file")
            QVERIFY(writeBytes(target, "old audio, longer than the new"));
        if (before == u"link") {
            QVERIFY(writeBytes(other, "linked audio"));
            QVERIFY(QFile::link(other, target));
            expected.prepend(QStringLiteral("other.wav"));
        }
        QCOMPARE(renameOver(QFile::encodeName(working), QFile::encodeName(target)), 0);
        QCOMPARE(readBytes(target), QByteArray("new audio"));
        // The link itself is replaced and not followed: the target is now a plain file, and
        // other.wav keeps its own bytes.
        QVERIFY(!QFileInfo(target).isSymLink());
        QCOMPARE(folderEntries(dir.path()), expected);
        if (before == u"link")
            QCOMPARE(readBytes(other), QByteArray("linked audio"));
    }

    void refusesAFolder()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("speech.wav"));
        const QString working = dir.filePath(QStringLiteral(".working.wav"));
        // Makes a folder under the target name with an entry inside it, so the folder is not
        // empty.
        QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
        QVERIFY(writeBytes(working, "new audio"));
        // The error number comes back as the return value.
        QCOMPARE(renameOver(QFile::encodeName(working), QFile::encodeName(target)), EISDIR);
        QVERIFY(QFileInfo(target + QStringLiteral("/inside")).isDir());
        // The new file stays under its working name with its bytes unchanged.
        QCOMPARE(readBytes(working), QByteArray("new audio"));
    }
};

QTEST_GUILESS_MAIN(TestRenameOver)
#include "tst_renameover.moc"
