/*
 * Runs the command-line program through runPendulo against a private session bus, where the first
 * call makes the bus start the program's service, and checks each verb's stdout, stderr, exit
 * status and the status shown afterwards. initTestCase points XDG_RUNTIME_DIR and XDG_DATA_HOME
 * into a temporary folder before the bus is created, so the started service inherits them. It then
 * exports the bus address for the runs that follow. The tracking state lives in that one service
 * and carries over between test functions and rows, so each row first replays its own "before"
 * command lines to reach a known state.
 */
#include "ActivatableSessionBus.h"
#include "PenduloRun.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The bus name written into the generated service file; the first call to it makes the private bus
// start the program.
const QString Service = QStringLiteral("com.penduloapp.Pendulo");

// "stop" or "start Write offer @Acme": a command line split at its spaces.
QStringList words(const QString &commandLine)
{
    // SkipEmptyParts drops the empty pieces that doubled spaces would give, so "start  Write"
    // still yields two words; quotes are not understood, so no single argument can hold a space.
    return commandLine.split(u' ', Qt::SkipEmptyParts);
}

} // namespace

// The tracking verbs against the real program on a private session bus, which starts it on the first
// call: their output, messages and exit statuses.
class TestTrackingVerbs : public QObject
{
    Q_OBJECT

private:
    // Holds the folders that stand in for the XDG runtime and data folders; it is declared first,
    // so it is destroyed after the bus and the service it started.
    QTemporaryDir m_home;
    // Created only after the environment is set, because the started program inherits it; it stays
    // null if initTestCase fails before that point, which cleanupTestCase checks.
    std::unique_ptr<ActivatableSessionBus> m_bus;

