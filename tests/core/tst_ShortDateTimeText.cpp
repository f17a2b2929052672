#include "core/entities/Activity.h"
#include "core/time/ShortDateTimeText.h"

#include <QTest>

// The short date and time of long lists, made per day and per time of day, against the text made for
// each moment on its own.
class TestShortDateTimeText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Berlin changes its clocks twice a year; ctest sets the zone.
        QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin"));
    }

    void sameTextAsEachMomentAlone_data()
    {
        QTest::addColumn<QDateTime>("first");
        QTest::addColumn<qint64>("stepMSecs");

        QTest::newRow("over the spring change, uneven steps")
            << QDateTime(QDate(2016, 3, 26), QTime(0, 0)) << qint64(7 * 60'000 + 13'457);
        QTest::newRow("through the repeated autumn hour")
            << QDateTime(QDate(2016, 10, 29), QTime(22, 0)) << qint64(59'999);
        QTest::newRow("across the new year, backwards")
            << QDateTime(QDate(2017, 1, 1), QTime(12, 0)) << qint64(-(41 * 60'000 + 999));
    }
    void sameTextAsEachMomentAlone()
    {
        QFETCH(QDateTime, first);
        QFETCH(qint64, stepMSecs);

        ShortDateTimeText dates;
        QDateTime moment = first;
        for (int i = 0; i < 600; ++i) {
            QCOMPARE(dates.text(moment), Activity::dateStr(moment));
            // The same moment in UTC reads the same.
            QCOMPARE(dates.text(moment.toUTC()), Activity::dateStr(moment));
            moment = moment.addMSecs(stepMSecs);
        }
        QCOMPARE(dates.text(QDateTime()), QString());
    }
};

QTEST_GUILESS_MAIN(TestShortDateTimeText)
#include "tst_ShortDateTimeText.moc"
