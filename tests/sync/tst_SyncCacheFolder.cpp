/*
 * Tests SyncCacheFolder, which holds a sync run's file copies. prepare() creates the folder and
 * its parents and answers an empty string on success, or otherwise an error message. keepOnly()
 * prunes the folder down to the named entries, and removeFile() deletes one file. Each test works
 * in a fresh QTemporaryDir, so no case sees another's files.
 */
#include "sync/SyncCacheFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The folder of a sync run's file copies.
class TestSyncCacheFolder : public QObject
{
    Q_OBJECT

    static void touch(const QString &path)
    {
        // Opening for writing creates an empty file; the QFile destructor closes it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private Q_SLOTS:
    void prepareMakesTheFolderPrivate()
    {
        QTemporaryDir root;
        const SyncCacheFolder folder(root.filePath(QStringLiteral("a/b/dropbox-sync")));
        QCOMPARE(folder.prepare(), QString());
        QVERIFY(QFileInfo(folder.path()).isDir());
        // The group and other read bits must both be clear on the folder prepare() made.
        QCOMPARE(QFileInfo(folder.path()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFileDevice::Permissions());
        QCOMPARE(folder.prepare(), QString()); // an existing folder is fine
    }

    void prepareRefusesAFileInTheWay()
    {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("dropbox-sync"));
        touch(path);
        // A plain file where the folder should be makes prepare() answer this exact text, with the
        // path quoted.
        QCOMPARE(SyncCacheFolder(path).prepare(),
                 QStringLiteral("Cache path is not a directory: \"%1\"!").arg(path));
    }

    void keepOnlyRemovesEverythingElse()
    {
        QTemporaryDir root;
        const SyncCacheFolder folder(root.path());
        touch(folder.filePath(QStringLiteral("2016-03.json")));
        touch(folder.filePath(QStringLiteral("deleted.json")));
        touch(folder.filePath(QStringLiteral(".hidden")));
        // A nested folder and a dot file check that keepOnly removes directories with their
        // contents and does not pass over hidden entries.
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("stray/inner")));
        touch(folder.filePath(QStringLiteral("stray/inner/x.json")));

        folder.keepOnly({QStringLiteral("2016-03.json"), QStringLiteral("deleted.json")});
        // Hidden entries are listed here so a surviving dot file would fail the comparison.
        QCOMPARE(
            QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            QStringList({QStringLiteral("2016-03.json"), QStringLiteral("deleted.json")}));
    }

    void removeFileOfAMissingFileIsFine()
    {
        QTemporaryDir root;
        const SyncCacheFolder folder(root.path());
        touch(folder.filePath(QStringLiteral("2016-03.json")));
        QCOMPARE(folder.removeFile(QStringLiteral("2016-03.json")), QString());
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("2016-03.json"))));
        // A name that never existed also answers an empty string, so callers may remove without
        // checking first.
        QCOMPARE(folder.removeFile(QStringLiteral("2016-04.json")), QString());
    }
};

QTEST_GUILESS_MAIN(TestSyncCacheFolder)
#include "tst_SyncCacheFolder.moc"
