/*
 * Runs the pendulo command line as a separate process and checks its output, exit status and
 * effect on the store and settings file. Before each test function, init fills a store with five
 * 2016 samples: three in the week of 9 March, one in February and one on the following Monday, 14
 * March. The expected lists and totals in the data tables are worked out from those samples.
 * Helpers hash the store's files to show a command left them unchanged, count stored activities,
 * and pick sample texts out of report output in printed order. Each data-driven test pairs a _data
 * function with a test function that reads its columns through QFETCH.
 */
#include "TestHome.h"
#include "cli/CommandLine.h"
#include "core/entities/Activity.h"
#include "core/settings/SettingDescriptions.h"
#include "core/storage/StoreController.h"
#include "core/store/Context.h"
#include "core/store/ObjectStore.h"

#include "PenduloRun.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Run = PenduloRun;

// A short alias so each test reads as the command it runs; the returned Run carries the standard
// output, standard error and exit code that the comparisons use.
Run pendulo(const QStringList &arguments)
{
    return runPendulo(arguments);
}

// Builds a local-zone time on a day of 2016, the year of every sample; minute defaults to zero, so
// local(3, 7, 9) is 09:00 on 7 March.
QDateTime local(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2016, month, day), QTime(hour, minute));
}

// One activity as fillStore stores it and as listedTexts looks for it in output.
struct Sample
{
    // Lets an XML import match a stored activity and overwrite it instead of adding one, as the
    // round-trip and dry-run tests show.
    const char *uid;
    // Holds the @project and #task words; the report shows them in their own columns, which
    // reportRowShowsEveryColumnAndMarksInvoiced checks with "Acme" and "support".
    const char *text;
    QDateTime from;
    QDateTime to;
    // Only the Call sample is invoiced, so it alone gets the "[Invoiced]" mark and is the only row
    // for "--invoiced yes".
    bool invoiced;
};

// Week of Wednesday 2016-03-09: Write offer, Call, Review. Also one in February, one the next week.
const QList<Sample> &samples()
{
    // Built once on first use and returned by reference, so fillStore and listedTexts work from
    // the same five entries; their durations are 90, 45, 60, 60 and 30 minutes, 285 in all.
    static const QList<Sample> list = {
        {"11111111-1111-1111-1111-111111111111", "Write offer @Acme #sales", local(3, 7, 9),
         local(3, 7, 10, 30), false},
        {"22222222-2222-2222-2222-222222222222", "Call @Acme #support", local(3, 8, 14), local(3, 8, 14, 45),
         true},
        {"33333333-3333-3333-3333-333333333333", "Review @Beta #sales", local(3, 9, 10), local(3, 9, 11),
         false},
        {"44444444-4444-4444-4444-444444444444", "Old work @Beta", local(2, 20, 8), local(2, 20, 9), false},
        {"55555555-5555-5555-5555-555555555555", "Network setup #admin", local(3, 14, 9), local(3, 14, 9, 30),
         false},
    };
    return list;
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // A failed open records a test failure and returns from writeFile, so nothing is written.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file reads as an empty array, so storeChecksum hashes an absent write-ahead log
    // the same way each time instead of failing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The texts of the listed rows, in the order printed (the first line is the heading).
QStringList listedTexts(const QString &output)
{
    QStringList texts;
    // Walks the output line by line, so the texts come back in printed order, which is how the
    // report tests check newest-first sorting.
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        for (const Sample &sample : samples()) {
            // A substring match, so a row ending in " [Invoiced]" still counts; texts that are not
            // samples, such as "Running now", are ignored.
            if (line.contains(QLatin1StringView(sample.text)))
                texts.append(QString::fromLatin1(sample.text));
        }
    }
    return texts;
}

QString lastLine(const QString &output)
{
    // Trimming drops the trailing newline first; otherwise the last element would be empty instead
    // of the "Total: ..." line.
    return output.trimmed().split(QLatin1Char('\n')).constLast();
}

} // namespace

// The `pendulo` program run with a verb, against a store and settings in the test's own XDG folders.
class TestCommandLine : public QObject
{
    Q_OBJECT

private:
    // Path of the store file that fillStore writes and that storeChecksum and storedActivities
    // read.
    QString storePath() const { return StoreController::storeFilePath(); }

    void fillStore()
    {
        // Creates the database folder before opening the store; mkpath also succeeds when the
        // folder already exists.
        QVERIFY(QDir().mkpath(StoreController::databaseDirectory()));
        PdError error;
        // If opening fails, error carries the reason that QVERIFY2 prints below.
        std::unique_ptr<ObjectStore> store = ObjectStore::open(storePath()).valueReportingTo(&error);
        QVERIFY2(store, qPrintable(error.toString()));
        Context &context = store->mainContext();
        for (const Sample &sample : samples()) {
            // Each sample becomes one activity in the main context; the save call below writes
            // them all together.
            Activity *activity = context.insertActivity();
            activity->setUid(QString::fromLatin1(sample.uid));
            activity->setText(QString::fromLatin1(sample.text));
            activity->setTimeFrom(sample.from);
            activity->setTimeTo(sample.to);
            activity->setInvoiced(sample.invoiced);
        }
        error = context.save().error();
        QVERIFY2(!error, qPrintable(error.toString()));
    }

