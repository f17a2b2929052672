/*
 * Tests ActivityFileImport::readIntoStore, which reads an XML activities file into a fixture's
 * store in batches of batchSize and reports progress through a callback that can stop the read.
 * Helpers write generated files into the fixture's folder and list the store's index definitions.
 * The tests check counts, progress values, the merging of repeated uids across batches, and that
 * cancelled or broken reads leave no activities, projects or changed indexes behind.
 */
#include "ExportFixture.h"
#include "core/store/Context.h"
#include "export/ActivityFileImport.h"

#include <QFile>
#include <QTest>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

// A file of `count` activities on one line, as exports write them, every one of project Acme; `tail`
// follows the last one.
QString writeFile(const ExportFixture &fixture, int count, const QByteArray &tail = "</activities>\n")
{
    const QString path = fixture.filePath(QStringLiteral("activities.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("Cannot write the file");
    file.write("<?xml version=\"1.0\"?>\n<activities>\n");
    // Dates cycle through days 01 to 28, zero-padded to two digits (i = 28 gives day 01 again), so
    // every line holds a valid date in March 2016.
    for (int i = 0; i < count; ++i)
        file.write(QStringLiteral("<activity from=\"2016-03-%1T09:00:00\" to=\"2016-03-%1T10:00:00\">work %2 "
                                  "@Acme</activity>")
                       .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                       .arg(i)
                       .toUtf8());
    // The default tail closes the root element; a broken one lets a test fail the read after the
    // earlier activities.
    file.write(tail);
    return path;
}

// The store's indexes with their definitions, to tell that a read leaves them as it found them.
QStringList indexes(Context &context)
{
    QStringList found;
    // SQLite's automatic indexes for UNIQUE or PRIMARY KEY constraints have NULL sql, so only
    // declared indexes are listed, sorted by name so the lists compare stably.
    SQLite::Statement rows(
        context.database(),
        "SELECT name || ': ' || sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT "
        "NULL ORDER BY name");
    while (rows.executeStep())
        found.append(QString::fromUtf8(rows.getColumn(0).getText()));
    return found;
}

} // namespace

// Reading a file into the import preview's store, off the main thread.
class TestActivityFileImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsInBatchesAndTellsTheProgress()
    {
        ExportFixture import;
        // Twice the batch size plus ten makes three batches, the last one partial, hence at least
        // three progress calls.
        const int count = ActivityFileImport::batchSize * 2 + 10;
        const QString path = writeFile(import, count);
        const QStringList indexesBefore = indexes(import.context());
        QList<qint64> done;
        qint64 lastTotal = -1;
        const ActivityFileImport::Result result =
            ActivityFileImport::readIntoStore(path, import.store(), [&](qint64 lines, qint64 total) {
                done.append(lines);
                lastTotal = total;
                return true;
            });
        QVERIFY(result.ok());
        QCOMPARE(result.activities, count);
        QCOMPARE(import.context().count(EntityType::Activity).value(), qint64(count));
        QCOMPARE(import.context().count(EntityType::Project).value(), qint64(1));
        QVERIFY(done.size() >= 3);
        QVERIFY(std::is_sorted(done.cbegin(), done.cend()));
        QCOMPARE(done.last(), lastTotal);
        QCOMPARE(lastTotal, count);
        // The first report comes after exactly one full batch.
        QCOMPARE(done.first(), ActivityFileImport::batchSize);
        // Reading must not leave any index dropped or changed.
        QCOMPARE(indexes(import.context()), indexesBefore);
    }

    // A uid met again in a later batch overwrites the activity an earlier batch stored, whether the
    // store was empty when reading began (only uids read before are looked up) or held it already.
    void repeatedUidsAcrossBatchesMerge_data()
    {
        QTest::addColumn<bool>("storeHoldsUid");
        QTest::newRow("empty store") << false;
        QTest::newRow("store holds the uid") << true;
    }
    void repeatedUidsAcrossBatchesMerge()
    {
        QFETCH(bool, storeHoldsUid);
        ExportFixture import;
        if (storeHoldsUid)
            import.addActivity(QStringLiteral("held @Old"), localTime(2016, 3, 1, 8, 0),
                               localTime(2016, 3, 1, 9, 0), false, QStringLiteral("U0"));
        const QString path = import.filePath(QStringLiteral("repeated.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?>\n<activities>\n");
        // With batchSize + 5 lines, the repeated U0 on the next line lands in the second batch.
        const int count = ActivityFileImport::batchSize + 5;
        for (int i = 0; i < count; ++i)
            file.write(QStringLiteral("<activity uid=\"U%1\" from=\"2016-03-02T09:00:00\" "
                                      "to=\"2016-03-02T10:00:00\">first %1 @Acme</activity>\n")
                           .arg(i)
                           .toUtf8());
        // In the second batch: uid U0 again (stored by the first batch, or before).
        file.write("<activity uid=\"U0\" from=\"2016-03-03T09:00:00\" to=\"2016-03-03T11:00:00\">"
                   "second @Acme</activity>\n</activities>\n");
        file.close();

        const ActivityFileImport::Result result = ActivityFileImport::readIntoStore(path, import.store());
        QVERIFY2(result.ok(), qPrintable(result.message));
        // New activities: the held U0 is no new one.
        QCOMPARE(result.activities, storeHoldsUid ? count - 1 : count);
        // merged counts overwrites: the later U0 over the first, plus, when the store held U0, the
        // first U0 over the held one.
        QCOMPARE(result.merged, storeHoldsUid ? 2 : 1);
        // Either way, each uid from U0 to U(count-1) is stored exactly once.
        QCOMPARE(import.context().count(EntityType::Activity).value(), qint64(count));
        QCOMPARE(QString::fromUtf8(import.context()
                                       .database()
                                       .execAndGet("SELECT text FROM activity WHERE uid = 'U0'")
                                       .getText()),
                 QStringLiteral("second @Acme"));
    }

    void cancelledOrFailedReadsLeaveTheStoreEmpty_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<int>("status");

        QTest::newRow("cancelled after the first batch")
            << true << QByteArray("</activities>\n") << int(ActivityXMLReader::Status::Ok);
        // The tail opens an activity it never closes, so the XML breaks after the first batch has
        // been read.
        QTest::newRow("broken after the first batch")
            << false << QByteArray("<activity></activities>") << int(ActivityXMLReader::Status::NotXml);
    }

    void cancelledOrFailedReadsLeaveTheStoreEmpty()
    {
        QFETCH(bool, cancel);
        QFETCH(QByteArray, tail);
        QFETCH(int, status);

        ExportFixture import;
        const QString path = writeFile(import, ActivityFileImport::batchSize + 10, tail);
        const QStringList indexesBefore = indexes(import.context());
        int calls = 0;
        const ActivityFileImport::Result result =
            ActivityFileImport::readIntoStore(path, import.store(), [&](qint64, qint64) {
                ++calls;
                // The first batch is stored before the second is asked about.
                return !(cancel && calls == 2);
            });
        QVERIFY(!result.ok());
        QCOMPARE(result.cancelled, cancel);
        QCOMPARE(int(result.status), status);
        QCOMPARE(result.activities, 0);
        // Nothing from the first batch survives, and the Acme project is gone as well.
        QCOMPARE(import.context().count(EntityType::Activity).value(), qint64(0));
        QCOMPARE(import.context().count(EntityType::Project).value(), qint64(0));
        QCOMPARE(indexes(import.context()), indexesBefore);
    }
};

QTEST_GUILESS_MAIN(TestActivityFileImport)
#include "tst_ActivityFileImport.moc"
