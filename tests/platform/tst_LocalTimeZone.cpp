/*
 * Tests how the local zone is named, pinned into TZ and followed when it changes, using a fake
 * system built in a temporary folder. FakeSystem copies real zone files from /usr/share/zoneinfo
 * into its own zoneinfo folder and adds traps around them, and resolvesSystemZone checks each
 * table row against a zone name or the ':'-prefixed path of etc/localtime. The pinning tests set
 * or clear TZ, call pinProcessZone, then check TZ, the C library's offset and Qt's system zone.
 * The watcher tests pin first, then relink etc/localtime and either wait for zoneChanged or wait
 * past the settle time to see that nothing happens.
 */
#include "platform/linux/LocalTimeZone.h"
#include "platform/linux/LocalTimeZoneWatcher.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cstdio>
#include <ctime>

namespace {

// Every zone here must exist on the machine: initTestCase skips the whole class otherwise, and
// FakeSystem copies each one into its zoneinfo folder.
const QStringList RealZones = {QStringLiteral("Europe/Berlin"), QStringLiteral("America/New_York"),
                               QStringLiteral("Asia/Tokyo")};
// Stands for ":<etc>/localtime" in test tables.
const QString Fallback = QStringLiteral("fallback");
// Longer than the watcher's settle time, for checks that nothing happens.
constexpr int QuietMs = 800;

// 2026-01-15 12:00 UTC: winter in every zone used here.
qint64 winterNoon()
{
    // In January Berlin is UTC+1 and New York UTC-5, which gives the 3600 and -5 * 3600 offsets
    // checked below.
    return QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
}

// The offset the C library applies, without the tzset() Qt calls before its own conversions.
long libcOffsetAt(qint64 secsSinceEpoch)
{
    const std::time_t time = secsSinceEpoch;
    std::tm local = {};
    ::localtime_r(&time, &local);
    // tm_gmtoff is seconds east of UTC, so New York at winterNoon gives -18000.
    return local.tm_gmtoff;
}

// Restores TZ (set, empty or unset) when the test ends.
class TzRestorer
{
public:
    // Both the flag and the value are kept because an empty TZ (UTC) and an unset TZ (the system
    // zone) are different states.
    TzRestorer()
        : m_wasSet(qEnvironmentVariableIsSet("TZ"))
        , m_saved(qgetenv("TZ"))
    {}
    ~TzRestorer()
    {
        // tzset() after restoring makes the C library drop the zone the test left loaded.
        if (m_wasSet)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        ::tzset();
    }

private:
    bool m_wasSet;
    QByteArray m_saved;
};

// A system in a temporary folder: <root>/etc for "localtime" and "timezone", <root>/zoneinfo with copies of
// real zone files, and a few traps around it.
class FakeSystem
{
public:
    // Traps: other/zoneinfo holds a real Berlin file outside the configured zone folder,
    // outside/Zone is one reachable by "../", and elsewhere/tokyo is a symlink into zoneinfo for
    // the chain-of-links row.
    FakeSystem()
    {
        QDir root(m_root.path());
        root.mkpath(QStringLiteral("etc"));
        for (const QString &zone : RealZones)
            copyZone(zone, QStringLiteral("zoneinfo/") + zone);
        // zone.tab lies inside the zone folder but is no zone file, for the row that names it in
        // etc/timezone.
        write(QStringLiteral("zoneinfo/zone.tab"), "DE\t+5230+01322\tEurope/Berlin\n");
        copyZone(QStringLiteral("Europe/Berlin"), QStringLiteral("other/zoneinfo/Europe/Berlin"));
        copyZone(QStringLiteral("Europe/Berlin"), QStringLiteral("outside/Zone"));
        root.mkpath(QStringLiteral("elsewhere"));
        QFile::link(path(QStringLiteral("zoneinfo/Asia/Tokyo")), path(QStringLiteral("elsewhere/tokyo")));
    }