    // The store's files as they lie on disk (the program has ended, so nothing is pending).
    QByteArray storeChecksum() const
    {
        // Hashes the main file and then its "-wal" file, so a change in either, or a log file
        // appearing, changes the result.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const char *suffix : {"", "-wal"})
            hash.addData(readFile(storePath() + QLatin1StringView(suffix)));
        return hash.result().toHex();
    }

    // Opens the store again in this process; -1 stands for a store that could not be opened or
    // counted, which never equals an expected count.
    qint64 storedActivities() const
    {
        std::unique_ptr<ObjectStore> store = ObjectStore::open(storePath()).valueOr(nullptr);
        return store ? store->mainContext().count(EntityType::Activity).valueOr(-1) : -1;
    }

    // The INI file the tests write directly and compare byte for byte; reportDurationFormat relies
    // on the program reading "report_duration_format" from it.
    QString settingsFile() const { return TestHome::configHome() + QStringLiteral("/Pendulo/Pendulo.conf"); }

    // Scratch folder for export targets and hand-written import files; it lasts as long as the
    // test object, so each test uses its own file names.
    QTemporaryDir m_files;

private Q_SLOTS:
    void init()
    {
        // Runs before every test function: TestHome::reset and then fillStore. The tests then
        // expect exactly samples().size() activities, as the failed-command test checks.
        TestHome::reset();
        fillStore();
    }

    void reportListsTheFilteredRowsNewestFirstWithTheirTotal_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("total");

        const QString offer = QStringLiteral("Write offer @Acme #sales");
        const QString call = QStringLiteral("Call @Acme #support");
        const QString review = QStringLiteral("Review @Beta #sales");
        const QString old = QStringLiteral("Old work @Beta");
        const QString network = QStringLiteral("Network setup #admin");

