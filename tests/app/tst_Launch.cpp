/*
 * Runs the built pendulo binary as a child process and checks it from outside. It should stay up
 * until SIGTERM and then exit with code 0. Once the first instance's socket file exists, a second
 * start should exit 0 while the first keeps running. Unknown options should end with code 2 and a
 * one-line message, and a start without a display should exit 1 naming the command-line verbs.
 * Every start sets XDG_RUNTIME_DIR to the fixture's temporary folder, which is also where the
 * socket is looked for.
 */
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The real `pendulo` program starts offscreen, quits cleanly when the session asks it to, and stays
// the only one.
class TestLaunch : public QObject
{
    Q_OBJECT

private:
    // Created once per test object, so every test function shares this folder and any socket file
    // left in it.
    QTemporaryDir m_runtime; // its own runtime folder: never meets a Pendulo the user runs

    // Starts the binary with the system environment plus XDG_RUNTIME_DIR pointed at m_runtime, and
    // forwards the child's output so its messages show in the test log. QVERIFY2 here returns only
    // from this helper, reporting the process error string on a failed start.
    void start(QProcess &pendulo, const QStringList &arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        pendulo.setProcessEnvironment(environment);
        pendulo.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        // PENDULO_BIN_DIR is a string macro joined to "/pendulo" by literal concatenation at
        // compile time.
        pendulo.start(QStringLiteral(PENDULO_BIN_DIR "/pendulo"), arguments);
        QVERIFY2(pendulo.waitForStarted(10000), qPrintable(pendulo.errorString()));
    }

    // Sends SIGTERM to the child's pid, then requires a normal exit with code 0 within ten
    // seconds; dying on the signal would show as CrashExit or a nonzero code.
    static void terminate(QProcess &pendulo)
    {
        ::kill(static_cast<pid_t>(pendulo.processId()), SIGTERM);
        QVERIFY(pendulo.waitForFinished(10000));
        QCOMPARE(pendulo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(pendulo.exitCode(), 0);
    }

private Q_SLOTS:
    void startsAndQuitsCleanlyOnTermination()
    {
        QProcess pendulo;
        start(pendulo);
        // Still running after start-up: it did not crash or exit on its own.
        QVERIFY(!pendulo.waitForFinished(1500));
        terminate(pendulo);
    }

    void secondStartLeavesTheFirstRunning()
    {
        QProcess first;
        start(first);
        // The socket name is fixed, so waiting for the file makes sure the second start meets a
        // first instance that has already created its socket.
        const QString socket = m_runtime.filePath(QStringLiteral("com.penduloapp.Pendulo.socket"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);

        QProcess second;
        start(second);
        // The second start must end on its own with code 0, and the first must still be Running
        // afterwards.
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        terminate(first);
    }

    void unknownOptionsSaySoInsteadOfStarting_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("long") << "--foo";
        QTest::newRow("short") << "-x";
        // Close to a Qt option but not one, so it must be reported like any other unknown option.
        QTest::newRow("a Qt option misspelt") << "--platforms";
        QTest::newRow("with a value") << "--tracking=yes";
    }

    void unknownOptionsSaySoInsteadOfStarting()
    {
        QFETCH(QString, option);
        QProcess pendulo;
        start(pendulo, {option});
        QVERIFY(pendulo.waitForFinished(10000));
        // Code 2 keeps this case apart from the code 1 of a missing graphical session, and the
        // message must match exactly, trailing newline included.
        QCOMPARE(pendulo.exitCode(), 2);
        QCOMPARE(QString::fromUtf8(pendulo.readAllStandardError()),
                 QStringLiteral("pendulo: unknown option '%1'; see 'pendulo --help'\n").arg(option));
    }

    void withoutAGraphicalSessionItNamesTheVerbs()
    {
        QProcess pendulo;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removing all three variables leaves the program no display to open; output is not
        // forwarded here, so standard error can be read afterwards.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        pendulo.setProcessEnvironment(environment);
        pendulo.start(QStringLiteral(PENDULO_BIN_DIR "/pendulo"));
        QVERIFY(pendulo.waitForFinished(10000));
        QCOMPARE(pendulo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(pendulo.exitCode(), 1);
        const QString err = QString::fromUtf8(pendulo.readAllStandardError());
        // Exactly one newline, so the whole message is a single line.
        QCOMPARE(err.count(u'\n'), 1);
        QVERIFY2(err.startsWith(QStringLiteral("pendulo: the desktop program needs a graphical session")),
                 qPrintable(err));
        QVERIFY(err.contains(QStringLiteral("start, stop, status")));
    }
};

QTEST_GUILESS_MAIN(TestLaunch)
#include "tst_Launch.moc"