    // The fake etc folder and zoneinfo folder, in that order, handed to the code under test
    // instead of the real ones.
    SystemZonePaths paths() const { return {path(QStringLiteral("etc")), path(QStringLiteral("zoneinfo"))}; }
    QString path(const QString &relative) const { return m_root.filePath(relative); }
    // The fallback form a row expects when no zone name can be found, e.g. ":<tmp>/etc/localtime".
    QString fallback() const { return QLatin1Char(':') + path(QStringLiteral("etc/localtime")); }

    // Points etc/localtime at `target` ("@" stands for the root) by renaming a new link over it, as
    // timedatectl does.
    void linkLocaltime(QString target) const
    {
        // Table rows are written before the temporary root exists, so "@/zoneinfo/Europe/Berlin"
        // becomes "<tmp>/zoneinfo/Europe/Berlin" only here.
        target.replace(QLatin1Char('@'), m_root.path());
        const QString staging = path(QStringLiteral("etc/.localtime.new"));
        // QFile::link refuses an existing name, so the link is made under a staging name and
        // rename() swaps it over etc/localtime in one step.
        QVERIFY(QFile::link(target, staging));
        QCOMPARE(
            std::rename(QFile::encodeName(staging), QFile::encodeName(path(QStringLiteral("etc/localtime")))),
            0);
    }

    void copyZone(const QString &zone, const QString &relative) const
    {
        // Creates missing parent folders first, so nested targets such as
        // zoneinfo/America/New_York can be copied.
        QDir(m_root.path()).mkpath(QFileInfo(path(relative)).path());
        // QFile::copy does not overwrite, which is why no table row both links and copies
        // etc/localtime.
        QVERIFY(QFile::copy(QStringLiteral("/usr/share/zoneinfo/") + zone, path(relative)));
    }

