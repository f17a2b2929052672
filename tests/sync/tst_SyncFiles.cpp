/*
 * Tests the sync file layer. It checks how remote names and stored PDSyncFile records become
 * PDTmpSyncFile values, how revisions get their method prefix, and how the matching records are
 * stored and removed. It also covers hashing a month with ActivityHashItem and reading and writing
 * month files and deleted.json through SyncJson and SyncDate. Stores are opened in temporary
 * folders with a FakeClock. One test sets TZ to show that the stamps SyncRecords reads hash like
 * fully loaded activities across summer time changes.
 */
#include "core/entities/DeletedActivity.h"
#include "core/entities/PDSyncFile.h"
#include "sync/ActivityHashItem.h"
#include "sync/PDTmpSyncFile.h"
#include "sync/SyncDate.h"
#include "sync/SyncJson.h"

#include "core/entities/Activity.h"
#include "core/store/ObjectStore.h"
#include "core/store/SyncRecords.h"
#include "core/time/PDMonthDateRange.h"
#include "platform/fakes/FakeClock.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <time.h>

namespace {

// Three fixed uids that differ only in their last digit; monthHash joins them into the expected
// hash input, so their exact text matters.
const QString uidA = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000A");
const QString uidB = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000B");
const QString uidC = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000C");

// Local time in March 2016; msec lets tests show that fractions of a second are dropped or
// ignored.
QDateTime at(int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(2016, 3, day), QTime(hour, minute, second, msec));
}

// A valid month-file element with all seven members, whole-second times and start before end; the
// check tests break one member of it at a time.
QJsonObject element(const QString &uid = uidA)
{
    return QJsonObject{{"uid", uid},
                       {"text", "Write offer @Acme #sales"},
                       {"time_from", "2016-03-05T14:07:09"},
                       {"time_to", "2016-03-05T15:00:00"},
                       {"created_at", "2016-03-05T14:07:09"},
                       {"modified_at", "2016-03-05T15:00:00"},
                       {"is_invoiced", false}};
}

// Compact form, like the writers' output checked in writersAreCompactAndReadBack.
QByteArray json(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// The hash a month with no activities must give; see monthHash.
const QString emptyMd5 = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");

} // namespace

class TestSyncFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Names must be a four-digit year, a two-digit month from 01 to 12 and a lower-case .json, or
    // exactly deleted.json, directly inside the folder asked for. The folder is compared
    // case-sensitively, and when none is asked any leading folders are ignored. Rows that are not
    // recognised stop before the year and month checks.
    void recognisesRemoteNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("recognised");
        QTest::addColumn<bool>("deletedIndex");
        QTest::addColumn<qint64>("year");
        QTest::addColumn<qint64>("month");

        QTest::newRow("month in folder") << "/sync/2016-03.json"
                                         << "sync" << true << false << 2016LL << 3LL;
        QTest::newRow("no leading slash") << "sync/2016-12.json"
                                          << "sync" << true << false << 2016LL << 12LL;
        QTest::newRow("no folder asked") << "2016-03.json" << QString() << true << false << 2016LL << 3LL;
        QTest::newRow("folder ignored when none asked")
            << "/a/b/2016-03.json" << QString() << true << false << 2016LL << 3LL;
        QTest::newRow("other case folder") << "/Sync/2016-03.json"
                                           << "sync" << false << false << 0LL << 0LL;
        QTest::newRow("nested folder") << "/old/sync/2016-03.json"
                                       << "sync" << false << false << 0LL << 0LL;
        QTest::newRow("no folder but one asked") << "2016-03.json"
                                                 << "sync" << false << false << 0LL << 0LL;
        QTest::newRow("one-digit month") << "2016-3.json" << QString() << false << false << 0LL << 0LL;
        QTest::newRow("upper-case extension") << "2016-03.JSON" << QString() << false << false << 0LL << 0LL;
        QTest::newRow("two-digit year") << "16-03.json" << QString() << false << false << 0LL << 0LL;
        QTest::newRow("month 13") << "/sync/2016-13.json"
                                  << "sync" << false << false << 0LL << 0LL;
        QTest::newRow("month 00") << "/sync/2016-00.json"
                                  << "sync" << false << false << 0LL << 0LL;
        QTest::newRow("year 0000") << "/sync/0000-05.json"
                                   << "sync" << false << false << 0LL << 0LL;
        QTest::newRow("deleted index") << "/sync/deleted.json"
                                       << "sync" << true << true << 0LL << 0LL;
        QTest::newRow("prefixed deleted") << "/sync/x-deleted.json"
                                          << "sync" << false << false << 0LL << 0LL;
        QTest::newRow("deleted in other folder") << "/other/deleted.json"
                                                 << "sync" << false << false << 0LL << 0LL;
    }
    void recognisesRemoteNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(bool, recognised);
        QFETCH(bool, deletedIndex);
        QFETCH(qint64, year);
        QFETCH(qint64, month);
        // Method 1 with revision a1b2 must compose the revision dropbox:a1b2.
        const auto file = PDTmpSyncFile::fromFileName(path, folder, 1, QStringLiteral("a1b2"));
        QCOMPARE(file.has_value(), recognised);
        if (!file)
            return;
        QCOMPARE(file->isDeletedIndexFile(), deletedIndex);
        QCOMPARE(file->year(), year);
        QCOMPARE(file->month(), month);
        QCOMPARE(file->revision(), QStringLiteral("dropbox:a1b2"));
        QVERIFY(!file->wasDeleted());
        // deletedFileFromFileName marks any recognised name as gone and carries no revision value.
        const auto gone = PDTmpSyncFile::deletedFileFromFileName(path, folder);
        QVERIFY(gone && gone->wasDeleted() && gone->revisionValue().isNull());
    }

    // The name pads the month to two digits but not the year, so 987 stays 987. Method 1 prefixes
    // the revision with dropbox:, method 0 leaves it bare, and a missing revision stays null
    // instead of becoming a bare prefix.
    void namesAndComposedRevisions()
    {
        QCOMPARE(PDTmpSyncFile(2016, 3).name(), QStringLiteral("2016-03"));
        QCOMPARE(PDTmpSyncFile(987, 11).name(), QStringLiteral("987-11"));
        QCOMPARE(PDTmpSyncFile::deletedIndexFile().name(), QStringLiteral("deleted"));
        QCOMPARE(PDTmpSyncFile(2016, 3, 1, QStringLiteral("a1b2")).revision(),
                 QStringLiteral("dropbox:a1b2"));
        QCOMPARE(PDTmpSyncFile(2016, 3, 0, QStringLiteral("a1b2")).revision(), QStringLiteral("a1b2"));
        QVERIFY(PDTmpSyncFile(2016, 3, 1).revision().isNull());
        PDTmpSyncFile file(2016, 3);
        // setSyncMethod replaces method and revision together, so the prefix follows the new
        // revision.
        file.setSyncMethod(1, QStringLiteral("c3"));
        QCOMPARE(file.revision(), QStringLiteral("dropbox:c3"));
    }

    // revisionValue strips the dropbox: prefix only under method 1; under method 0 the prefixed
    // text gives null. Bare text is taken as is under either method, and a foreign prefix gives
    // null. Names that are neither a valid month nor deleted give no file at all.
    void recordsTurnIntoFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("revision");
        QTest::addColumn<qint64>("method");
        QTest::addColumn<bool>("isFile");
        QTest::addColumn<QString>("revisionValue");

        QTest::newRow("own prefix") << "2016-03"
                                    << "dropbox:a1b2" << 1LL << true << "a1b2";
        QTest::newRow("prefix for method 0") << "2016-03"
                                             << "dropbox:a1b2" << 0LL << true << QString();
        QTest::newRow("bare, method 1") << "2016-03"
                                        << "a1b2" << 1LL << true << "a1b2";
        QTest::newRow("bare, method 0") << "2016-03"
                                        << "a1b2" << 0LL << true << "a1b2";
        QTest::newRow("foreign prefix") << "2016-03"
                                        << "box:a1b2" << 1LL << true << QString();
        QTest::newRow("deleted index") << "deleted"
                                       << "dropbox:d1" << 1LL << true << "d1";
        QTest::newRow("month 13") << "2016-13"
                                  << "dropbox:a1" << 1LL << false << QString();
        QTest::newRow("no sync name") << "notes"
                                      << "dropbox:a1" << 1LL << false << QString();
    }
    void recordsTurnIntoFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, revision);
        QFETCH(qint64, method);
        QFETCH(bool, isFile);
        QFETCH(QString, revisionValue);
        QTemporaryDir folder;
        FakeClock clock;
        auto store = ObjectStore::open(folder.filePath(QStringLiteral("storedata")), clock).valueOr(nullptr);
        PDSyncFile *record = store->mainContext().insertSyncFile();
        record->setName(name);
        record->setRevision(revision);
        record->setActivityHash(QStringLiteral("abc"));
        // The method comes from outside the record, so the same stored revision reads differently
        // under methods 0 and 1.
        const auto file = PDTmpSyncFile::fromSyncFile(record, method);
        QCOMPARE(file.has_value(), isFile);
        if (!file)
            return;
        QCOMPARE(file->name(), name);
        QCOMPARE(file->revisionValue(), revisionValue);
        // QCOMPARE treats a null and an empty QString as equal, so nullness is compared on its
        // own.
        QCOMPARE(file->revisionValue().isNull(), revisionValue.isNull());
        QCOMPARE(file->activityHash(), QStringLiteral("abc"));
        // A null record gives no file.
        QVERIFY(!PDTmpSyncFile::fromSyncFile(nullptr, method));
    }

    // Two duplicate 2016-03 records and an unrelated 2016-04 one exist before store() runs; the
    // 2016-04 record must survive everything.
    void storeLeavesOneRecordAndRemoveDeletesAll()
    {
        QTemporaryDir folder;
        FakeClock clock;
        auto store = ObjectStore::open(folder.filePath(QStringLiteral("storedata")), clock).valueOr(nullptr);
        Context &context = store->mainContext();
        for (int i = 0; i < 2; ++i) {
            PDSyncFile *duplicate = context.insertSyncFile();
            duplicate->setName(QStringLiteral("2016-03"));
            duplicate->setRevision(QStringLiteral("dropbox:old%1").arg(i));
        }
        PDSyncFile *other = context.insertSyncFile();
        other->setName(QStringLiteral("2016-04"));
        QVERIFY(context.save());

        PDTmpSyncFile march(2016, 3, 1, QStringLiteral("new"));
        march.setActivityHash(QStringLiteral("h1"));
        QVERIFY(march.store(context));
        QVERIFY(context.save());
        QList<PDSyncFile *> records =
            context.fetch<PDSyncFile>({QStringLiteral("name = ?"), {"2016-03"}, {}}).value();
        // store() leaves exactly one 2016-03 record, carrying the new revision and hash.
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first()->revision(), QStringLiteral("dropbox:new"));
        QCOMPARE(records.first()->activityHash(), QStringLiteral("h1"));

        // a second store updates the one record in place
        const ObjectId kept = records.first()->objectId();
        // The second store changes only the revision, so the same object must now read
        // dropbox:newer.
        march.setSyncMethod(1, QStringLiteral("newer"));
        QVERIFY(march.store(context));
        QVERIFY(context.save());
        records = context.fetch<PDSyncFile>({QStringLiteral("name = ?"), {"2016-03"}, {}}).value();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first()->objectId(), kept);
        QCOMPARE(records.first()->revision(), QStringLiteral("dropbox:newer"));

        QVERIFY(march.remove(context));
        QVERIFY(context.save());
        // Only the 2016-04 record is left, so remove() took the kept 2016-03 record with it.
        QCOMPARE(context.count(EntityType::SyncFile).value(), 1);
    }

    // Each item contributes its modification time in sync text form followed by its uid, and the
    // joined text is hashed into 32 lower-case hex digits. Example: a at 14:07:09 and b at
    // 15:00:00 give md5String of "2016-03-05T14:07:09" + uidA + "2016-03-05T15:00:00" + uidB,
    // whichever order they are passed in.
    void monthHash()
    {
        // With no items the hash still has the fixed form, equal to emptyMd5.
        QCOMPARE(ActivityHashItem::hashForItems({}), emptyMd5);
        const ActivityHashItem a(uidA, at(5, 14, 7, 9));
        const ActivityHashItem b(uidB, at(5, 15, 0, 0));
        const QString expected = md5String(QStringLiteral("2016-03-05T14:07:09") + uidA +
                                           QStringLiteral("2016-03-05T15:00:00") + uidB);
        QCOMPARE(ActivityHashItem::hashForItems({a, b}), expected);
        QCOMPARE(ActivityHashItem::hashForItems({b, a}), expected);
        QVERIFY(expected.size() == 32 && expected == expected.toLower());
        // below a second: the same; a whole second: another hash
        QCOMPARE(ActivityHashItem::hashForItems({ActivityHashItem(uidA, at(5, 14, 7, 9, 600)), b}), expected);
        QVERIFY(ActivityHashItem::hashForItems({ActivityHashItem(uidA, at(5, 14, 7, 10)), b}) != expected);
        // same uid twice: ordered by time, so input order does not matter either
        const ActivityHashItem a2(uidA, at(6, 8, 0, 0));
        QCOMPARE(ActivityHashItem::hashForItems({a2, a}), ActivityHashItem::hashForItems({a, a2}));
        // Each byte becomes two lower-case zero-padded digits, so 0x00 and 0xff give 00ff; no
        // bytes give an empty string.
        QCOMPARE(hexadecimalString({}), QString());
        QCOMPARE(hexadecimalString(QByteArray("\x00\xff", 2)), QStringLiteral("00ff"));
    }

    // The stamps read straight from the store must give every month the hash its loaded activities
    // give: stored hashes and other computers compare against it.
    void monthStampsHashLikeLoadedActivities_data()
    {
        // The rows cover a forward and a backward summer time jump and a zone with a half-hour
        // offset, each in the month where it applies.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("month");
        QTest::newRow("Berlin, into summer time") << QByteArray("Europe/Berlin") << 3;
        QTest::newRow("Berlin, out of summer time") << QByteArray("Europe/Berlin") << 10;
        QTest::newRow("New York, into summer time") << QByteArray("America/New_York") << 3;
        QTest::newRow("Kolkata, half-hour offset") << QByteArray("Asia/Kolkata") << 10;
    }

    void monthStampsHashLikeLoadedActivities()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, month);
        // The destructor restores the earlier TZ on every exit, including an early return from a
        // failed QCOMPARE; an empty saved value unsets TZ instead of setting it empty.
        struct RestoreZone
        {
            QByteArray saved = qgetenv("TZ");
            ~RestoreZone()
            {
                if (saved.isEmpty())
                    qunsetenv("TZ");
                else
                    qputenv("TZ", saved);
                // tzset makes the C library reread TZ; without it local time conversions would
                // keep the zone set by the test.
                tzset();
            }
        } restore;
        qputenv("TZ", zone);
        tzset();

        // Times in the month under test, read in the zone set above; the month is captured so each
        // row builds its own dates.
        const auto local = [month](int day, int hour, int minute, int second, int msec = 0) {
            return QDateTime(QDate(2016, month, day), QTime(hour, minute, second, msec));
        };
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("storedata"));
        FakeClock clock;
        // The store is filled in its own scope and reopened below, so stamps and activities are
        // read back from the stored data, not from the first store's objects.
        ObjectId running;
        {
            auto store = ObjectStore::open(path, clock).valueOr(nullptr);
            QVERIFY(store);
            Context &context = store->mainContext();
            const auto add = [&context](const QString &uid, const QDateTime &from, const QDateTime &to,
                                        const QDateTime &modified) {
                Activity *activity = context.insertActivity();
                activity->setUid(uid);
                activity->setText(QStringLiteral("work"));
                activity->setTimeFrom(from);
                activity->setTimeTo(to);
                activity->setCreatedAt(from);
                activity->setModifiedAt(modified);
                return activity;
            };
            // A modification time 999 ms past a whole second checks that stamps keep the same
            // fraction the loaded activity has.
            add(uidA, local(1, 0, 0, 0), local(1, 1, 0, 0), local(1, 1, 0, 0, 999));
            // across the change of summer time in Europe and America (the last Sunday of the month, or the
            // second Sunday of March)
            add(uidB, local(13, 1, 30, 0), local(13, 4, 0, 0), local(13, 4, 0, 0, 1));
            // uidC appears twice, with fractional start and modification times that lie around the
            // summer time change near the month's end.
            add(uidC, local(27, 1, 30, 0, 250), local(27, 3, 30, 0), local(30, 2, 30, 59, 500));
            add(uidC, local(30, 0, 30, 0), local(30, 3, 30, 0), local(30, 1, 59, 59, 999));
            // the same moment under another uid, and an odd modification time just before a whole second
            add(uidB, local(30, 23, 0, 0), local(31, 0, 0, 0), local(2, 10, 0, 0).addMSecs(-1));
            // the running one
            Activity *current = add(QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000E"),
                                    local(20, 8, 0, 0), local(20, 9, 0, 0), local(20, 9, 0, 0));
            // in the next month: left out
            add(QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000F"), local(1, 0, 0, 0).addMonths(1),
                local(1, 1, 0, 0).addMonths(1), local(1, 1, 0, 0));
            QVERIFY(context.save());
            running = current->objectId();
        }

        auto store = ObjectStore::open(path, clock).valueOr(nullptr);
        QVERIFY(store);
        // activityStampsOfMonth answers plain values, while activitiesOfMonth answers loaded
        // Activity objects; both must agree field by field and hash alike.
        SyncRecords records(store->mainContext());
        const PDMonthDateRange range = PDMonthDateRange::withYear(2016, uint(month)).value();
        // One pass excludes nothing, which is the null ObjectId, and one excludes the running
        // activity. Seven activities exist: six lie in the month, so the passes expect 6 and then
        // 5, and the next month's one is never counted.
        for (const ObjectId &excluded : {ObjectId(), running}) {
            const QList<ActivityStamp> stamps = records.activityStampsOfMonth(range, excluded).value();
            const QList<Activity *> activities = records.activitiesOfMonth(range, excluded).value();
            QCOMPARE(stamps.size(), excluded.isNull() ? 6 : 5);
            QCOMPARE(stamps.size(), activities.size());
            QList<ActivityHashItem> fromStamps;
            QList<ActivityHashItem> fromActivities;
            // Stamps and activities are paired by index, so both queries must return the same
            // order.
            for (qsizetype i = 0; i < stamps.size(); ++i) {
                const Activity *activity = activities.at(i);
                QCOMPARE(stamps.at(i).uid, activity->uid());
                QCOMPARE(stamps.at(i).modifiedAt, activity->modifiedAt());
                QCOMPARE(stamps.at(i).timeFrom, activity->timeFrom());
                QCOMPARE(stamps.at(i).timeTo, activity->timeTo());
                // The written text is what gets hashed, so it is compared as well as the raw
                // value.
                QCOMPARE(SyncDate::toString(stamps.at(i).modifiedAt),
                         SyncDate::toString(activity->modifiedAt()));
                fromStamps.append(ActivityHashItem(stamps.at(i).uid, stamps.at(i).modifiedAt));
                fromActivities.append(ActivityHashItem(activity->uid(), activity->modifiedAt()));
            }
            QCOMPARE(ActivityHashItem::hashForItems(fromStamps),
                     ActivityHashItem::hashForItems(fromActivities));
        }
    }

    void dateForm_data()
    {
        // Only the exact form yyyy-MM-ddTHH:mm:ss in local time is read. A zone designator, a
        // fraction, a space instead of T, an impossible date, hour 24, a short year or letters
        // each give an invalid date.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("date");
        QTest::newRow("plain") << "2016-03-05T14:07:09" << at(5, 14, 7, 9);
        QTest::newRow("summer time") << "2016-07-01T00:00:00" << QDateTime(QDate(2016, 7, 1), QTime(0, 0));
        QTest::newRow("zone designator") << "2016-03-05T14:07:09Z" << QDateTime();
        QTest::newRow("fraction") << "2016-03-05T14:07:09.5" << QDateTime();
        QTest::newRow("no T") << "2016-03-05 14:07:09" << QDateTime();
        QTest::newRow("day 30 of February") << "2016-02-30T10:00:00" << QDateTime();
        QTest::newRow("hour 24") << "2016-03-05T24:00:00" << QDateTime();
        QTest::newRow("two-digit year") << "16-03-05T14:07:09" << QDateTime();
        QTest::newRow("letters") << "2016-0a-05T14:07:09" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        // skipped by the change to summer time in Berlin: read as the moment after the change
        QTest::newRow("gap") << "2016-03-27T02:30:00" << QDateTime(QDate(2016, 3, 27), QTime(3, 30));
    }
    void dateForm()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, date);
        const QDateTime read = SyncDate::fromString(text);
        QCOMPARE(read.isValid(), date.isValid());
        if (!date.isValid())
            return;
        QCOMPARE(read, date);
        // The gap row reads as 03:30, so writing it back cannot give the 02:30 text; every other
        // row must round-trip unchanged.
        if (!text.contains(QLatin1String("-27T02")))
            QCOMPARE(SyncDate::toString(read), text);
    }

    void writingDropsFractions()
    {
        // Fractions are cut off, not rounded: 14:07:09.999 writes as 14:07:09. A UTC value is
        // written in local time, so its text matches the local value it came from.
        QCOMPARE(SyncDate::toString(at(5, 14, 7, 9, 999)), QStringLiteral("2016-03-05T14:07:09"));
        QCOMPARE(SyncDate::toString(at(5, 14, 7, 9).toUTC()), QStringLiteral("2016-03-05T14:07:09"));
    }

    // Each row changes one member of the second element. The number in "Invalid data for
    // activity(n)" follows the member that is not a string: 1 for time_from, 2 for time_to, 3 for
    // created_at, 4 for modified_at. Empty or missing text and unknown members are accepted.
    // is_invoiced takes a bool or 0/1, and other numbers get the (0/1) message. An activity must
    // last at least one whole second and lie in years 1000 to 9999.
    void monthFileChecks_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("message");
        // Undefined marks a member to remove; QJsonValue() would instead insert a JSON null.
        const QJsonValue missing(QJsonValue::Undefined);
        QTest::newRow("time_from number") << "time_from" << QJsonValue(5) << "Invalid data for activity(1)!";
        QTest::newRow("time_to missing") << "time_to" << missing << "Invalid data for activity(2)!";
        QTest::newRow("created_at null") << "created_at" << QJsonValue() << "Invalid data for activity(3)!";
        QTest::newRow("modified_at bool")
            << "modified_at" << QJsonValue(true) << "Invalid data for activity(4)!";
        QTest::newRow("uid empty") << "uid" << QJsonValue("") << "No UID for activity!";
        QTest::newRow("uid missing") << "uid" << missing << "No UID for activity!";
        QTest::newRow("bad start") << "time_from" << QJsonValue("yesterday") << "No start time for activity!";
        QTest::newRow("bad end") << "time_to" << QJsonValue("2016-03-05") << "No end time for activity!";
        QTest::newRow("start after end") << "time_from" << QJsonValue("2016-03-05T15:00:01")
                                         << "Start time for activity is greater than end time";
        QTest::newRow("bad created") << "created_at" << QJsonValue("x")
                                     << "No 'created at' time for activity!";
        QTest::newRow("bad modified")
            << "modified_at" << QJsonValue("x") << "No 'modified at' time for activity!";
        QTest::newRow("text empty") << "text" << QJsonValue("") << "";
        QTest::newRow("text missing") << "text" << missing << "";
        QTest::newRow("text number") << "text" << QJsonValue(1) << "No text for activity!";
        QTest::newRow("invoiced missing")
            << "is_invoiced" << missing << "Invalid invoiced value for activity!";
        QTest::newRow("invoiced text")
            << "is_invoiced" << QJsonValue("1") << "Invalid invoiced value for activity!";
        QTest::newRow("invoiced 2") << "is_invoiced" << QJsonValue(2)
                                    << "Invalid invoiced value for activity (0/1)!";
        QTest::newRow("invoiced -1") << "is_invoiced" << QJsonValue(-1)
                                     << "Invalid invoiced value for activity (0/1)!";
        QTest::newRow("invoiced true") << "is_invoiced" << QJsonValue(true) << "";
        QTest::newRow("invoiced 1") << "is_invoiced" << QJsonValue(1) << "";
        QTest::newRow("start equals end") << "time_from" << QJsonValue("2016-03-05T15:00:00")
                                          << "Invalid activity: it lasts less than one second";
        QTest::newRow("start in the same second") << "time_to" << QJsonValue("2016-03-05T14:07:09")
                                                  << "Invalid activity: it lasts less than one second";
        QTest::newRow("one second") << "time_to" << QJsonValue("2016-03-05T14:07:10") << "";
        QTest::newRow("year 999") << "time_from" << QJsonValue("999-03-05T14:07:09")
                                  << "Invalid activity: it lies outside the years 1000 to 9999";
        QTest::newRow("extra member") << "colour" << QJsonValue("red") << "";
    }
    void monthFileChecks()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, message);
        QJsonObject broken = element(uidB);
        if (value.isUndefined())
            broken.remove(key);
        else
            broken.insert(key, value);
        // the faulty element comes second: it alone is left out and named, the good ones around it stay
        const SyncJson::MonthFile file = SyncJson::readMonthFile(json({element(), broken, element(uidC)}));
        QVERIFY(file.ok());
        // An element without a usable uid is named by its 1-based position, here 2; any other is
        // named by its uid.
        const QString named = broken.value("uid").toString().isEmpty()
                                  ? QStringLiteral("element 2: ")
                                  : QStringLiteral("activity %1: ").arg(uidB);
        QCOMPARE(file.skipped, message.isEmpty() ? QStringList() : QStringList{named + message});
        QCOMPARE(file.activities.size(), message.isEmpty() ? 3 : 2);
    }

    // is_invoiced given as the number 1 reads as true, and every time member reads back as the
    // local time it names.
    void monthFileReadsValues()
    {
        QJsonObject invoiced = element();
        invoiced.insert("is_invoiced", 1);
        const SyncJson::MonthFile file = SyncJson::readMonthFile(json({invoiced}));
        QVERIFY(file.ok());
        const SyncActivityRecord &record = file.activities.first();
        QCOMPARE(record.uid, uidA);
        QCOMPARE(record.text, QStringLiteral("Write offer @Acme #sales"));
        QCOMPARE(record.timeFrom, at(5, 14, 7, 9));
        QCOMPARE(record.timeTo, at(5, 15, 0, 0));
        QCOMPARE(record.createdAt, at(5, 14, 7, 9));
        QCOMPARE(record.modifiedAt, at(5, 15, 0, 0));
        QVERIFY(record.isInvoiced);
    }

    // Only whole-document failures: unparsable text, an object where an array is expected, invalid
    // UTF-8, and nesting 5000 levels deep. All of them share one message start, which is followed
    // by detail.
    void monthFileRefusesBadDocuments_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("not json") << QByteArray("[{") << "Failed to load json file. ";
        QTest::newRow("object") << QByteArray("{}") << "Failed to load json file. ";
        QTest::newRow("invalid UTF-8")
            << QByteArray("[{\"uid\":\"\xff\xfe\"}]") << "Failed to load json file. ";
        QTest::newRow("deep nesting")
            << (QByteArray(5000, '[') + QByteArray(5000, ']')) << "Failed to load json file. ";
    }
    void elementThatIsNoObjectIsSkipped()
    {
        // Replacing the opening bracket puts the number 1 before the good element, so element 1 is
        // skipped and the object after it is still read.
        const SyncJson::MonthFile file = SyncJson::readMonthFile(json({element()}).replace("[", "[1,"));
        QVERIFY(file.ok());
        QCOMPARE(file.skipped, QStringList{QStringLiteral("element 1: Invalid json file content!")});
        QCOMPARE(file.activities.size(), 1);
    }

    void monthFileRefusesBadDocuments()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, messageStart);
        const SyncJson::MonthFile file = SyncJson::readMonthFile(content);
        QVERIFY2(file.error.startsWith(messageStart), qPrintable(file.error));
        // The message must carry detail after its start, unless the start itself ends the sentence
        // with '!'.
        QVERIFY(file.error.size() > messageStart.size() || messageStart.endsWith(QLatin1Char('!')));
        QVERIFY(file.activities.isEmpty());
    }

    // The file is one byte past SyncJson::maxFileSize and holds only zero bytes.
    void hugeFilesAreRefusedUnread()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("2016-03.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(SyncJson::maxFileSize + 1));
        file.close();
        const SyncJson::MonthFile read = SyncJson::readMonthFileAt(path);
        QVERIFY2(read.error.startsWith(QLatin1String("Failed to load json file. ")), qPrintable(read.error));
        // The month reader's error mentions "larger", so it refused the file for its size and not
        // for its zero-byte content.
        QVERIFY(read.error.contains(QLatin1String("larger")));
        QVERIFY(SyncJson::readDeletedIndexAt(path).error.startsWith(
            QLatin1String("Failed to read deleted.json ")));
    }

    // One invalid entry voids the whole index: entries drops to 0, there is no error, and one log
    // line names the uid and deleted_at, printing (null) for missing or null members. Text that
    // fails to parse or is not an array is an error instead. An element that is not an object
    // gives 0 entries and logs nothing.
    void deletedIndex_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("logLine");
        const QByteArray good = "{\"uid\":\"U1\",\"deleted_at\":\"2016-03-05T10:00:05\"}";
        QTest::newRow("two entries") << "[" + good +
                                            ",{\"uid\":\"U2\",\"deleted_at\":\"2016-03-06T10:00:05\"}]"
                                     << "" << 2 << "";
        QTest::newRow("empty array") << QByteArray("[]") << "" << 0 << "";
        QTest::newRow("not json") << QByteArray("nope") << "Failed to read deleted.json " << 0 << "";
        QTest::newRow("object") << QByteArray("{}") << "deleted.json does not contain array of items!" << 0
                                << "";
        QTest::newRow("missing deleted_at")
            << "[" + good + ",{\"uid\":\"U2\"}]"
            << "" << 0 << "Invalid deleted.json entity (uid: U2; deleted_at: (null)).";
        QTest::newRow("null uid")
            << "[" + good + ",{\"uid\":null,\"deleted_at\":\"2016-03-06T10:00:05\"}]"
            << "" << 0 << "Invalid deleted.json entity (uid: (null); deleted_at: 2016-03-06T10:00:05).";
        QTest::newRow("number date") << "[" + good + ",{\"uid\":\"U2\",\"deleted_at\":7}]"
                                     << "" << 0 << "Invalid deleted.json entity (uid: U2; deleted_at: 7).";
        QTest::newRow("bad date") << "[" + good + ",{\"uid\":\"U2\",\"deleted_at\":\"soon\"}]"
                                  << "" << 0
                                  << "Invalid date for deleted.json entity (uid: U2; deleted_at: soon).";
        QTest::newRow("not an object") << "[" + good + ",3]"
                                       << "" << 0 << "";
    }
    void deletedIndex()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        QFETCH(int, entries);
        QFETCH(QString, logLine);
        QStringList log;
        const SyncJson::DeletedIndex index =
            SyncJson::readDeletedIndex(content, [&log](const QString &line) { log.append(line); });
        QVERIFY2(error.isEmpty() ? index.error.isEmpty() : index.error.startsWith(error),
                 qPrintable(index.error));
        QCOMPARE(index.entries.size(), entries);
        QCOMPARE(log, logLine.isEmpty() ? QStringList() : QStringList{logLine});
        if (entries > 0) {
            QCOMPARE(index.entries.first().uid(), QStringLiteral("U1"));
            // deleted_at is read into modifiedAt, here 10:00:05 on the 5th.
            QCOMPARE(index.entries.first().modifiedAt(), at(5, 10, 0, 5));
        }
    }

    // The sync cache is the user's alone, whatever the umask.
    void writtenFilesAreUserOnly()
    {
        QTemporaryDir folder;
        // With umask 0 a plain create would keep group and other bits, so a 0600 result must come
        // from writeFile itself.
        const mode_t previous = umask(0);
        const QString cache = folder.filePath(QStringLiteral("2016-03.json"));
        QString description;
        const bool written = SyncJson::writeFile(cache, "[]", &description);
        // Restored before any check, so a failing QVERIFY cannot leave the process with umask 0.
        umask(previous);
        QVERIFY2(written, qPrintable(description));
        struct stat status = {};
        QCOMPARE(::stat(QFile::encodeName(cache).constData(), &status), 0);
        // Only the permission bits are compared; the file-type bits of st_mode are masked off.
        QCOMPARE(int(status.st_mode & 0777), 0600);
    }

    void writersAreCompactAndReadBack()
    {
        QTemporaryDir folder;
        FakeClock clock;
        auto store = ObjectStore::open(folder.filePath(QStringLiteral("storedata")), clock).valueOr(nullptr);
        Context &context = store->mainContext();
        Activity *activity = context.insertActivity();
        activity->setUid(uidA);
        activity->setText(QStringLiteral("Call \"Ann\" @Acme"));
        // Fractional start and modification times must read back as whole seconds after the round
        // trip.
        activity->setTimeFrom(at(5, 14, 7, 9, 400));
        activity->setTimeTo(at(5, 15, 0, 0));
        activity->setCreatedAt(at(5, 14, 7, 9));
        activity->setModifiedAt(at(5, 15, 0, 0, 900));
        activity->setInvoiced(true);
        const QByteArray month = SyncJson::monthFileJson(QList<Activity *>{activity});
        // The quotes in the text must survive escaping; the compact output holds no newlines and
        // no space after colons.
        QVERIFY(!month.contains('\n') && !month.contains(": "));
        const SyncJson::MonthFile read = SyncJson::readMonthFile(month);
        QVERIFY(read.ok());
        QCOMPARE(read.activities.size(), 1);
        QCOMPARE(read.activities.first().text, activity->text());
        QCOMPARE(read.activities.first().timeFrom, at(5, 14, 7, 9));
        QCOMPARE(read.activities.first().modifiedAt, at(5, 15, 0, 0));
        QVERIFY(read.activities.first().isInvoiced);
        // Exactly seven members per element, the same set element() builds.
        QCOMPARE(QJsonDocument::fromJson(month).array().first().toObject().keys().size(), 7);

        DeletedActivity *tombstone = context.insertDeletedActivity();
        tombstone->setUid(uidB);
        tombstone->setDeletedAt(at(6, 10, 0, 5, 300));
        const QByteArray deleted = SyncJson::deletedIndexJson({tombstone});
        // deleted_at comes before uid, and the 300 ms fraction is dropped.
        QCOMPARE(deleted,
                 QByteArray("[{\"deleted_at\":\"2016-03-06T10:00:05\",\"uid\":\"" + uidB.toUtf8() + "\"}]"));
    }
};

QTEST_GUILESS_MAIN(TestSyncFiles)
#include "tst_SyncFiles.moc"