    // Replays setup command lines and fails the test at the first one that does not succeed,
    // showing its stderr. Exit 3 is accepted only for status lines, because status exits 3 when
    // nothing is tracked. The rows expect "stop" to exit 0 even when nothing is tracked.
    void runAll(const QStringList &commandLines)
    {
        for (const QString &commandLine : commandLines) {
            const PenduloRun run = runPendulo(words(commandLine));
            QVERIFY2(run.exitCode == 0 || (commandLine.startsWith(u"status") && run.exitCode == 3),
                     qPrintable(commandLine + QStringLiteral(": ") + run.err));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Each variable gets a folder of its own name inside the temporary home, e.g.
        // XDG_DATA_HOME becomes <home>/XDG_DATA_HOME, ready for the service to inherit.
        for (const char *folder : {"XDG_RUNTIME_DIR", "XDG_DATA_HOME"}) {
            QVERIFY(QDir(m_home.path()).mkpath(QString::fromLatin1(folder)));
            qputenv(folder, QFile::encodeName(m_home.filePath(QString::fromLatin1(folder))));
        }
        // The generated service file starts the binary from the build's bin folder, with
        // launchFromHelper as its only argument.
        m_bus = std::make_unique<ActivatableSessionBus>(Service, QStringLiteral(PENDULO_BIN_DIR "/pendulo"),
                                                        QStringList{QStringLiteral("launchFromHelper")});
        QString why;
        // A missing or failing dbus-daemon skips the whole test case rather than failing it.
        if (!m_bus->start(&why))
            QSKIP(qPrintable(why));
        // Exported only after start succeeds, so it holds the private bus's address; later runs
        // see it unless a test swaps it.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
    }

    void cleanupTestCase()
    {
        // Fails the test if the service's name is still on the bus after the SIGTERM wait.
        if (m_bus)
            QVERIFY(m_bus->terminateOwner());
    }

    // Each row gives the command lines that set the state, the command under test, its expected
    // exit status, stdout and stderr, and what status prints afterwards. "tracking" stops first,
    // so its start always succeeds. "tracking + stopped" leaves the activity just stopped as the
    // most recent one, ready for toggle and resume.
    void verbsTrackAndAnswer_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("statusAfter");

        const QStringList stopped{QStringLiteral("stop")};
        const QStringList tracking{QStringLiteral("stop"), QStringLiteral("start Write offer @Acme")};
        const QString notTracking = QStringLiteral("Not tracking\n");
        // The time at the front is expected to read 00:00, since each status check follows its
        // start right away.
        const QString writing = QStringLiteral("00:00 Write offer @Acme\n");

        // The words after the verb are joined back with single spaces into one activity text.
        QTest::newRow("start joins its words") << stopped << "start Write offer @Acme" << 0 << ""
                                               << "" << writing;
        QTest::newRow("status while tracking") << tracking << "status" << 0 << writing << "" << writing;
        QTest::newRow("status while not tracking exits 3")
            << stopped << "status" << 3 << notTracking << "" << notTracking;
        QTest::newRow("update") << tracking << "update Call Bob @Acme" << 0 << ""
                                << ""
                                << "00:00 Call Bob @Acme\n";
        QTest::newRow("stop") << tracking << "stop" << 0 << ""
                              << "" << notTracking;
        QTest::newRow("toggle stops") << tracking << "toggle" << 0 << ""
                                      << "" << notTracking;
        // With nothing tracked, toggle resumes the activity that was just stopped.
        QTest::newRow("toggle resumes") << tracking + stopped << "toggle" << 0 << ""
                                        << "" << writing;
        // Without a number, resume takes the most recent activity, which gives the same status as
        // toggle.
        QTest::newRow("resume without N") << tracking + stopped << "resume" << 0 << ""
                                          << "" << writing;
        // show leaves the tracking state as it was and prints nothing.
        QTest::newRow("show main") << stopped << "show" << 0 << ""
                                   << "" << notTracking;
        QTest::newRow("show report") << stopped << "show report" << 0 << ""
                                     << "" << notTracking;
        QTest::newRow("show preferences") << stopped << "show preferences" << 0 << ""
                                          << "" << notTracking;

        // Refusals exit 1 and print a message prefixed with "pendulo <verb>: ", and the status
        // afterwards shows the state unchanged.
        QTest::newRow("refused: start while tracking")
            << tracking << "start Call Bob" << 1 << ""
            << "pendulo start: Stop previous activity before tracking new!\n"
            << writing;
        QTest::newRow("refused: update while not tracking")
            << stopped << "update Call Bob" << 1 << ""
            << "pendulo update: Can not update. Not tracking...\n"
            << notTracking;
        QTest::newRow("refused: no such recent activity") << stopped << "resume 40" << 1 << ""
                                                          << "pendulo resume: No recent activity number 40.\n"
                                                          << notTracking;

        // Misuse exits 2, and the status afterwards equals the state the row set up.
        QTest::newRow("misuse: start without text")
            << stopped << "start" << 2 << ""
            << "pendulo start: missing argument; see 'pendulo start --help'\n"
            << notTracking;
        QTest::newRow("misuse: resume N not a number")
            << stopped << "resume two" << 2 << ""
            << "pendulo resume: N must be a whole number from 1, not \"two\"\n"
            << notTracking;
        // 0 is rejected like a non-number, because N counts from 1.
        QTest::newRow("misuse: resume 0") << stopped << "resume 0" << 2 << ""
                                          << "pendulo resume: N must be a whole number from 1, not \"0\"\n"
                                          << notTracking;
        QTest::newRow("misuse: unknown window")
            << stopped << "show sync" << 2 << ""
            << "pendulo show: unknown window \"sync\"; choose main, report or preferences\n"
            << notTracking;
        QTest::newRow("misuse: stop with an argument") << tracking << "stop now" << 2 << ""
                                                       << "pendulo stop: unexpected argument \"now\"\n"
                                                       << writing;
        // An unknown option fails with the verb prefix, even on a verb that would otherwise
        // succeed.
        QTest::newRow("misuse: unknown option") << tracking << "status --yaml" << 2 << ""
                                                << "pendulo status: Unknown option 'yaml'.\n"
                                                << writing;
    }

