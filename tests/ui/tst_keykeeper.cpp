// Where the API keys are kept, against a keyring in memory and a real "settings.ini".
#include "core/SettingsStore.h"
#include "support/FileBytes.h"
#include "support/MemoryKeyring.h"
#include "ui/KeyKeeper.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Keeper
{
    explicit Keeper(const QByteArray &ini)
    {
        writeBytes(path(), ini);
        keeper = std::make_unique<KeyKeeper>(keys, settings, [this] { ++told; });
    }
    QString path() const { return dir.filePath(QStringLiteral("settings.ini")); }
    QByteArray file() const { return readBytes(path()); }

    QTemporaryDir dir;
    SettingsStore settings{path()};
    MemoryKeyring keys;
    int told = 0;
    std::unique_ptr<KeyKeeper> keeper;
};

} // namespace

class TestKeyKeeper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A key left in the clear moves into a running keyring when loaded, and leaves the
    // file; where the keyring already holds one, that one wins and the clear copy goes.
    void keysInTheClearMoveIntoTheKeyring()
    {
        Keeper k("[Settings]\nKey=sk-clear\nReplicateKey=r8-clear\n");
        k.keys.running = true;
        k.keys.entries.insert(QStringLiteral("ReplicateKey"), QStringLiteral("r8-kept"));
        QCOMPARE(k.keeper->load(QStringLiteral("Key")), QStringLiteral("sk-clear"));
        QCOMPARE(k.keeper->load(QStringLiteral("ReplicateKey")), QStringLiteral("r8-kept"));
        QCOMPARE(k.keys.entries.value(QStringLiteral("Key")), QStringLiteral("sk-clear"));
        QVERIFY2(!k.file().contains("sk-clear") && !k.file().contains("r8-clear"), k.file().constData());
        QCOMPARE(k.told, 0);
    }

    // Every key left in the clear moves into a running keyring at once, whichever address
    // is in use, however the file spells its name; other settings stay. A locked or absent
    // keyring moves nothing.
    void everyKeyInTheClearMoves_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("locked");
        QTest::newRow("running") << true << false;
        QTest::newRow("locked") << true << true;
        QTest::newRow("absent") << false << false;
    }
    void everyKeyInTheClearMoves()
    {
        QFETCH(bool, running);
        QFETCH(bool, locked);
        const QByteArray ini = "[Settings]\nOpenAIAddress=http://127.0.0.1:8880\nKey=sk-openai\n"
                               "Key http://127.0.0.1:8880=sk-local\nkey https://tts.example:443=sk-other\n"
                               "Keyboard=kept\nREPLICATEKEY=r8-clear\nKey http://emptied:80=\n";
        Keeper k(ini);
        k.keys.running = running;
        k.keys.locked = locked;
        k.keeper->moveIntoKeyring();
        QCOMPARE(k.told, 0);
        if (!running || locked) {
            QCOMPARE(k.file(), ini);
            QVERIFY(k.keys.entries.isEmpty());
            return;
        }
        const QMap<QString, QString> moved{
            {QStringLiteral("Key"), QStringLiteral("sk-openai")},
            {QStringLiteral("Key http://127.0.0.1:8880"), QStringLiteral("sk-local")},
            {QStringLiteral("Key https://tts.example:443"), QStringLiteral("sk-other")},
            {QStringLiteral("ReplicateKey"), QStringLiteral("r8-clear")}};
        QCOMPARE(k.keys.entries, moved);
        for (const QString &key : moved)
            QVERIFY2(!k.file().contains(key.toUtf8()), k.file().constData());
        QCOMPARE(k.settings.readString(QStringLiteral("Keyboard")), QStringLiteral("kept"));
        QCOMPARE(k.settings.readString(QStringLiteral("OpenAIAddress")),
                 QStringLiteral("http://127.0.0.1:8880"));
        QCOMPARE(k.keeper->load(QStringLiteral("Key https://tts.example:443")), QStringLiteral("sk-other"));
    }

    // A locked keyring is not an absent one: a key in the file stays there (it cannot move
    // yet), a new key is kept for the run only and never written in the clear, the user
    // is told once, and the keyring is asked again at the next store.
    void aLockedKeyringIsAskedAgain()
    {
        Keeper k("[Settings]\nKey=sk-clear\n");
        k.keys.running = true;
        k.keys.locked = true;
        QCOMPARE(k.keeper->load(QStringLiteral("Key")), QStringLiteral("sk-clear"));
        QVERIFY(k.file().contains("sk-clear"));
        for (const QString &key : {QStringLiteral("r8-one"), QStringLiteral("r8-two")}) {
            k.keeper->edited(QStringLiteral("ReplicateKey"), key);
            k.keeper->storePending();
        }
        QVERIFY2(!k.file().contains("r8-"), k.file().constData());
        QCOMPARE(k.told, 1);

        k.keys.locked = false; // unlocked by the user meanwhile
        k.keeper->edited(QStringLiteral("ReplicateKey"), QStringLiteral("r8-three"));
        k.keeper->storePending();
        QCOMPARE(k.keys.entries.value(QStringLiteral("ReplicateKey")), QStringLiteral("r8-three"));
        QVERIFY(!k.file().contains("r8-"));
    }

    // Without any keyring the file is the store (created for its owner alone).
    void withoutAKeyringTheFileKeepsTheKey()
    {
        Keeper k("");
        k.keeper->edited(QStringLiteral("Key http://127.0.0.1:8880"), QStringLiteral("sk-local"));
        k.keeper->storePending();
        QCOMPARE(k.settings.readString(QStringLiteral("Key http://127.0.0.1:8880")),
                 QStringLiteral("sk-local"));
        QCOMPARE(QFile::permissions(k.path()) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        QCOMPARE(k.keeper->load(QStringLiteral("Key http://127.0.0.1:8880")), QStringLiteral("sk-local"));
    }
};

QTEST_MAIN(TestKeyKeeper)
#include "tst_keykeeper.moc"
