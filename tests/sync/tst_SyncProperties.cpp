#include "SyncComputer.h"

#include "core/entities/Activity.h"
#include "core/store/Context.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Texts from pieces that JSON and the store must carry unchanged; an empty one included.
QString randomText(QRandomGenerator &random)
{
    static const QStringList pieces{
        QStringLiteral("\""),     QStringLiteral("\\"),     QStringLiteral("/"),
        QStringLiteral("\n"),     QStringLiteral("\r"),     QStringLiteral("\t"),
        QStringLiteral("\u0001"), QStringLiteral("\u001F"), QStringLiteral(" "),
        QStringLiteral("🎉"),      QStringLiteral("Ärger"),  QStringLiteral("読む"),
        QStringLiteral("@Acme"),  QStringLiteral("#dev"),   QStringLiteral("#Dev"),
        QStringLiteral("word"),   QStringLiteral("\u2028"), QStringLiteral("\uFEFF"),
        QStringLiteral("\u00A0")};
    QString text;
    const int count = random.bounded(0, 8);
    for (int i = 0; i < count; ++i)
        text += pieces.at(random.bounded(pieces.size()));
    return text;
}

// A local time anywhere in the years the activity rules allow, with milliseconds. Hour 2 is left out:
// the night clocks go back it happens twice, and files of wall-clock times cannot tell the two apart.
QDateTime randomLocalTime(QRandomGenerator &random)
{
    const int year = random.bounded(4) == 0 ? random.bounded(1000, 10000) : random.bounded(1990, 2040);
    const QDate date(year, random.bounded(1, 13), random.bounded(1, 29));
    int hour = random.bounded(0, 23);
    if (hour >= 2)
        ++hour;
    return QDateTime(date, QTime(hour, random.bounded(60), random.bounded(60), random.bounded(1000)));
}

} // namespace

// Properties over generated activities: whatever the store accepts reaches another computer exactly.
class TestSyncProperties : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storedActivitiesSyncExactly_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u, 20161030u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    void storedActivitiesSyncExactly()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        QTemporaryDir folder;
        FakeClock clock(QDateTime(QDate(2016, 3, 14), QTime(9, 0)));
        auto remote = std::make_shared<InMemoryRemote>();
        SyncComputer first(folder.filePath(QStringLiteral("first")), remote, clock);
        SyncComputer second(folder.filePath(QStringLiteral("second")), remote, clock);

        int stored = 0;
        for (int i = 0; i < 60; ++i) {
            Context &context = first.context();
            Activity *activity = context.insertActivity();
            const QDateTime from = randomLocalTime(random);
            activity->setText(randomText(random));
            activity->setTimeFrom(from);
            // Mostly sensible spans, sometimes below a second or reversed: the store decides.
            activity->setTimeTo(from.addMSecs(random.bounded(-2000, 3 * 24 * 3600 * 1000)));
            activity->setInvoiced(random.bounded(2) == 1);
            if (context.save())
                ++stored;
            else
                context.rollback();
        }
        QVERIFY(stored > 40);

        const SyncComputer::Result up = first.sync();
        QVERIFY2(up.completed(), qPrintable(up.log.join(QLatin1Char('\n'))));
        const SyncComputer::Result down = second.sync();
        QVERIFY2(down.completed(), qPrintable(down.log.join(QLatin1Char('\n'))));
        QCOMPARE(second.snapshot(), first.snapshot());
        QCOMPARE(second.snapshot().size(), stored);
    }
};

QTEST_GUILESS_MAIN(TestSyncProperties)
#include "tst_SyncProperties.moc"