    void verbsTrackAndAnswer()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, command);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, statusAfter);
        // runAll fails the row itself if the setup does not succeed, so any mismatch below belongs
        // to the command under test.
        runAll(before);

        const PenduloRun run = runPendulo(words(command));
        // stderr is compared first, so a failure shows the message that explains it.
        QCOMPARE(run.err, err);
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, exitCode);
        // A separate status run reads the state back from the service, so the command's effect, or
        // the lack of one, is checked apart from its own output.
        QCOMPARE(runPendulo({QStringLiteral("status")}).out, statusAfter);
    }

    void statusAsJsonForStatusBars()
    {
        // The #sales tag checks that tags stay part of the activity text in the JSON.
        runAll({QStringLiteral("stop"), QStringLiteral("start Write offer @Acme #sales")});
        PenduloRun run = runPendulo({QStringLiteral("status"), QStringLiteral("--json")});
        QCOMPARE(run.exitCode, 0);
        // The JSON must be exactly one line ending in a newline, so it can be read line by line.
        QVERIFY(run.out.endsWith(u'\n') && run.out.count(u'\n') == 1);
        QJsonObject object = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(object.value(u"tracking").toBool(), true);
        QCOMPARE(object.value(u"activity").toString(), QStringLiteral("Write offer @Acme #sales"));
        QCOMPARE(object.value(u"text").toString(), QStringLiteral("00:00 Write offer @Acme #sales"));
        QCOMPARE(object.value(u"class").toString(), QStringLiteral("tracking"));
        // elapsed falls back to -1 when the key is missing or not an integer, so this check also
        // proves the key is present.
        QVERIFY(QDateTime::fromString(object.value(u"start").toString(), Qt::ISODate).isValid());
        QVERIFY(object.value(u"elapsed").toInteger(-1) >= 0);

        runAll({QStringLiteral("stop")});
        run = runPendulo({QStringLiteral("status"), QStringLiteral("--json")});
        // With nothing tracked, status still prints JSON but exits 3, just as the text form does.
        QCOMPARE(run.exitCode, 3);
        object = QJsonDocument::fromJson(run.out.toUtf8()).object();
        // A default of true makes a missing key fail the comparison.
        QCOMPARE(object.value(u"tracking").toBool(true), false);
        QCOMPARE(object.value(u"text").toString(), QStringLiteral("Not tracking"));
        QCOMPARE(object.value(u"class").toString(), QStringLiteral("stopped"));
    }

    void withoutSessionBusEachVerbSaysSo_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *command : {"start Write offer", "update Write offer", "stop", "toggle", "resume 2",
                                    "status", "status --json", "show report"})
            QTest::newRow(command) << QString::fromLatin1(command);
    }

    void withoutSessionBusEachVerbSaysSo()
    {
        QFETCH(QString, command);
        const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // Points the bus address at a socket path in the temporary home that was never created, so
        // no connection can succeed.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_home.filePath(u"no-bus"_qs)));
        const PenduloRun run = runPendulo(words(command));
        // Restored right after the run, before any QCOMPARE can return early, so later tests still
        // reach the private bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        // The message names the verb, which is the first word of the command line, e.g. "pendulo
        // status: ..." for "status --json".
        QCOMPARE(run.err,
                 QStringLiteral("pendulo %1: no session bus is reachable; this command needs a desktop "
                                "session\n")
                     .arg(words(command).constFirst()));
    }

    void everyVerbHasHelp_data()
    {
        QTest::addColumn<QString>("verb");
        for (const char *verb : {"start", "update", "stop", "toggle", "resume", "status", "show"})
            QTest::newRow(verb) << QString::fromLatin1(verb);
    }

    void everyVerbHasHelp()
    {
        QFETCH(QString, verb);
        const PenduloRun run = runPendulo({verb, QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(QStringLiteral("Usage: pendulo %1").arg(verb)), qPrintable(run.out));
        // The top-level help must list each verb indented by two spaces and followed by a space,
        // e.g. "  resume ".
        QVERIFY(runPendulo({QStringLiteral("--help")}).out.contains(QStringLiteral("  %1 ").arg(verb)));
    }
};

QTEST_GUILESS_MAIN(TestTrackingVerbs)
#include "tst_TrackingVerbs.moc"
