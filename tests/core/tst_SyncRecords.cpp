/*
 * Tests the read queries used during sync: months that have activities, counting and listing one
 * month's activities with one given object left out, and fetching activities and tombstones by
 * uid. Each test saves activities through a fixture context and then reads through SyncRecords.
 * Any query failure is collected in one PdError, which is checked at the end of the test.
 */
#include "StoreFixture.h"

#include "core/entities/Activity.h"
#include "core/store/Context.h"
#include "core/store/SyncRecords.h"
#include "core/time/PDMonthDateRange.h"

#include <QTest>

// The queries a sync run reads the store with.
class TestSyncRecords : public QObject
{
    Q_OBJECT

    static QStringList texts(const QList<Activity *> &activities)
    {
        QStringList out;
        for (const Activity *activity : activities)
            out.append(activity->text());
        return out;
    }

    // The value of a query; a failure is kept in `error` and gives an empty value.
    template <class T> static T valueOf(const PdResult<T> &result, PdError *error)
    {
        // On failure the error is kept and T() returned, so the comparisons go on and the final
        // check of the error reports the failure.
        if (result)
            return result.value();
        *error = result.error();
        return T();
    }

private Q_SLOTS:
    void monthBoundaries()
    {
        StoreFixture fixture;
        Context &context = fixture.context();
        // Half a second before midnight, still inside February's last second.
        const QDateTime lastSecondOfFebruary = QDateTime(QDate(2016, 2, 29), QTime(23, 59, 59, 500));
        // Saved below as "tracked"; its id is the one left out further down.
        const QDateTime firstOfMarch = QDateTime(QDate(2016, 3, 1), QTime(0, 0));
        const QDateTime lastOfMarch = QDateTime(QDate(2016, 3, 31), QTime(23, 59, 59, 999));
        StoreFixture::saveActivity(context, QStringLiteral("february"), lastSecondOfFebruary,
                                   lastSecondOfFebruary.addSecs(60));
        Activity *tracked = StoreFixture::saveActivity(context, QStringLiteral("tracked"), firstOfMarch,
                                                       firstOfMarch.addSecs(60));
        StoreFixture::saveActivity(context, QStringLiteral("march"), lastOfMarch, lastOfMarch.addSecs(60));
        StoreFixture::saveActivity(context, QStringLiteral("april"), firstOfMarch.addMonths(1),
                                   firstOfMarch.addMonths(1).addSecs(60));

        SyncRecords records(context);
        PdError error;
        // One month per distinct start month, in ascending order; March holds two of the four
        // activities.
        QCOMPARE(valueOf(records.monthsWithActivities(), &error), QList<int>({201602, 201603, 201604}));
        const PDMonthDateRange march = *PDMonthDateRange::withYear(2016, 3);
        // A start within the fraction of the month's last second belongs to the month.
        QCOMPARE(valueOf(records.countActivitiesOfMonth(march), &error), 2);
        // An invalid ObjectId leaves nothing out, so both March activities come back.
        QCOMPARE(texts(valueOf(records.activitiesOfMonth(march, ObjectId()), &error)).size(), 2);
        // Passing the "tracked" activity's id leaves that activity out, so only "march" remains.
        QCOMPARE(texts(valueOf(records.activitiesOfMonth(march, tracked->objectId()), &error)),
                 QStringList({QStringLiteral("march")}));
        // The start at 23:59:59.500 on 29 February still counts for February.
        QCOMPARE(valueOf(records.countActivitiesOfMonth(*PDMonthDateRange::withYear(2016, 2)), &error), 1);
        QVERIFY(!error);
    }

    void uidsInBatches()
    {
        StoreFixture fixture;
        Context &context = fixture.context();
        const QDateTime nine(QDate(2016, 3, 5), QTime(9, 0));
        Activity *a = StoreFixture::saveActivity(context, QStringLiteral("a"), nine, nine.addSecs(60));
        Activity *b = StoreFixture::saveActivity(context, QStringLiteral("b"), nine, nine.addSecs(60));
        SyncRecords records(context);
        PdError error;
        // The uid with no activity is skipped without an error.
        QCOMPARE(texts(valueOf(records.activitiesWithUids({a->uid(), b->uid(), QStringLiteral("missing")}),
                               &error)),
                 QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(valueOf(records.activitiesWithUid(b->uid()), &error), QList<Activity *>({b}));
        // Nothing has been deleted, so there are no tombstones to find or to count.
        QVERIFY(valueOf(records.tombstonesWithUids({a->uid()}), &error).isEmpty());
        QCOMPARE(valueOf(records.countUnsyncedTombstones(), &error), 0);
        QVERIFY(!error);
    }
};

QTEST_GUILESS_MAIN(TestSyncRecords)
#include "tst_SyncRecords.moc"
