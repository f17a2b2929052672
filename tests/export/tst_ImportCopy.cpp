#include "ExportFixture.h"
#include "core/entities/Activity.h"
#include "core/entities/DeletedActivity.h"
#include "core/entities/Project.h"
#include "core/store/Context.h"
#include "export/ActivityImporter.h"

#include <QTest>

#include <SQLiteCpp/Database.h>

namespace {

const QDateTime nine = localTime(2016, 3, 5, 9, 0);
const QDateTime ten = localTime(2016, 3, 5, 10, 0);

} // namespace

// Copying reviewed activities from an import store into the main store.
class TestImportCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overwritesByUidAndInsertsTheRest()
    {
        ExportFixture main;
        Activity *existing =
            main.addActivity(QStringLiteral("Old @Old"), nine, ten, false, QStringLiteral("A"));
        const QDateTime created = existing->createdAt();
        const QDateTime modified = existing->modifiedAt();
        main.clock().advanceSecs(3600);

        ExportFixture import;
        const QList<Activity *> source{import.addActivity(QStringLiteral("New text @Acme #dev"),
                                                          nine.addDays(1), ten.addDays(1), true,
                                                          QStringLiteral("A")),
                                       import.addActivity(QStringLiteral("Fresh"), nine.addDays(2),
                                                          ten.addDays(2), false, QStringLiteral("B"))};

        const ActivityImporter::Result result = ActivityImporter::importActivities(source, main.store());
        QVERIFY2(result.ok(), qPrintable(result.error.toString()));
        QCOMPARE(result.count, 2);
        QCOMPARE(result.overwritten, 1);
        QCOMPARE(ActivityImporter::resultText(result), QStringLiteral("Imported 2 activities"));

        Context &context = main.context();
        QCOMPARE(context.count(EntityType::Activity).value(), qint64(2));
        Activity *a = context.activityWithUid(QStringLiteral("A"));
        QCOMPARE(a, existing); // overwritten in place
        QCOMPARE(a->text(), QStringLiteral("New text @Acme #dev"));
        QVERIFY(a->isInvoiced());
        QCOMPARE(a->timeFrom(), nine.addDays(1));
        QCOMPARE(a->timeTo(), ten.addDays(1));
        QCOMPARE(a->yearMonth(), 201603);
        QCOMPARE(a->createdAt(), created);
        // An overwrite is an edit: the sync carries it by this time.
        QVERIFY(modified < main.clock().now());
        QCOMPARE(a->modifiedAt(), main.clock().now());
        // The project follows the text, resolved in the main store.
        QVERIFY(a->project());
        QCOMPARE(a->project()->name(), QStringLiteral("Acme"));
        QCOMPARE(a->project()->context(), &context);

        Activity *b = context.activityWithUid(QStringLiteral("B"));
        QVERIFY(b);
        QCOMPARE(b->text(), QStringLiteral("Fresh"));
        QCOMPARE(b->createdAt(), main.clock().now());
    }

    void modificationTimeFollowsWhatTheOverwriteChanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("invoiced");
        QTest::addColumn<int>("shiftFromSecs");
        QTest::addColumn<int>("shiftToSecs");
        QTest::addColumn<bool>("modified");
        QTest::newRow("same values") << QStringLiteral("Same") << false << 0 << 0 << false;
        QTest::newRow("text") << QStringLiteral("Other") << false << 0 << 0 << true;
        QTest::newRow("invoiced") << QStringLiteral("Same") << true << 0 << 0 << true;
        QTest::newRow("start") << QStringLiteral("Same") << false << -60 << 0 << true;
        QTest::newRow("end") << QStringLiteral("Same") << false << 0 << 1 << true;
    }
    void modificationTimeFollowsWhatTheOverwriteChanges()
    {
        QFETCH(QString, text);
        QFETCH(bool, invoiced);
        QFETCH(int, shiftFromSecs);
        QFETCH(int, shiftToSecs);
        QFETCH(bool, modified);
        ExportFixture main;
        const QDateTime before =
            main.addActivity(QStringLiteral("Same"), nine, ten, false, QStringLiteral("A"))->modifiedAt();
        main.clock().advanceSecs(600);
        ExportFixture import;
        const QList<Activity *> source{import.addActivity(
            text, nine.addSecs(shiftFromSecs), ten.addSecs(shiftToSecs), invoiced, QStringLiteral("A"))};
        QVERIFY(ActivityImporter::importActivities(source, main.store()).ok());
        QCOMPARE(main.context().activityWithUid(QStringLiteral("A"))->modifiedAt(),
                 modified ? main.clock().now() : before);
    }

    // A whole import store, a few activities at a time, in one transaction of the main store.
    void storeIsCopiedInBatchesAllOrNothing_data()
    {
        QTest::addColumn<int>("batchSize");
        QTest::addColumn<bool>("breakLast");
        QTest::addColumn<bool>("emptyMain");
        QTest::newRow("one batch") << 100 << false << false;
        QTest::newRow("batches of two") << 2 << false << false;
        QTest::newRow("batches of one") << 1 << false << false;
        QTest::newRow("the last batch fails") << 2 << true << false;
        // Into an empty store the indexes are made once at the end: they must come back either way.
        QTest::newRow("into an empty store") << 2 << false << true;
        QTest::newRow("into an empty store, the last batch fails") << 2 << true << true;
    }
    void storeIsCopiedInBatchesAllOrNothing()
    {
        QFETCH(int, batchSize);
        QFETCH(bool, breakLast);
        QFETCH(bool, emptyMain);
        ExportFixture main;
        if (!emptyMain)
            main.addActivity(QStringLiteral("Old"), nine, ten, false, QStringLiteral("A"));
        const auto indexes = [&main] {
            return QByteArray(
                main.context()
                    .database()
                    .execAndGet("SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master "
                                "WHERE type = 'index' ORDER BY name)")
                    .getString()
                    .c_str());
        };
        const QByteArray indexesBefore = indexes();
        QVERIFY(indexesBefore.contains("activity_uid"));
        ExportFixture import;
        for (const char *uid : {"A", "B", "C", "D", "E"})
            import.addActivity(QStringLiteral("New %1 @Acme").arg(QLatin1String(uid)), nine, ten, false,
                               QString::fromLatin1(uid));
        if (breakLast) // as a damaged import store would hold it
            import.context().database().exec("UPDATE activity SET time_to = time_from WHERE uid = 'E'");
        const QByteArray before = main.context()
                                      .database()
                                      .execAndGet("SELECT group_concat(uid || text) FROM activity")
                                      .getString()
                                      .c_str();

        const ActivityImporter::Result result =
            ActivityImporter::importStore(import.store(), main.store(), batchSize);
        Context &context = main.context();
        QCOMPARE(indexes(), indexesBefore);
        if (breakLast) {
            QVERIFY(!result.ok());
            QCOMPARE(QByteArray(context.database()
                                    .execAndGet("SELECT group_concat(uid || text) FROM activity")
                                    .getString()
                                    .c_str()),
                     before);
            QCOMPARE(context.count(EntityType::Project).value(), qint64(0));
            return;
        }
        QVERIFY2(result.ok(), qPrintable(result.error.toString()));
        QCOMPARE(result.count, 5);
        QCOMPARE(result.overwritten, emptyMain ? 0 : 1);
        QCOMPARE(context.count(EntityType::Activity).value(), qint64(5));
        QCOMPARE(context.count(EntityType::Project).value(), qint64(1));
        QCOMPARE(context.activityWithUid(QStringLiteral("A"))->text(), QStringLiteral("New A @Acme"));
        QCOMPARE(context.activityWithUid(QStringLiteral("E"))->project()->name(), QStringLiteral("Acme"));
    }

    void importingTwiceAddsNothing()
    {
        ExportFixture main;
        ExportFixture import;
        const QList<Activity *> source{
            import.addActivity(QStringLiteral("One"), nine, ten, false, QStringLiteral("A")),
            import.addActivity(QStringLiteral("Two"), nine, ten, false, QStringLiteral("B"))};
        QCOMPARE(ActivityImporter::importActivities(source, main.store()).count, 2);
        QCOMPARE(ActivityImporter::importActivities(source, main.store()).count, 2);
        QCOMPARE(main.context().count(EntityType::Activity).value(), qint64(2));
    }

    void equalUidsInTheSourceMakeOneActivity()
    {
        ExportFixture main;
        ExportFixture import;
        const QList<Activity *> source{
            import.addActivity(QStringLiteral("First"), nine, ten, false, QStringLiteral("A")),
            import.addActivity(QStringLiteral("Second"), nine, ten, true, QStringLiteral("A"))};
        const ActivityImporter::Result result = ActivityImporter::importActivities(source, main.store());
        QCOMPARE(result.count, 1); // what is stored
        QCOMPARE(main.context().count(EntityType::Activity).value(), qint64(1));
        QCOMPARE(main.context().activityWithUid(QStringLiteral("A"))->text(), QStringLiteral("Second"));
    }

    void importedActivityLosesItsTombstone()
    {
        ExportFixture main;
        Activity *gone = main.addActivity(QStringLiteral("Gone"), nine, ten, false, QStringLiteral("A"));
        main.addActivity(QStringLiteral("Other"), nine, ten, false, QStringLiteral("C"));
        DeletedActivity::deleteActivity(gone, main.context());
        DeletedActivity::deleteActivity(main.context().activityWithUid(QStringLiteral("C")), main.context());
        QVERIFY(main.context().save());
        QCOMPARE(main.context().count(EntityType::DeletedActivity).value(), qint64(2));

        ExportFixture import;
        const QList<Activity *> source{
            import.addActivity(QStringLiteral("Back"), nine, ten, false, QStringLiteral("A"))};
        QVERIFY(ActivityImporter::importActivities(source, main.store()).ok());
        const QList<DeletedActivity *> tombstones = main.context().fetch<DeletedActivity>().value();
        QCOMPARE(tombstones.size(), 1);
        QCOMPARE(tombstones.at(0)->uid(), QStringLiteral("C"));
        QVERIFY(main.context().activityWithUid(QStringLiteral("A")));
    }

    void failedSaveImportsNothing()
    {
        ExportFixture main;
        Activity *existing = main.addActivity(QStringLiteral("Kept"), nine, ten, false, QStringLiteral("A"));
        DeletedActivity::deleteActivity(
            main.addActivity(QStringLiteral("x"), nine, ten, false, QStringLiteral("B")), main.context());
        QVERIFY(main.context().save());

        ExportFixture import;
        Activity *changed =
            import.addActivity(QStringLiteral("Changed"), nine, ten, true, QStringLiteral("A"));
        // Unsaved in the import store, as after a failed save there.
        Activity *tooShort = ExportFixture::makeActivity(import.context(), QStringLiteral("Zero"), nine, nine,
                                                         false, QStringLiteral("B"));
        const QList<Activity *> source{changed, tooShort};
        const ActivityImporter::Result result = ActivityImporter::importActivities(source, main.store());
        QVERIFY(!result.ok());
        QCOMPARE(result.count, 2);
        QCOMPARE(ActivityImporter::resultText(result), QStringLiteral("Error occurred!"));

        QCOMPARE(existing->text(), QStringLiteral("Kept"));
        QVERIFY(!existing->isInvoiced());
        QCOMPARE(main.context().count(EntityType::Activity).value(), qint64(1));
        QCOMPARE(main.context().count(EntityType::DeletedActivity).value(), qint64(1));
    }

    // A store holding few activities next to the file is searched in one pass, a larger one uid by uid;
    // either way an existing uid is overwritten in place and a tombstone of an imported uid goes.
    void storesSmallOrLargeAgainstTheFile_data()
    {
        QTest::addColumn<int>("others");
        QTest::newRow("small store") << 0;
        QTest::newRow("large store") << 40;
    }

    void storesSmallOrLargeAgainstTheFile()
    {
        QFETCH(int, others);
        ExportFixture main;
        for (int i = 0; i < others; ++i)
            main.addActivity(QStringLiteral("other"), nine, ten, false, QStringLiteral("O%1").arg(i));
        Activity *existing = main.addActivity(QStringLiteral("Old"), nine, ten, false, QStringLiteral("A"));
        DeletedActivity::deleteActivity(
            main.addActivity(QStringLiteral("Gone"), nine, ten, false, QStringLiteral("B")), main.context());
        QVERIFY(main.context().save());

        ExportFixture import;
        const QList<Activity *> source{
            import.addActivity(QStringLiteral("New"), nine, ten, false, QStringLiteral("A")),
            import.addActivity(QStringLiteral("Back"), nine, ten, false, QStringLiteral("B")),
            import.addActivity(QStringLiteral("Fresh"), nine, ten, false, QStringLiteral("C"))};
        QCOMPARE(ActivityImporter::importActivities(source, main.store()).count, 3);

        QCOMPARE(main.context().activityWithUid(QStringLiteral("A")), existing);
        QCOMPARE(existing->text(), QStringLiteral("New"));
        QCOMPARE(main.context().activityWithUid(QStringLiteral("B"))->text(), QStringLiteral("Back"));
        QCOMPARE(main.context().count(EntityType::DeletedActivity).value(), qint64(0));
        QCOMPARE(main.context().count(EntityType::Activity).value(), qint64(others + 3));
    }

    void manyActivitiesAcrossLookupBatches()
    {
        ExportFixture main;
        ExportFixture import;
        QList<Activity *> source;
        for (int i = 0; i < 1200; ++i) {
            const QString uid = QStringLiteral("U%1").arg(i);
            if (i % 3 == 0)
                ExportFixture::makeActivity(main.context(), QStringLiteral("old"), nine, ten, false, uid);
            source << ExportFixture::makeActivity(import.context(), QStringLiteral("new %1").arg(i), nine,
                                                  ten, false, uid);
        }
        QVERIFY(main.context().save());
        QVERIFY(import.context().save());
        QCOMPARE(ActivityImporter::importActivities(source, main.store()).count, 1200);
        QCOMPARE(main.context().count(EntityType::Activity).value(), qint64(1200));
        QCOMPARE(main.context().count(EntityType::Activity, QStringLiteral("text = 'old'")).value(),
                 qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestImportCopy)
#include "tst_ImportCopy.moc"
