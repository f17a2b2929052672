/*
 * Feeds argument lists to LaunchArguments and checks the two things it extracts: whether the exact
 * word launchFromHelper is present, and which arguments are penduloapp URLs, compared as fully
 * encoded strings.
 */
#include "app/LaunchArguments.h"

#include <QTest>

// What a start of `pendulo` asks for.
class TestLaunchArguments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recognised_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("fromHelper");
        QTest::addColumn<QStringList>("urls");
        QTest::newRow("plain start") << QStringList() << false << QStringList();
        QTest::newRow("login helper") << QStringList{"launchFromHelper"} << true << QStringList();
        QTest::newRow("Dropbox return")
            << QStringList{"penduloapp://dropbox#access_token=a%20b&uid=1"} << false
            << QStringList{"penduloapp://dropbox#access_token=a%20b&uid=1"};
        // The scheme is matched regardless of case, and the expected string shows it comes back in
        // lower case.
        QTest::newRow("scheme in capitals")
            << QStringList{"PenduloApp://dropbox#x"} << false << QStringList{"penduloapp://dropbox#x"};
        QTest::newRow("other schemes ignored")
            << QStringList{"https://example.com", "file:///etc/passwd"} << false << QStringList();
        // Only the exact spelling counts: a lower-case word, the bare scheme without a colon and a
        // dashed option are all ignored.
        QTest::newRow("near misses ignored")
            << QStringList{"launchfromhelper", "penduloapp", "--launchFromHelper"} << false << QStringList();
    }
    void recognised()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, fromHelper);
        QFETCH(QStringList, urls);
        const LaunchArguments launch(arguments);
        QCOMPARE(launch.isLaunchFromHelper(), fromHelper);
        QStringList found;
        // FullyEncoded keeps %20 as written, so the expected strings compare character for
        // character.
        for (const QUrl &url : launch.penduloUrls())
            found.append(url.toString(QUrl::FullyEncoded));
        QCOMPARE(found, urls);
    }
};

QTEST_GUILESS_MAIN(TestLaunchArguments)
#include "tst_LaunchArguments.moc"
