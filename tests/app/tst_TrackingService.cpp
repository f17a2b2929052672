/*
 * Starts the tracking program on a private session bus that launches it on the first call, then
 * checks each method of the tracking interface by its replies, by Status and by the
 * TrackingChanged signals that a SignalRecorder collects. initTestCase must run first: it points
 * the XDG folders at a temporary home, orders the recent list by text and starts the bus. The test
 * slots then run in the order they are declared, against one running program, so the tracking
 * tests start with Stop to reach a known state. The helpers call, expectDone, status and run wrap
 * blocking method calls, and members turns introspection XML into a sorted list for comparing.
 */
#include "ActivatableSessionBus.h"

#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Bus name, object path and interface that every call in this file addresses.
const QString Service = QStringLiteral("com.penduloapp.Pendulo");
const QString Path = QStringLiteral("/com/penduloapp/Pendulo");
const QString Interface = QStringLiteral("com.penduloapp.Pendulo.Tracking");
// Error name that each refused call must carry.
const QString Refused = QStringLiteral("com.penduloapp.Pendulo.Error.Refused");

// Methods and signals of the tracking interface in an introspection document: "method Start(in s)".
QStringList members(const QByteArray &xml)
{
    QStringList found;
    QXmlStreamReader reader(xml);
    // Set on each interface start tag and true only for the tracking interface, so the members of
    // other interfaces, such as Introspectable, are skipped.
    bool inInterface = false;
    // Holds "method Name" or "signal Name" from the member's start tag until its end tag, where it
    // is joined with the collected arguments.
    QString current;
    QStringList arguments;
    while (!reader.atEnd()) {
        reader.readNext();
        const QStringView element = reader.name();
        if (reader.isStartElement() && element == u"interface")
            inInterface = reader.attributes().value(QStringLiteral("name")) == Interface;
        if (!inInterface)
            continue;
        if (reader.isStartElement() && (element == u"method" || element == u"signal")) {
            current =
                element.toString() + u' ' + reader.attributes().value(QStringLiteral("name")).toString();
            // Each member starts with no arguments, so the arguments of one member never leak into
            // the next.
            arguments.clear();
        } else if (reader.isStartElement() && element == u"arg") {
            const QString direction = reader.attributes().value(QStringLiteral("direction")).toString();
            // An arg with direction "in" and type "s" gives "in s"; an arg with no direction, as
            // signal args have, gives just its type.
            arguments.append((direction.isEmpty() ? QString() : direction + u' ') +
                             reader.attributes().value(QStringLiteral("type")).toString());
        } else if (reader.isEndElement() && (element == u"method" || element == u"signal")) {
            // A method Start with one string argument becomes "method Start(in s)".
            found.append(QStringLiteral("%1(%2)").arg(current, arguments.join(u',')));
        } else if (reader.isEndElement() && element == u"interface") {
            inInterface = false;
        }
    }
    // Sorting makes the comparison independent of the order in which each document lists its
    // members.
    found.sort();
    return found;
}

} // namespace

// Receives the program's TrackingChanged signals.
class SignalRecorder : public QObject
{
    Q_OBJECT

public:
    // One list per received signal, holding the signal's arguments in order.
    QList<QVariantList> received;

public Q_SLOTS:
    void record(const QDBusMessage &message) { received.append(message.arguments()); }
};

// The real program on a private session bus, started by the bus from a service file as the installed
// one does: every method of the tracking interface, its signal and its refusals.
class TestTrackingService : public QObject
{
    Q_OBJECT

private:
    // Holds the XDG folders; QTemporaryDir removes it when the test object is destroyed.
    QTemporaryDir m_home;
    // Created in initTestCase only after the environment is set; cleanupTestCase checks it,
    // because it stays null if initTestCase stops before creating it.
    std::unique_ptr<ActivatableSessionBus> m_bus;
    SignalRecorder m_signals;