    void write(const QString &relative, const QByteArray &content) const
    {
        QDir(m_root.path()).mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private:
    // The whole tree is removed when FakeSystem is destroyed, so each row and test starts from an
    // empty folder.
    QTemporaryDir m_root;
};

} // namespace

class TestLocalTimeZone : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        for (const QString &zone : RealZones) {
            if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + zone))
                QSKIP("needs the system's zone files (tzdata)");
        }
    }

    // Each row sets up etc/localtime by link or by copy (or neither) plus an optional
    // etc/timezone; an expected value of Fallback is turned into system.fallback() when compared.
    void resolvesSystemZone_data()
    {
        QTest::addColumn<QString>("link");            // target of etc/localtime; "@" is the fake root
        QTest::addColumn<QString>("copiedZone");      // else etc/localtime as a copy of this zone's file
        QTest::addColumn<QByteArray>("timezoneFile"); // content of etc/timezone, if any
        QTest::addColumn<QString>("expected");

        QTest::newRow("absolute link") << "@/zoneinfo/Europe/Berlin"
                                       << "" << QByteArray() << "Europe/Berlin";
        QTest::newRow("relative link") << "../zoneinfo/America/New_York"
                                       << "" << QByteArray() << "America/New_York";
        QTest::newRow("chain of links") << "@/elsewhere/tokyo"
                                        << "" << QByteArray() << "Asia/Tokyo";
        QTest::newRow("link wins over timezone file") << "@/zoneinfo/Europe/Berlin"
                                                      << "" << QByteArray("Asia/Tokyo\n") << "Europe/Berlin";
        // The target is a real Berlin file, but it is not under the configured zone folder, so no
        // name is derived from it.
        QTest::newRow("link into a zone folder the C library does not use")
            << "@/other/zoneinfo/Europe/Berlin"
            << "" << QByteArray() << Fallback;
        QTest::newRow("dangling link, timezone file names a zone")
            << "@/zoneinfo/Mars/Olympus"
            << "" << QByteArray("Asia/Tokyo\n") << "Asia/Tokyo";
        // The row expects the spaces and newline around the name in etc/timezone to be ignored.
        QTest::newRow("copied zone file matching timezone file")
            << ""
            << "Asia/Tokyo" << QByteArray("  Asia/Tokyo \n") << "Asia/Tokyo";
        // A copied file gives no name by itself; when etc/timezone names a zone whose file
        // differs, the result falls back.
        QTest::newRow("copied zone file disagreeing with timezone file")
            << ""
            << "Europe/Berlin" << QByteArray("Asia/Tokyo\n") << Fallback;
        QTest::newRow("timezone file names no zone") << ""
                                                     << "" << QByteArray("Nowhere/City\n") << Fallback;
        // "../outside/Zone" resolves to a real zone file, but outside zoneinfo, so it must not be
        // accepted as a name.
        QTest::newRow("timezone file names a zone outside the zone folder")
            << ""
            << "" << QByteArray("../outside/Zone\n") << Fallback;
        QTest::newRow("timezone file names a file that is no zone")
            << ""
            << "" << QByteArray("zone.tab\n") << Fallback;
        QTest::newRow("nothing set up") << ""
                                        << "" << QByteArray() << Fallback;
    }

    void resolvesSystemZone()
    {
        QFETCH(QString, link);
        QFETCH(QString, copiedZone);
        QFETCH(QByteArray, timezoneFile);
        QFETCH(QString, expected);

        FakeSystem system;
        if (!link.isEmpty())
            system.linkLocaltime(link);
        if (!copiedZone.isEmpty())
            system.copyZone(copiedZone, QStringLiteral("etc/localtime"));
        // A null QByteArray means the row has no etc/timezone at all, whereas an empty one would
        // write an empty file.
        if (!timezoneFile.isNull())
            system.write(QStringLiteral("etc/timezone"), timezoneFile);

        QCOMPARE(LocalTimeZone::resolveSystemZone(system.paths()),
                 expected == Fallback ? system.fallback() : expected);
    }

    // The real system's zone resolves to the name Qt reports for it.
    void resolvesRealSystemZoneAsQtDoes()
    {
        TzRestorer restorer;
        // With TZ unset, Qt also derives its system zone from the machine's files, so both sides
        // see the same source.
        qunsetenv("TZ");
        const QString resolved = LocalTimeZone::resolveSystemZone();
        // A leading ':' is the fallback form, which has no zone name to compare with Qt's.
        if (resolved.startsWith(QLatin1Char(':')))
            QSKIP("this system's zone has no name the C library can look up");
        QCOMPARE(resolved.toUtf8(), QTimeZone::systemTimeZoneId());
    }

    void pinsOnlyAnUnsetTz_data()
    {
        QTest::addColumn<bool>("tzSet");
        QTest::addColumn<QByteArray>("tz");

        QTest::newRow("unset") << false << QByteArray();
        QTest::newRow("set by the user") << true << QByteArray("Asia/Tokyo");
        // An empty TZ is still set and must be left alone, even though it selects UTC and not the
        // system zone.
        QTest::newRow("empty, meaning UTC") << true << QByteArray("");
    }

    void pinsOnlyAnUnsetTz()
    {
        QFETCH(bool, tzSet);
        QFETCH(QByteArray, tz);

        TzRestorer restorer;
        FakeSystem system;
        system.linkLocaltime(QStringLiteral("@/zoneinfo/America/New_York"));
        if (tzSet)
            qputenv("TZ", tz);
        else
            qunsetenv("TZ");
        ::tzset();

        // pinProcessZone returns true only when it wrote TZ itself, and isPinnedByProcess agrees
        // with it.
        QCOMPARE(LocalTimeZone::pinProcessZone(system.paths()), !tzSet);
        QCOMPARE(LocalTimeZone::isPinnedByProcess(), !tzSet);
        // TZ is set in every row: either the user's value kept, or the pinned zone name.
        QCOMPARE(qEnvironmentVariableIsSet("TZ"), true);
        if (tzSet) {
            QCOMPARE(qgetenv("TZ"), tz);
            return;
        }
        QCOMPARE(qgetenv("TZ"), QByteArray("America/New_York"));
        // libcOffsetAt does not call tzset, so the -5 h offset shows that the C library had
        // already picked up the pinned zone.
        QCOMPARE(libcOffsetAt(winterNoon()), -5 * 3600L);
        QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("America/New_York"));
    }

    void followsAZoneChange()
    {
        TzRestorer restorer;
        FakeSystem system;
        system.linkLocaltime(QStringLiteral("@/zoneinfo/Europe/Berlin"));
        qunsetenv("TZ");
        // The watcher is created after pinning: leavesAForeignTzAlone shows it does not watch when
        // TZ came from the user.
        QVERIFY(LocalTimeZone::pinProcessZone(system.paths()));
        LocalTimeZoneWatcher watcher(system.paths());
        QVERIFY(watcher.isWatching());
        QSignalSpy changed(&watcher, &LocalTimeZoneWatcher::zoneChanged);
        // Baseline before the change: Berlin is one hour ahead of UTC in January.
        QCOMPARE(QDateTime::fromSecsSinceEpoch(winterNoon()).offsetFromUtc(), 3600);

        system.linkLocaltime(QStringLiteral("@/zoneinfo/America/New_York"));
        // The watcher reports asynchronously after the rename, so the count is polled.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("America/New_York"));
        QCOMPARE(qgetenv("TZ"), QByteArray("America/New_York"));
        QCOMPARE(libcOffsetAt(winterNoon()), -5 * 3600L);
        const QDateTime local = QDateTime::fromSecsSinceEpoch(winterNoon());
        QCOMPARE(local.offsetFromUtc(), -5 * 3600);
        // 12:00 UTC minus 5 hours gives 07:00 on the same day.
        QCOMPARE(local.toString(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("2026-01-15 07:00"));
        QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("America/New_York"));

        // Other changes in the folder, or a new link to the same zone, change nothing.
        system.write(QStringLiteral("etc/hostname"), "box\n");
        // A relative link to the same zone resolves to the same name, so no second signal is
        // expected.
        system.linkLocaltime(QStringLiteral("../zoneinfo/America/New_York"));
        // Waits longer than the watcher's settle time, so a late signal would still be counted.
        QTest::qWait(QuietMs);
        QCOMPARE(changed.count(), 1);
    }

    void leavesAForeignTzAlone_data()
    {
        QTest::addColumn<bool>("userSetTzBeforeStart");

        QTest::newRow("TZ set by the user before start") << true;
        // In this row TZ starts unset and is pinned; the user's value only arrives once the
        // watcher is already running.
        QTest::newRow("TZ changed after the process pinned it") << false;
    }

    void leavesAForeignTzAlone()
    {
        QFETCH(bool, userSetTzBeforeStart);

        TzRestorer restorer;
        FakeSystem system;
        system.linkLocaltime(QStringLiteral("@/zoneinfo/Europe/Berlin"));
        if (userSetTzBeforeStart)
            qputenv("TZ", "Asia/Tokyo");
        else
            qunsetenv("TZ");
        // The result is not checked: it is false in the first row and true in the second.
        LocalTimeZone::pinProcessZone(system.paths());
        LocalTimeZoneWatcher watcher(system.paths());
        // The watcher only watches when the process pinned TZ itself.
        QCOMPARE(watcher.isWatching(), !userSetTzBeforeStart);
        QSignalSpy changed(&watcher, &LocalTimeZoneWatcher::zoneChanged);
        // Changing TZ after the watcher started makes it foreign, so the later relink must not
        // overwrite it.
        if (!userSetTzBeforeStart)
            qputenv("TZ", "Asia/Tokyo");

        system.linkLocaltime(QStringLiteral("@/zoneinfo/America/New_York"));
        QTest::qWait(QuietMs);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Tokyo"));
    }
};

QTEST_GUILESS_MAIN(TestLocalTimeZone)
#include "tst_LocalTimeZone.moc"