        // 2016-03-09 is a Wednesday; its week takes the samples of 7, 8 and 9 March but not 14
        // March or 20 February: 90 + 45 + 60 = 195 minutes, 03:15:00, listed Review, Call, Offer.
        QTest::newRow("week by default")
            << QStringList{"--date", "2016-03-09"} << QStringList{review, call, offer} << "Total: 03:15:00";
        // Only the Call sample falls on 8 March: 45 minutes.
        QTest::newRow("day") << QStringList{"--period", "day", "--date", "2016-03-08"} << QStringList{call}
                             << "Total: 00:45:00";
        // Every March sample, the 14th included: 195 + 30 = 225 minutes, 03:45:00; the February
        // one stays out.
        QTest::newRow("month") << QStringList{"--period", "month", "--date", "2016-03-31"}
                               << QStringList{network, review, call, offer} << "Total: 03:45:00";
        // All five: 225 + 60 = 285 minutes, 04:45:00, with the February sample last as the oldest.
        QTest::newRow("all") << QStringList{"--period", "all"}
                             << QStringList{network, review, call, offer, old} << "Total: 04:45:00";
        // Lower-case "acme" still finds project Acme: 90 + 45 = 135 minutes, 02:15:00.
        QTest::newRow("project in another letter case") << QStringList{"--period", "all", "--project", "acme"}
                                                        << QStringList{call, offer} << "Total: 02:15:00";
        // Repeated --project options add to each other, and a leading @ is accepted: the two Acme
        // rows plus the two Beta rows, 135 + 60 + 60 = 255 minutes, 04:15:00.
        QTest::newRow("two projects, one typed with @")
            << QStringList{"--period", "all", "--project", "Acme", "--project", "@Beta"}
            << QStringList{review, call, offer, old} << "Total: 04:15:00";
        // A task named with its # sign: Offer and Review, 90 + 60 = 150 minutes.
        QTest::newRow("task") << QStringList{"--period", "all", "--task", "#sales"}
                              << QStringList{review, offer} << "Total: 02:30:00";
        // Project and task together must both match; only Offer carries both @Acme and #sales.
        QTest::newRow("project and task")
            << QStringList{"--period", "all", "--project", "Acme", "--task", "sales"} << QStringList{offer}
            << "Total: 01:30:00";
        // "NET" matches "Network" whatever the case; 30 minutes.
        QTest::newRow("search in any case")
            << QStringList{"--period", "all", "--search", "NET"} << QStringList{network} << "Total: 00:30:00";
        // The "*" stands for any run of characters, so "w*offer" matches "Write offer".
        QTest::newRow("search with a wildcard") << QStringList{"--period", "all", "--search", "w*offer"}
                                                << QStringList{offer} << "Total: 01:30:00";
        QTest::newRow("invoiced") << QStringList{"--period", "all", "--invoiced", "yes"} << QStringList{call}
                                  << "Total: 00:45:00";
        // Within the week, the rows not invoiced are Review and Offer: 60 + 90 = 150 minutes.
        QTest::newRow("not invoiced") << QStringList{"--date", "2016-03-09", "--invoiced", "no"}
                                      << QStringList{review, offer} << "Total: 02:30:00";
        // A week with no samples still prints the heading and a zero total, and the command
        // succeeds.
        QTest::newRow("nothing listed")
            << QStringList{"--date", "2017-01-01"} << QStringList{} << "Total: 00:00:00";
    }

    void reportListsTheFilteredRowsNewestFirstWithTheirTotal()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, texts);
        QFETCH(QString, total);

        const Run run = pendulo(QStringList{"report"} + arguments);
        // Any text on standard error fails the row, warnings included.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(listedTexts(run.out), texts);
        QCOMPARE(lastLine(run.out), total);
    }

    void reportRowShowsEveryColumnAndMarksInvoiced()
    {
        const Run run = pendulo({"report", "--period", "day", "--date", "2016-03-08"});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.trimmed().split(QLatin1Char('\n'));
        // Heading, the one row for 8 March, and the total line; the output is trimmed so a
        // trailing newline adds no empty element.
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith(QLatin1String("Start")), qPrintable(lines[0]));
        const QString row = lines[1];
        // Start and end are expected in the form Activity::dateStr gives, so the test follows that
        // format instead of fixing its own.
        const QString start = Activity::dateStr(local(3, 8, 14));
        const QString end = Activity::dateStr(local(3, 8, 14, 45));
        QVERIFY2(row.startsWith(start), qPrintable(row));
        for (const QString &cell :
             {end, QStringLiteral("00:45:00"), QStringLiteral("Acme"), QStringLiteral("support")})
            QVERIFY2(row.contains(cell), qPrintable(row));
        // The text ends the row, with "[Invoiced]" added because the Call sample is invoiced.
        QVERIFY2(row.endsWith(QLatin1String("Call @Acme #support [Invoiced]")), qPrintable(row));
    }

    void reportDurationFormat_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Written to the settings file before the run when not empty; an empty value means nothing
        // is stored.
        QTest::addColumn<QString>("storedFormat");
        QTest::addColumn<QString>("rowDuration");
        QTest::addColumn<QString>("total");

        const QStringList week{"--date", "2016-03-09"};
        // The option wins over a stored "2", the decimal-hours value named in the refusal test,
        // and the output stays in hours, minutes and seconds.
        QTest::newRow("formatted") << (week + QStringList{"--duration-format", "formatted"}) << "2"
                                   << "01:30:00"
                                   << "Total: 03:15:00";
        // Whole minutes: 90 for Offer and 195 for the week.
        QTest::newRow("minutes") << (week + QStringList{"--duration-format", "minutes"}) << QString() << "90"
                                 << "Total: 195";
        // Decimal hours with four places: 90 / 60 = 1.5000 and 195 / 60 = 3.2500.
        QTest::newRow("decimal") << (week + QStringList{"--duration-format", "decimal"}) << QString()
                                 << "1.5000"
                                 << "Total: 3.2500";
        // No option, so the stored "1" decides and gives minutes, the same output as the "minutes"
        // row.
        QTest::newRow("the report window's setting") << week << "1"
                                                     << "90"
                                                     << "Total: 195";
    }

    void reportDurationFormat()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, storedFormat);
        QFETCH(QString, rowDuration);
        QFETCH(QString, total);

        if (!storedFormat.isEmpty()) {
            // QSettings writes its changes when this object is destroyed at the closing brace,
            // before the program runs.
            QSettings settings(settingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("report_duration_format"), storedFormat);
        }
        const Run run = pendulo(QStringList{"report"} + arguments);
        QCOMPARE(run.exitCode, 0);
        // value(0) gives an empty string if no line holds "Write offer", so the next check fails
        // and prints that empty line instead of crashing.
        const QString offerLine =
            run.out.split(QLatin1Char('\n')).filter(QStringLiteral("Write offer")).value(0);
        // The duration must have two spaces on each side, so "90" cannot match inside a longer
        // number or inside the text.
        QVERIFY2(offerLine.contains(QStringLiteral("  %1  ").arg(rowDuration)), qPrintable(offerLine));
        QCOMPARE(lastLine(run.out), total);
        // Choosing a format on the command line does not change the stored one.
        QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat)
                     .value(QStringLiteral("report_duration_format"))
                     .toString(),
                 storedFormat);
    }

    void reportWithoutOptionsListsTheCurrentWeek()
    {
        // One activity running across now, one long before this week.
        {
            // Opened in its own block so the store is closed, when the unique_ptr is destroyed at
            // the brace, before pendulo opens it.
            std::unique_ptr<ObjectStore> store = ObjectStore::open(storePath()).valueOr(nullptr);
            QVERIFY(store);
            const QDateTime now = QDateTime::currentDateTime();
            Activity *current = store->mainContext().insertActivity();
            current->setText(QStringLiteral("Running now"));
            // From a minute ago to two minutes from now, so the activity lies in the current week
            // whenever the test runs.
            current->setTimeFrom(now.addSecs(-60));
            current->setTimeTo(now.addSecs(120));
            QVERIFY(store->mainContext().save());
        }
        const Run run = pendulo({"report"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QLatin1String("Running now")), qPrintable(run.out));
        // No 2016 sample lies in the current week, so none of their texts is printed.
        QCOMPARE(listedTexts(run.out), QStringList());
    }

    void exportWritesTheFilteredActivitiesInTheStoredCsvFormat_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QByteArray>("expected");

        // The codes and separator are set through the settings verb, and {TAB} stands for a tab.
        // Rows are newest first, joined by "\r\n", with none after the last.
        QTest::newRow("stored columns and tab")
            << QStringList{"csv_row_format", "403, 121, 301, 401, 402, 404", "csvFieldSeparator", "{TAB}"}
            << QByteArray(
                   "\"22222222-2222-2222-2222-222222222222\"\t\"2016-03-08T14:00:00\"\t\"45\"\t\"Acme\"\t"
                   "\"support\"\t\"1\"\r\n"
                   "\"11111111-1111-1111-1111-111111111111\"\t\"2016-03-07T09:00:00\"\t\"90\"\t\"Acme\"\t"
                   "\"sales\"\t\"0\"");
        QTest::newRow("text and end time, semicolon")
            << QStringList{"csv_row_format", "400 170", "csvFieldSeparator", ";"}
            << QByteArray(
                   "\"Call @Acme #support\";\"14:45:00\"\r\n\"Write offer @Acme #sales\";\"10:30:00\"");
    }

    void exportWritesTheFilteredActivitiesInTheStoredCsvFormat()
    {
        QFETCH(QStringList, settings);
        QFETCH(QByteArray, expected);

        // Settings come as key and value pairs, hence the step of two.
        for (qsizetype i = 0; i < settings.size(); i += 2)
            QCOMPARE(pendulo({"settings", settings[i], settings[i + 1]}).exitCode, 0);
        const QString output = m_files.filePath(QStringLiteral("acme.csv"));
        // --project Acme picks the Call and Offer samples, hence "Exported 2 activities".
        const Run run = pendulo(
            {"export", "--format", "csv", "--output", output, "--period", "all", "--project", "Acme"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(QLatin1String("Exported 2 activities")), qPrintable(run.out));
        QCOMPARE(readFile(output), expected);
    }

    void xmlExportImportsBackIntoAnEmptyStore()
    {
        // Adds a project attribute to each exported element, which the check for project="Acme"
        // below depends on.
        QCOMPARE(pendulo({"settings", "xml_properties", "project=401"}).exitCode, 0);
        const QString output = m_files.filePath(QStringLiteral("all.xml"));
        Run run = pendulo({"export", "--format", "xml", "--output", output, "--period", "all"});
        QCOMPARE(run.exitCode, 0);
        const QString xml = QString::fromUtf8(readFile(output));
        QVERIFY2(xml.contains(QLatin1String("<activities>")), qPrintable(xml));
        // One element per sample: five.
        QCOMPARE(xml.count(QLatin1String("<activity ")), samples().size());
        QVERIFY2(xml.contains(QLatin1String("project=\"Acme\"")), qPrintable(xml));
        // The full report is kept to show that the round trip restores the same rows and total.
        const QString before = pendulo({"report", "--period", "all"}).out;

        // With the database folder gone nothing is stored, so all five listed afterwards come from
        // the import.
        QVERIFY(QDir(StoreController::databaseDirectory()).removeRecursively());
        run = pendulo({"import", output});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("Imported 5 activities\n"));
        QCOMPARE(pendulo({"report", "--period", "all"}).out, before);

        // Once more: every activity is overwritten by its uid, none added.
        run = pendulo({"import", output});
        QCOMPARE(run.out, QStringLiteral("Imported 5 activities\n"));
        // Still five after the second import: each element replaced the activity with its uid.
        QCOMPARE(storedActivities(), qint64(samples().size()));
    }

    void importDryRunListsAndChangesNothing()
    {
        const QString file = m_files.filePath(QStringLiteral("two.xml"));
        writeFile(
            file,
            "<?xml version=\"1.0\"?>\n<activities>"
            "<activity uid=\"22222222-2222-2222-2222-222222222222\" invoiced=\"0\" "
            "from=\"2016-03-08T14:00:00\" to=\"2016-03-08T15:00:00\">Call @Acme #support</activity>"
            "<activity uid=\"NEW-ONE\" from=\"2016-04-01T08:00:00\" to=\"2016-04-01T08:10:00\">"
            "Plan @Gamma</activity>"
            "<activity uid=\"NEW-ONE\" from=\"2016-04-02T08:00:00\" to=\"2016-04-02T08:05:00\">"
            "Plan again @Gamma</activity>"
            "<activity from=\"2016-04-01 08:00:00\" to=\"2016-04-01T09:00:00\">No valid start</activity>"
            "</activities>");
        const QByteArray checksum = storeChecksum();

        // --dry-run lists what would be imported without storing it, which the checksum comparison
        // below confirms.
        const Run run = pendulo({"import", "--dry-run", file});
        QCOMPARE(run.exitCode, 0);
        // The later NEW-ONE element replaces the earlier one.
        QVERIFY2(run.out.contains(QLatin1String("Plan again @Gamma")), qPrintable(run.out));
        QVERIFY2(!run.out.contains(QLatin1String("Plan @Gamma")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QLatin1String("Call @Acme #support")), qPrintable(run.out));
        QVERIFY(!run.out.contains(QLatin1String("No valid start")));
        // Two: NEW-ONE counted once after the merge, plus the Call overwrite; the element without
        // a valid start is not counted.
        QCOMPARE(lastLine(run.out),
                 QStringLiteral("Would import 2 activities (1 new, 1 overwriting stored ones)"));
        QCOMPARE(run.err,
                 QStringLiteral("pendulo import: warning: skipped 1 \"activity\" element: line 2: it "
                                "has no valid start\n"));
        QCOMPARE(storeChecksum(), checksum);

        // The same file imported for real, with the merge reported on its own line.
        const Run imported = pendulo({"import", file});
        QCOMPARE(imported.out, QStringLiteral("Imported 2 activities\nMerged 1 element by uid: the later "
                                              "element of a uid was kept\n"));
        // One new activity on top of the five; the overwrite adds none.
        QCOMPARE(storedActivities(), qint64(samples().size() + 1));
        const Run report = pendulo({"report", "--period", "day", "--date", "2016-03-08"});
        // The overwritten Call now runs from 14:00 to 15:00, one hour, and invoiced="0" removed
        // its mark.
        QCOMPARE(lastLine(report.out), QStringLiteral("Total: 01:00:00"));
        QVERIFY2(!report.out.contains(QLatin1String("[Invoiced]")), qPrintable(report.out));
    }

    // Another tracker's file, told by its content: imported with what could not be carried named; a
    // second import overwrites the first instead of doubling it; a wrong or unknown format changes nothing.
    void importsOtherTrackersFiles()
    {
        // The importers' own fixture (tests/export/data/foreign).
        const QString frames =
            QDir::cleanPath(QStringLiteral(PENDULO_TEST_DATA_DIR "/../../export/data/foreign/watson-frames"));
        // Taken before any import, so the refused runs can be shown to change nothing and each
        // real import to add exactly two.
        const qint64 before = storedActivities();
        const QByteArray checksum = storeChecksum();

        // A named format that the file's content does not match fails with exit code 1.
        const Run wrong = pendulo({"import", "--from", "toggl", frames});
        QCOMPARE(wrong.exitCode, 1);
        QVERIFY2(wrong.err.contains(QLatin1String("not a Toggl Track detailed report")),
                 qPrintable(wrong.err));
        // A format name the program does not know is an error in what was typed, exit code 2.
        const Run unknown = pendulo({"import", "--from", "excel", frames});
        QCOMPARE(unknown.exitCode, 2);
        QCOMPARE(storeChecksum(), checksum);

        // The same import twice: the count is before + 2 after both rounds, so the second round
        // overwrites the first instead of doubling it.
        for (int round = 0; round < 2; ++round) {
            const Run run = pendulo({"import", frames});
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(run.out, QStringLiteral("Imported 2 activities\n"));
            // One entry is under a second long, so it is named on standard error instead of
            // imported.
            QCOMPARE(run.err,
                     QStringLiteral("pendulo import: warning: could not carry 1 entry: frame b11ed6f: "
                                    "it lasts less than a second\n"));
            QCOMPARE(storedActivities(), before + 2);
        }
        const Run report = pendulo({"report", "--period", "day", "--date", "2016-03-15"});
        QVERIFY2(report.out.contains(QLatin1String("@Mail")), qPrintable(report.out));
        // No sample falls on 15 March, so this total comes from the imported activities alone.
        QCOMPARE(lastLine(report.out), QStringLiteral("Total: 01:15:07"));
    }

    // Elements every reader refuses are skipped and named (a few, then a count); the rest is imported.
    void importSkipsAndNamesBrokenElements()
    {
        const QString file = m_files.filePath(QStringLiteral("broken.xml"));
        QByteArray xml =
            "<activities>\n"
            "<activity uid=\"FINE\" from=\"2016-05-01T10:00:00\" to=\"2016-05-01T11:00:00\">Fine</activity>\n"
            "<activity uid=\"BACK\" from=\"2016-05-01T10:00:00\" to=\"2016-05-01T09:00:00\">x</activity>\n"
            "<activity uid=\"OLD\" from=\"999-05-01T10:00:00\" to=\"999-05-01T11:00:00\">x</activity>\n";
        // Five elements with no "to" attribute, more than the message has room to name.
        for (int i = 0; i < 5; ++i)
            xml += "<activity from=\"2016-05-01T10:00:00\">x</activity>\n";
        writeFile(file, xml + "</activities>\n");
        const Run run = pendulo({"import", file});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("Imported 1 activities\n"));
        // Seven are skipped: BACK ends before it starts, OLD's year 999 is out of range, and five
        // have no end. The first five are named and the last two only counted.
        QCOMPARE(run.err,
                 QStringLiteral("pendulo import: warning: skipped 7 \"activity\" elements: uid BACK (line "
                                "3): it lasts less than one second; uid OLD (line 4): it lies outside "
                                "the years 1000 to 9999; line 5: it has no valid end; line 6: it has "
                                "no valid end; line 7: it has no valid end; and 2 more\n"));
        // Only FINE is added.
        QCOMPARE(storedActivities(), qint64(samples().size() + 1));
    }

    void importOfAFileWithoutActivitiesChangesNothing()
    {
        const QString file = m_files.filePath(QStringLiteral("empty.xml"));
        // A root with no elements.
        writeFile(file, "<?xml version=\"1.0\"?>\n<activities/>\n");
        const QByteArray checksum = storeChecksum();
        const Run run = pendulo({"import", file});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("Imported 0 activities\n"));
        // With nothing to import, the store files stay byte for byte the same.
        QCOMPARE(storeChecksum(), checksum);
    }

    void settingsShowAndSetThroughTheSettingsObject_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // How the program prints the stored value back, which can differ from what was typed.
        QTest::addColumn<QString>("shown");

        // A value above the top is clamped: 80 is stored as 50.
        QTest::newRow("clamped count") << "recentItemsCount"
                                       << "80"
                                       << "50";
        QTest::newRow("idle timeout") << "idleDetectionTimeout"
                                      << "60"
                                      << "60";
        QTest::newRow("duration format") << "report_duration_format"
                                         << "2"
                                         << "2";
        // Likewise 500 is clamped to 120.
        QTest::newRow("reminder interval clamped") << "reminderNotificationInterval"
                                                   << "500"
                                                   << "120";
        QTest::newRow("sidebar") << "reportWindowSidebar"
                                 << "212.5, YES"
                                 << "212.5, YES";
        // "yes" is taken for a boolean and shown as "true".
        QTest::newRow("boolean as yes") << "reportFilterVisible"
                                        << "yes"
                                        << "true";
        // The key is found whatever its case; the program echoes the stored spelling, which the
        // test reads from the output.
        QTest::newRow("key in another letter case") << "RECENTITEMSORDEREDBY"
                                                    << "text"
                                                    << "text";
        QTest::newRow("tab separator") << "csvFieldSeparator"
                                       << "{TAB}"
                                       << "{TAB}";
        // Codes may be split by spaces or commas and are printed comma-separated.
        QTest::newRow("csv columns") << "csv_row_format"
                                     << "110 120,300"
                                     << "110, 120, 300";
        // "default" stands for the stock column list, the same one
        // settingsListsEveryKeyWithItsValue expects when nothing was changed.
        QTest::newRow("csv default") << "csv_row_format"
                                     << "default"
                                     << "111, 120, 300, 401, 400, 404";
        // Names are trimmed, and a space inside a name becomes a hyphen.
        QTest::newRow("xml fields") << "xml_properties"
                                    << "  my field =401, tasks=402"
                                    << "my-field=401, tasks=402";
        // An empty value clears the list and is shown empty.
        QTest::newRow("no xml fields") << "xml_properties"
                                       << ""
                                       << "";
    }

    void settingsShowAndSetThroughTheSettingsObject()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, shown);

        const Run set = pendulo({"settings", key, value});
        QCOMPARE(set.err, QString());
        QCOMPARE(set.exitCode, 0);
        // Takes the key as printed, since a key typed in another case is echoed in its stored
        // spelling.
        const QString storedKey = set.out.section(QLatin1String(" = "), 0, 0);
        QCOMPARE(set.out, QStringLiteral("%1 = %2\n").arg(storedKey, shown));
        // Reading a single key prints only its value.
        QCOMPARE(pendulo({"settings", key}).out, shown + QLatin1Char('\n'));
        // The full list shows the same "key = value" line.
        QVERIFY2(pendulo({"settings"}).out.contains(QStringLiteral("\n%1 = %2\n").arg(storedKey, shown)),
                 qPrintable(storedKey));
    }

    // A value outside a setting's values is refused with the values it takes, and the stored value stays.
    void settingsRefuseValuesOutsideTheirOwn_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("named");

        // kept is set first; refused must then fail and leave the file and the kept value
        // untouched; named is part of the allowed values the error lists.
        QTest::newRow("appearance") << "appearance"
                                    << "3"
                                    << "7"
                                    << "1 Dock, 2 Dock & Statusbar, 3 Statusbar";
        // 0 is below the 1..60 range.
        QTest::newRow("idle timeout") << "idleDetectionTimeout"
                                      << "30"
                                      << "0"
                                      << "1..60";
        QTest::newRow("duration format") << "report_duration_format"
                                         << "1"
                                         << "3"
                                         << "2 decimal hours";
        // 1 lies between the allowed values 0 and 2 but is not one of them, so it is refused.
        QTest::newRow("notification type between its values") << "notificationType"
                                                              << "0"
                                                              << "1"
                                                              << "0 Disabled, 2 Enabled";
        QTest::newRow("idle action") << "defaultIdleAction"
                                     << "2"
                                     << "3"
                                     << "1 subtract and stop, 2 subtract and continue";
        QTest::newRow("sync interval") << "dropboxSyncInterval"
                                       << "2"
                                       << "9"
                                       << "3 every hour";
        QTest::newRow("recent order") << "recentItemsOrderedBy"
                                      << "text"
                                      << "name"
                                      << "date or text";
    }

    void settingsRefuseValuesOutsideTheirOwn()
    {
        QFETCH(QString, key);
        QFETCH(QString, kept);
        QFETCH(QString, refused);
        QFETCH(QString, named);

        QCOMPARE(pendulo({"settings", key, kept}).exitCode, 0);
        // The raw file before the refused change, so any byte changed would fail the comparison at
        // the end.
        const QByteArray before = readFile(settingsFile());
        const Run run = pendulo({"settings", key, refused});
        // A refused value is an error in what was typed, exit code 2, with nothing on standard
        // output.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.contains(QStringLiteral("invalid value \"%1\" for %2").arg(refused, key)),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(named), qPrintable(run.err));
        QCOMPARE(readFile(settingsFile()), before);
        QCOMPARE(pendulo({"settings", key}).out, kept + QLatin1Char('\n'));
    }

    // A change that cannot reach the settings file fails and says why.
    void settingsThatCannotBeSavedFail_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<bool>("asFolder");
        // Text the error message must contain for that kind of blocking entry.
        QTest::addColumn<QString>("reason");

        // A file named Pendulo sits where the settings folder has to be made.
        QTest::newRow("folder is a file") << "Pendulo" << false << "cannot make the folder";
        // A folder sits where the settings file has to be written.
        QTest::newRow("file is a folder") << "Pendulo/Pendulo.conf" << true << "is a folder";
    }

    void settingsThatCannotBeSavedFail()
    {
        QFETCH(QString, blocked);
        QFETCH(bool, asFolder);
        QFETCH(QString, reason);

        const QString path = TestHome::configHome() + QLatin1Char('/') + blocked;
        // Makes the parent folders so the blocking entry can be created.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        if (asFolder)
            QVERIFY(QDir().mkpath(path));
        else
            writeFile(path, "not a folder");

        const Run run = pendulo({"settings", "recentItemsCount", "20"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith(QLatin1String("pendulo settings: recentItemsCount was not saved: ")),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(reason), qPrintable(run.err));
        // A single newline, so the failure is reported on one line.
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        // Reading still works.
        QCOMPARE(pendulo({"settings", "recentItemsCount"}).out, QStringLiteral("10\n"));
    }

    // The list and the help follow the table of settings: every key, with the values it takes.
    void settingsListAndHelpFollowTheTable()
    {
        const QString list = pendulo({"settings"}).out;
        const QString help = pendulo({"settings", "--help"}).out;
        // Each described setting must appear both in the list, as a line starting with its key,
        // and in the help, with its help text.
        for (const SettingDescription &description : SettingDescriptions::all()) {
            // The first key has no newline before it, hence the startsWith alternative.
            QVERIFY2(list.contains(QStringLiteral("\n%1 = ").arg(description.key)) ||
                         list.startsWith(description.key + QStringLiteral(" = ")),
                     qPrintable(description.key));
            QVERIFY2(help.contains(QStringLiteral("  %1 ").arg(description.key)),
                     qPrintable(description.key));
            QVERIFY2(help.contains(description.helpText()), qPrintable(description.key));
        }
        // One newline per line and one line per described setting, so the list has no extra or
        // missing keys.
        QCOMPARE(list.count(QLatin1Char('\n')), SettingDescriptions::all().size());
    }

    void settingsListsEveryKeyWithItsValue()
    {
        const Run run = pendulo({"settings"});
        QCOMPARE(run.exitCode, 0);
        // Defaults as they are after init, because this test changes no setting first.
        for (const char *line :
             {"recentItemsCount = 10", "csvFieldSeparator = ;", "idleDetectionTimeout = 15",
              "csv_row_format = 111, 120, 300, 401, 400, 404",
              "xml_properties = ", "reminderNotificationInterval = 1",
              "eventScreenLockedStopTracking = false", "syncMethod = 0", "dropbox_hash = "})
            QVERIFY2(run.out.contains(QLatin1StringView(line)), line);
    }

    void failedCommandsSayWhyOnOneLineAndLeaveTheStoreAlone_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        // missing.xml is never written, so reading it fails.
        const QString missing = m_files.filePath(QStringLiteral("missing.xml"));
        const QString notXml = m_files.filePath(QStringLiteral("not.xml"));
        const QString wrongRoot = m_files.filePath(QStringLiteral("root.xml"));
        const QString entities = m_files.filePath(QStringLiteral("entities.xml"));
        const QString invalid = m_files.filePath(QStringLiteral("invalid.xml"));
        writeFile(notXml, "uid;from;to\n1;2;3\n");
        writeFile(wrongRoot,
                  "<activity uid=\"X\" from=\"2016-03-08T14:00:00\" to=\"2016-03-08T15:00:00\">x</activity>");
        // Declares entities that expand into other entities; the import has to refuse the file.
        writeFile(entities,
                  "<?xml version=\"1.0\"?><!DOCTYPE activities [<!ENTITY a \"aaaaaaaa\">"
                  "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><activities><activity "
                  "from=\"2016-03-08T14:00:00\" to=\"2016-03-08T15:00:00\">&b;</activity></activities>");
        // Nested far too deep inside one activity.
        writeFile(invalid, "<activities><activity from=\"2016-05-01T10:00:00\" to=\"2016-05-01T11:00:00\">" +
                               QByteArray("<b>").repeated(70000) + "</activity></activities>");

        // Exit code 2 marks errors in what was typed; 1 marks a valid command that failed while
        // running, such as an unknown project or an output that cannot be written.
        QTest::newRow("unknown command") << QStringList{"reprot"} << 2 << "not a command";
        QTest::newRow("unknown option") << QStringList{"report", "--frobnicate"} << 2 << "frobnicate";
        QTest::newRow("bad period") << QStringList{"report", "--period", "year"} << 2 << "--period";
        QTest::newRow("bad date") << QStringList{"report", "--date", "2016-13-01"} << 2 << "--date";
        QTest::newRow("bad invoiced") << QStringList{"report", "--invoiced", "maybe"} << 2 << "--invoiced";
        QTest::newRow("bad duration format")
            << QStringList{"report", "--duration-format", "hours"} << 2 << "--duration-format";
        QTest::newRow("unknown project")
            << QStringList{"report", "--project", "Nobody"} << 1 << "no project named \"Nobody\"";
        // Unknown task names are refused by export as well as by report.
        QTest::newRow("unknown task")
            << QStringList{"export", "--format", "csv", "--output", m_files.filePath(QStringLiteral("t.csv")),
                           "--task", "nap"}
            << 1 << "no task named \"nap\"";
        QTest::newRow("bad export format")
            << QStringList{"export", "--format", "pdf", "--output", "x.pdf"} << 2 << "--format";
        QTest::newRow("export without output") << QStringList{"export", "--format", "csv"} << 2 << "--output";
        QTest::newRow("output folder missing") << QStringList{"export", "--format", "xml", "--output",
                                                              m_files.filePath(QStringLiteral("no/such.xml"))}
                                               << 1 << "does not exist";
        QTest::newRow("output is a folder")
            << QStringList{"export", "--format", "csv", "--output", m_files.path()} << 1 << "is a folder";
        // The XML writer's own message is passed on when the file cannot be written.
        QTest::newRow("output not writable")
            << QStringList{"export", "--format", "xml", "--output", "/proc/pendulo-export.xml"} << 1
            << "Failed to write XML data to file!";
        QTest::newRow("import without file") << QStringList{"import"} << 2 << "missing argument";
        QTest::newRow("unreadable file") << QStringList{"import", missing} << 1 << "missing.xml";
        QTest::newRow("not XML") << QStringList{"import", notXml} << 1 << "not an XML file";
        QTest::newRow("wrong root") << QStringList{"import", wrongRoot} << 1 << "\"activities\"";
        QTest::newRow("entities") << QStringList{"import", entities} << 1 << "entities";
        // 70000 nested <b> elements, far past the 100-level limit.
        QTest::newRow("nesting too deep") << QStringList{"import", invalid} << 1 << "deeper than 100 levels";
        QTest::newRow("unknown setting")
            << QStringList{"settings", "noSuchKey", "1"} << 2 << "unknown setting";
        QTest::newRow("setting value")
            << QStringList{"settings", "recentItemsCount", "many"} << 2 << "whole number";
        // 110 is accepted, 999 is not a field code, and the message names it.
        QTest::newRow("field code") << QStringList{"settings", "csv_row_format", "110, 999"} << 2 << "999";
        QTest::newRow("refused XML name")
            << QStringList{"settings", "xml_properties", "from=401"} << 2 << "\"from\"";
        // dropbox_hash can be read but not set, and the refusal counts as a failure while running,
        // exit code 1.
        QTest::newRow("read-only setting")
            << QStringList{"settings", "dropbox_hash", "abc"} << 1 << "read only";
    }

    void failedCommandsSayWhyOnOneLineAndLeaveTheStoreAlone()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);

        // Taken before the command, so any change to the store's files shows up below.
        const QByteArray checksum = storeChecksum();
        const Run run = pendulo(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith(QLatin1String("pendulo")), qPrintable(run.err));
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // The reason fits on one line of standard error.
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        QCOMPARE(storeChecksum(), checksum);
        // Still the five samples, so no partial import or write got through.
        QCOMPARE(storedActivities(), qint64(samples().size()));
    }

    void helpForTheProgramAndEachCommand_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("mentions");

        // The program's help names each verb and explains the exit codes.
        QTest::newRow("program") << QStringList{"--help"}
                                 << QStringList{"report", "export", "import", "settings", "Exit status"};
        QTest::newRow("report") << QStringList{"report", "--help"}
                                << QStringList{"pendulo report", "--period", "--duration-format",
                                               "--project"};
        QTest::newRow("help VERB") << QStringList{"help", "export"}
                                   << QStringList{"pendulo export", "--format", "--output", "--invoiced"};
        QTest::newRow("import") << QStringList{"import", "--help"}
                                << QStringList{"--dry-run", "--from <FORMAT>", "timewarrior", "watson-log"};
        // The parser's --help-all shows the help too, rather than running the command.
        QTest::newRow("--help-all") << QStringList{"report", "--help-all"}
                                    << QStringList{"pendulo report", "--period"};
        QTest::newRow("settings") << QStringList{"settings", "--help"}
                                  << QStringList{"csv_row_format", "xml_properties", "401", "Project name"};
    }

    void helpForTheProgramAndEachCommand()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, mentions);

        const Run run = pendulo(arguments);
        QCOMPARE(run.exitCode, 0);
        for (const QString &mention : mentions)
            QVERIFY2(run.out.contains(mention), qPrintable(mention));
    }

    // Decides whether CommandLine::handles claims the arguments for the command line or leaves
    // them to the desktop start.
    void commandsAreToldFromDesktopStarts_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("handled");

        QTest::newRow("no argument") << QStringList{} << false;
        QTest::newRow("login helper") << QStringList{"launchFromHelper"} << false;
        QTest::newRow("address") << QStringList{"penduloapp://dropbox#state=1"} << false;
        // "-platform offscreen" is a Qt option, not a verb.
        QTest::newRow("Qt option") << QStringList{"-platform", "offscreen"} << false;
        QTest::newRow("verb") << QStringList{"import", "x.xml"} << true;
        QTest::newRow("help") << QStringList{"--help"} << true;
        QTest::newRow("version") << QStringList{"-v"} << true;
        // A misspelt verb is still claimed, so it gets the "not a command" error instead of
        // starting the desktop.
        QTest::newRow("misspelt verb") << QStringList{"reprot"} << true;
    }

    void commandsAreToldFromDesktopStarts()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, handled);

        // The byte arrays own the argument text and argv only points into them, so storage has to
        // outlive the call; the program name comes first as argv[0].
        QList<QByteArray> storage{QByteArrayLiteral("pendulo")};
        for (const QString &argument : arguments)
            storage.append(argument.toUtf8());
        std::vector<char *> argv;
        for (QByteArray &argument : storage)
            argv.push_back(argument.data());
        // Ends with a null pointer like the argv a C main receives; the count passed below covers
        // only the real arguments.
        argv.push_back(nullptr);
        QCOMPARE(CommandLine::handles(int(storage.size()), argv.data()), handled);
    }

    void versionIsPrinted()
    {
        const Run run = pendulo({"--version"});
        QCOMPARE(run.exitCode, 0);
        // PENDULO_VERSION is a string literal, joined to the adjacent literals to form one string.
        QCOMPARE(run.out, QStringLiteral("pendulo " PENDULO_VERSION "\n"));
    }
};

// Builds a main that runs these tests without a GUI application.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