    QDBusMessage call(const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(Service, Path, Interface, method);
        message.setArguments(arguments);
        // Blocks for up to 60000 ms, which leaves time for the bus to launch the program on the
        // first call.
        return m_bus->connection().call(message, QDBus::Block, 60000);
    }

    void expectDone(const QString &method, const QVariantList &arguments = {})
    {
        const QDBusMessage reply = call(method, arguments);
        // A failure here returns only from this helper, so callers that go on must check
        // QTest::currentTestFailed, as run does.
        QVERIFY2(
            reply.type() == QDBusMessage::ReplyMessage,
            qPrintable(QStringLiteral("%1: %2 %3").arg(method, reply.errorName(), reply.errorMessage())));
    }

    QVariantList status()
    {
        const QDBusMessage reply = call(QStringLiteral("Status"));
        // An error reply gives an empty list, so comparisons against the four-value state fail
        // instead of reading missing values.
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments() : QVariantList();
    }

    // Runs the calls, each of which must succeed.
    void run(const QStringList &calls)
    {
        for (const QString &entry : calls) {
            // The method is split off at the first space only: "Start Plan week" gives method
            // Start with the argument "Plan week".
            const qsizetype space = entry.indexOf(u' ');
            const QString method = space < 0 ? entry : entry.left(space);
            const QString argument = space < 0 ? QString() : entry.mid(space + 1);
            QVariantList arguments;
            // Resume takes a number, so "Resume 2" sends the integer 2; an entry with no space,
            // such as "Stop", sends no argument because its argument is null.
            if (method == u"Resume")
                arguments.append(argument.toInt());
            else if (!argument.isNull())
                arguments.append(argument);
            expectDone(method, arguments);
            // Stops the remaining calls once one has failed, since the failure inside expectDone
            // did not leave this loop.
            if (QTest::currentTestFailed())
                return;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Its own runtime, data and settings folders: the program never meets a Pendulo the user runs,
        // nor the activities of an earlier run. The recent list in the order of its texts is the
        // same however close together the activities started.
        QVERIFY(m_home.isValid());
        for (const char *folder : {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            QVERIFY(QDir(m_home.path()).mkpath(QString::fromLatin1(folder)));
            qputenv(folder, QFile::encodeName(m_home.filePath(QString::fromLatin1(folder))));
        }
        // The temporary QSettings writes the file when it is destroyed at the end of this
        // statement, before the program is started.
        QSettings(m_home.filePath(QStringLiteral("XDG_CONFIG_HOME/Pendulo/Pendulo.conf")),
                  QSettings::IniFormat)
            .setValue(QStringLiteral("recentItemsOrderedBy"), QStringLiteral("text"));
        m_bus = std::make_unique<ActivatableSessionBus>(Service, QStringLiteral(PENDULO_BIN_DIR "/pendulo"),
                                                        QStringList{QStringLiteral("launchFromHelper")});
        QString why;
        // Without a working private bus the whole test case is skipped, with the reason the bus
        // gave.
        if (!m_bus->start(&why))
            QSKIP(qPrintable(why));
        // Connected once for the whole run, so m_signals keeps collecting across the test slots;
        // each test clears or counts as it needs.
        QVERIFY(m_bus->connection().connect(Service, Path, Interface, QStringLiteral("TrackingChanged"),
                                            &m_signals, SLOT(record(QDBusMessage))));
    }

    void cleanupTestCase()
    {
        // Only when the bus was created; this ends the program the bus launched.
        if (m_bus)
            QVERIFY(m_bus->terminateOwner());
    }

    // Runs first: nothing owns the name until a call arrives.
    void aCallStartsTheProgramWhenItIsNotRunning()
    {
        // Zero means nothing owns the name yet; this holds only because this slot is declared
        // first, and slots run in declaration order.
        QCOMPARE(m_bus->ownerProcessId(), 0);
        const QVariantList state = status();
        // The stopped state: not tracking, an empty text, an empty start and zero.
        QCOMPARE(state, (QVariantList{false, QString(), QString(), qlonglong(0)}));
        QVERIFY(m_bus->ownerProcessId() > 0);
    }

    void servesTheDescribedInterface()
    {
        QFile description(
            QStringLiteral(PENDULO_SOURCE_DIR "/data/dbus/com.penduloapp.Pendulo.Tracking.xml"));
        QVERIFY(description.open(QIODevice::ReadOnly));
        const QDBusMessage reply = m_bus->connection().call(QDBusMessage::createMethodCall(
            Service, Path, QStringLiteral("org.freedesktop.DBus.Introspectable"),
            QStringLiteral("Introspect")));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const QStringList described = members(description.readAll());
        // Guards the comparison below: if the file parsed to nothing, an empty introspection
        // result would otherwise match it.
        QCOMPARE(described.size(), 10);
        // The Introspect reply carries the XML as its first argument.
        QCOMPARE(members(reply.arguments().value(0).toString().toUtf8()), described);
    }

    void startUpdateAndStopReportTheStateAndSignalIt()
    {
        run({QStringLiteral("Stop")});
        // Drops the signal of that Stop, so the counts below start from zero.
        m_signals.received.clear();

        // One second earlier, so a start time reported without milliseconds still does not fall
        // before this moment.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        expectDone(QStringLiteral("Start"), {QStringLiteral("Write offer @Acme #sales")});
        QVariantList state = status();
        QCOMPARE(state.value(0).toBool(), true);
        QCOMPARE(state.value(1).toString(), QStringLiteral("Write offer @Acme #sales"));
        const QDateTime start = QDateTime::fromString(state.value(2).toString(), Qt::ISODate);
        QVERIFY2(start.isValid() && start >= before && start <= QDateTime::currentDateTime(),
                 qPrintable(state.value(2).toString()));
        // An ISO date that ends in Z or carries no offset fails here; the start must carry a
        // numeric offset with a plus sign.
        QVERIFY2(state.value(2).toString().contains(u'+'), "the start carries its offset from UTC");
        // Right after Start, the fourth value is between 0 and 59.
        QVERIFY(state.value(3).toLongLong() >= 0 && state.value(3).toLongLong() < 60);
        // The signal arrives asynchronously; QTRY_COMPARE processes events until it arrives or a
        // timeout passes.
        QTRY_COMPARE(m_signals.received.size(), 1);
        // Only the first three values are compared, since the fourth can differ between the signal
        // and the later Status call.
        QCOMPARE(m_signals.received.constLast().mid(0, 3), state.mid(0, 3));

        expectDone(QStringLiteral("Update"), {QStringLiteral("Call Bob @Acme")});
        QCOMPARE(status().value(1).toString(), QStringLiteral("Call Bob @Acme"));
        // An unchanged start time shows that Update renamed the running activity instead of
        // starting a new one.
        QCOMPARE(status().value(2), state.value(2)); // the same activity goes on
        QTRY_COMPARE(m_signals.received.size(), 2);
        QCOMPARE(m_signals.received.constLast().value(1).toString(), QStringLiteral("Call Bob @Acme"));

        expectDone(QStringLiteral("Stop"));
        QCOMPARE(status(), (QVariantList{false, QString(), QString(), qlonglong(0)}));
        QTRY_COMPARE(m_signals.received.size(), 3);
        QCOMPARE(m_signals.received.constLast(), (QVariantList{false, QString(), QString(), qlonglong(0)}));
    }

    void toggleAndResumeStartRecentActivities_data()
    {
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<QString>("text");

        // Every row replays this history first, so rows do not depend on the state the previous
        // row left; the recent list still holds what earlier tests tracked.
        const QStringList history{QStringLiteral("Stop"), QStringLiteral("Start Plan week @Home"),
                                  QStringLiteral("Stop"), QStringLiteral("Start Fix bug @Acme"),
                                  QStringLiteral("Stop")};
        // Listed by text: Plan week, Fix bug, then what earlier tests tracked.
        QTest::newRow("toggle resumes the first recent activity")
            << history + QStringList{QStringLiteral("Toggle")} << true << QStringLiteral("Plan week @Home");
        // The second Toggle stops the activity that the first Toggle resumed.
        QTest::newRow("toggle stops")
            << history + QStringList{QStringLiteral("Toggle"), QStringLiteral("Toggle")} << false
            << QString();
        QTest::newRow("resume 1 is the first")
            << history + QStringList{QStringLiteral("Resume 1")} << true << QStringLiteral("Plan week @Home");
        QTest::newRow("resume 2 is the second")
            << history + QStringList{QStringLiteral("Resume 2")} << true << QStringLiteral("Fix bug @Acme");
        // The first Resume 1 starts Plan week; while it runs, the count skips it, so the second
        // Resume 1 picks Fix bug, and this must succeed even while tracking.
        QTest::newRow("while tracking, the running activity is not counted")
            << history + QStringList{QStringLiteral("Resume 1"), QStringLiteral("Resume 1")} << true
            << QStringLiteral("Fix bug @Acme");
        // run requires every call to succeed, so this row fails if Stop while stopped is refused.
        QTest::newRow("stop while not tracking is no error")
            << history + QStringList{QStringLiteral("Stop")} << false << QString();
    }

    void toggleAndResumeStartRecentActivities()
    {
        QFETCH(QStringList, calls);
        QFETCH(bool, tracking);
        QFETCH(QString, text);
        run(calls);
        const QVariantList state = status();
        QCOMPARE(state.value(0).toBool(), tracking);
        QCOMPARE(state.value(1).toString(), text);
    }

    void refusalsAreErrorsWithTheWindowsMessages_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("message");

        const QStringList stopped{QStringLiteral("Stop")};
        const QStringList tracking{QStringLiteral("Stop"), QStringLiteral("Start Write offer @Acme")};
        // A text of only spaces counts as empty.
        QTest::newRow("empty start") << stopped << "Start" << QVariant(QStringLiteral("   "))
                                     << "Activity can not be empty!";
        QTest::newRow("start while tracking") << tracking << "Start" << QVariant(QStringLiteral("Call Bob"))
                                              << "Stop previous activity before tracking new!";
        QTest::newRow("update while not tracking")
            << stopped << "Update" << QVariant(QStringLiteral("Call Bob"))
            << "Can not update. Not tracking...";
        // QVariant(QString()) sends an empty string.
        QTest::newRow("empty update")
            << tracking << "Update" << QVariant(QString()) << "Activity can not be empty!";
        QTest::newRow("no such recent activity")
            << stopped << "Resume" << QVariant(99) << "No recent activity number 99.";
        // Numbering starts at 1, so 0 is refused just like a number past the end of the list.
        QTest::newRow("resume 0") << stopped << "Resume" << QVariant(0) << "No recent activity number 0.";
    }

    void refusalsAreErrorsWithTheWindowsMessages()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, method);
        QFETCH(QVariant, argument);
        QFETCH(QString, message);
        run(before);
        const QVariantList stateBefore = status();

        const QDBusMessage reply = call(method, {argument});
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), Refused);
        QCOMPARE(reply.errorMessage(), message);
        // A refusal must leave the first three values unchanged; the fourth value can move with
        // time.
        QCOMPARE(status().mid(0, 3), stateBefore.mid(0, 3)); // nothing changed
    }

    void windowsComeForward_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("main") << "ShowMainWindow";
        QTest::newRow("report") << "ShowReport";
        QTest::newRow("preferences") << "ShowPreferences";
    }

    void windowsComeForward()
    {
        QFETCH(QString, method);
        expectDone(method);
        // The program must still own the name after bringing the window forward.
        QVERIFY(m_bus->ownerProcessId() > 0);
    }
};

QTEST_GUILESS_MAIN(TestTrackingService)
#include "tst_TrackingService.moc"
