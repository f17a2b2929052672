/*
 * Tests the import of other trackers' files. Each format is detected from its content and read
 * into records holding an activity text, a local start and end, and an invoiced flag; entries that
 * cannot be carried are counted and listed as examples. Inputs come from hand-written fixture
 * files, from an SQLite database the test writes itself, or from the external programs when they
 * are installed, with the test skipped otherwise. Records are compared as text lines through
 * describe, and durations through totalSeconds. Later tests check that a forced format refuses
 * other content, that importActivitiesFromFile fills an ImportStore with repeated ids merged, and
 * how ForeignRecords::activityText builds a text.
 */
#include "TestHome.h"
#include "core/entities/Activity.h"
#include "core/time/DateHelpers.h"
#include "export/ImportStore.h"
#include "export/foreign/ForeignImport.h"
#include "export/foreign/ForeignRecords.h"
#include "platform/fakes/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/Database.h>

namespace {

using Format = ForeignImport::Format;

// Every record as "text|from|to|invoiced" (local time), in the order read.
QStringList describe(const QList<ActivityXMLReader::Record> &records)
{
    QStringList lines;
    // Seconds are part of each line, so a record whose times lost their seconds fails the
    // comparison. The invoiced flag becomes the word invoiced or open, so an expected row reads
    // without a legend.
    for (const ActivityXMLReader::Record &record : records)
        lines.append(QStringLiteral("%1|%2|%3|%4")
                         .arg(record.text, record.timeFrom.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                              record.timeTo.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                              record.invoiced ? QStringLiteral("invoiced") : QStringLiteral("open")));
    return lines;
}

qint64 totalSeconds(const QList<ActivityXMLReader::Record> &records)
{
    qint64 total = 0;
    // Each duration is the difference of DateHelpers::flooredSeconds of end and start, summed over
    // all records; an empty list gives 0. For 08:00:05 to 09:30:15 a record adds 5410 seconds.
    for (const ActivityXMLReader::Record &record : records)
        total += DateHelpers::flooredSeconds(record.timeTo) - DateHelpers::flooredSeconds(record.timeFrom);
    return total;
}

// A file of another tracker, written by hand from its documented fields.
QString fixturePath(const QString &name)
{
    // PENDULO_TEST_DATA_DIR must be a string literal, since it is joined to the subdirectory at
    // compile time. The name is appended without checking that the file exists.
    return QStringLiteral(PENDULO_TEST_DATA_DIR "/foreign/") + name;
}

// Creates or truncates the file inside the temporary directory and returns its path. The name may
// hold a subdirectory, which must exist first. A failed open or a short write ends the run through
// qFatal, so a later comparison never fails on a missing or partial file.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

// A database with the tables and columns Hamster 3 keeps (facts, activities, categories, tags).
void writeHamsterDatabase(const QString &path)
{
    // OPEN_CREATE makes the file when it is absent; the caller passes a path inside a fresh
    // temporary directory.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The rows cover the cases the import must handle. Fact 1 has a category and two tags, one of
    // them named invoiced. Fact 2 has a NULL end_time. Fact 3 has a NULL description, and its
    // activity's category_id of -1 matches no category row, so its text carries no project.
    db.exec("CREATE TABLE categories (id integer primary key, name varchar2(500), color_code varchar2(50),"
            " category_order integer, search_name varchar2);"
            "CREATE TABLE activities (id integer primary key, name varchar2(500), work integer,"
            " activity_order integer, deleted integer, category_id integer, search_name varchar2);"
            "CREATE TABLE facts (id integer primary key autoincrement, activity_id integer,"
            " start_time timestamp, end_time timestamp, description varchar2);"
            "CREATE TABLE tags (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, name TEXT NOT NULL,"
            " autocomplete BOOL DEFAULT true);"
            "CREATE TABLE fact_tags (fact_id integer, tag_id integer);"
            "INSERT INTO categories VALUES (1, 'Acme Corp', NULL, 1, 'acme corp');"
            "INSERT INTO activities VALUES (1, 'Write offer', NULL, 1, NULL, 1, 'write offer');"
            "INSERT INTO activities VALUES (2, 'Lunch', NULL, 2, NULL, -1, 'lunch');"
            "INSERT INTO facts VALUES (1, 1, '2016-03-14 08:00:05', '2016-03-14 09:30:00', 'first draft');"
            "INSERT INTO facts VALUES (2, 2, '2016-03-14 12:00:00', NULL, '');"
            "INSERT INTO facts VALUES (3, 2, '2016-03-15 12:00:00', '2016-03-15 12:45:00', NULL);"
            "INSERT INTO tags VALUES (1, 'sales', 1);"
            "INSERT INTO tags VALUES (2, 'invoiced', 1);"
            "INSERT INTO fact_tags VALUES (1, 1);"
            "INSERT INTO fact_tags VALUES (1, 2);");
}

// Runs the real `timew` on a private database; its standard output.
QByteArray timew(const QString &database, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // TIMEWARRIORDB points timew at the test's own directory, so the user's data is neither read
    // nor changed.
    environment.insert(QStringLiteral("TIMEWARRIORDB"), database);
    process.setProcessEnvironment(environment);
    // ':yes' is appended to every command the helper runs.
    process.start(QStringLiteral("timew"), arguments + QStringList{QStringLiteral(":yes")});
    // A timeout or a non-zero exit only logs a warning with the standard error. Whatever output
    // there is, possibly none, is still returned, and the caller's checks decide.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qWarning("timew %s failed: %s", qPrintable(arguments.join(u' ')),
                 process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

// The last total of `timew summary` ("2:45:22") in seconds.
qint64 summaryTotal(const QByteArray &summary)
{
    // Matches a line holding only hours:minutes:seconds, with hours of any width; MultilineOption
    // lets ^ and $ match at each line. The static expression is compiled once.
    static const QRegularExpression total(QStringLiteral("^\\s*(\\d+):(\\d\\d):(\\d\\d)\\s*$"),
                                          QRegularExpression::MultilineOption);
    qint64 seconds = -1;
    QRegularExpressionMatchIterator matches = total.globalMatch(QString::fromUtf8(summary));
    // Each match overwrites the last, so the result is the final total in the output, or -1 with
    // no match. For '2:45:22' it gives 2*3600 + 45*60 + 22 = 9922.
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        seconds = match.captured(1).toLongLong() * 3600 + match.captured(2).toLongLong() * 60 +
                  match.captured(3).toLongLong();
    }
    return seconds;
}

} // namespace

class tst_ForeignImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, so files and settings left by one test do not reach the
    // next.
    void init() { TestHome::reset(); }

    // Each format is told from its content and read into activity texts, times to the second,
    // invoiced marks and what could not be carried.
    void readsEachFormat_data()
    {
        // notCarried lists the exact example messages. Its size is also compared with
        // result.notCarried, so each fixture has exactly as many uncarried entries as listed
        // examples.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<Format>("format");
        QTest::addColumn<QStringList>("activities");
        QTest::addColumn<QStringList>("notCarried");

        // Tag names become '#' words with spaces replaced by underscores, as in '#Client_Work'. An
        // interval across midnight stays one record, and the entry with the invoiced tag is marked
        // invoiced.
        QTest::newRow("timewarrior")
            << "timewarrior-export.json" << Format::Timewarrior
            << QStringList{"#Client_Work #sales|2016-03-14 08:00:05|2016-03-14 09:30:15|open",
                           "#mail #invoiced Inbox zero|2016-03-15 23:30:00|2016-03-16 00:45:07|invoiced"}
            << QStringList{"interval @1 (20160316T080000Z): it has no end (still running)"};
        // A comma inside the description survives into the text. The record carrying '#invoiced'
        // is also marked invoiced.
        QTest::newRow("toggl")
            << "toggl-detailed.csv" << Format::Toggl
            << QStringList{"@Website #frontend #urgent #billable Fix menu, again|2016-03-14 08:00:05|"
                           "2016-03-14 09:30:15|open",
                           "@Internal #Planning #invoiced Plan|2016-03-14 23:00:00|2016-03-15 "
                           "01:00:00|invoiced"}
            << QStringList{"line 3: it lasts less than a second"};
        // Neither frame is marked invoiced; the frame shorter than a second is reported instead of
        // read.
        QTest::newRow("watson frames")
            << "watson-frames" << Format::WatsonFrames
            << QStringList{"@Website #frontend|2016-03-14 08:00:05|2016-03-14 09:30:15|open",
                           "@Mail|2016-03-15 10:30:00|2016-03-15 11:45:07|open"}
            << QStringList{"frame b11ed6f: it lasts less than a second"};
        // Only one frame is read; the running one is reported by its id.
        QTest::newRow("watson log")
            << "watson-log.json" << Format::WatsonLog
            << QStringList{"@Website #frontend|2016-03-14 08:00:05|2016-03-14 09:30:15|open"}
            << QStringList{"frame d33ed6f: it has no end (still running)"};
    }

    void readsEachFormat()
    {
        QFETCH(QString, fixture);
        QFETCH(Format, format);
        QFETCH(QStringList, activities);
        QFETCH(QStringList, notCarried);
        const QString path = fixturePath(fixture);
        // detect is checked on its own before reading. result.format must then name the same
        // format when readFile is given only the path.
        QCOMPARE(ForeignImport::detect(path), format);
        const ForeignImport::Result result = ForeignImport::readFile(path);
        QVERIFY2(result.ok(), qPrintable(result.message));
        QCOMPARE(result.format, format);
        QCOMPARE(describe(result.records), activities);
        QCOMPARE(result.notCarried, notCarried.size());
        QCOMPARE(result.notCarriedExamples, notCarried);
    }

    // The database is written by the test itself, so this runs on any machine, unlike the next
    // test.
    void readsHamsterDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hamster.db"));
        writeHamsterDatabase(path);
        QCOMPARE(ForeignImport::detect(path), Format::Hamster);
        const ForeignImport::Result result = ForeignImport::readFile(path);
        QVERIFY2(result.ok(), qPrintable(result.message));
        // Fact 1 gets its category as '@Acme_Corp' and its tags as '#sales #invoiced', and its
        // description is appended after a comma. The invoiced tag also sets the mark. Fact 3's
        // NULL description leaves only the activity name.
        QCOMPARE(describe(result.records),
                 (QStringList{"@Acme_Corp #sales #invoiced Write offer, first draft|2016-03-14 08:00:05|"
                              "2016-03-14 09:30:00|invoiced",
                              "Lunch|2016-03-15 12:00:00|2016-03-15 12:45:00|open"}));
        // Fact 2 has no end time and is reported instead of imported.
        QCOMPARE(result.notCarriedExamples, QStringList{"fact 2: it has no end (still running)"});
    }

    // Hamster's own storage code (Debian's hamster-time-tracker) makes the database when it can run
    // headless; the import reads what it wrote.
    void readsDatabaseMadeByHamster()
    {
        // Python is run from a fixed path. When the module cannot be imported, the test skips
        // rather than fails.
        const QString python = QStringLiteral("/usr/bin/python3");
        if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import hamster.storage.db")}) !=
            0)
            QSKIP("Hamster's storage code is not installed (hamster-time-tracker)");
        QTemporaryDir dir;
        const QString script = fixturePath(QStringLiteral("make-hamster-db.py"));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // XDG_DATA_HOME is pointed at the temporary directory, so the script writes its database
        // there and not into the user's data.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.path()); // hamster.db goes to hamster/
        process.setProcessEnvironment(environment);
        process.start(python, {script});
        QVERIFY(process.waitForFinished(60000));
        const QString path = dir.filePath(QStringLiteral("hamster/hamster.db"));
        // A non-zero exit or a missing file skips the test, with the last 300 bytes of standard
        // error in the skip message.
        if (process.exitCode() != 0 || !QFile::exists(path))
            QSKIP(qPrintable(QStringLiteral("Hamster could not make its database here: ") +
                             QString::fromUtf8(process.readAllStandardError().right(300))));
        const ForeignImport::Result result = ForeignImport::readFile(path);
        QVERIFY2(result.ok(), qPrintable(result.message));
        // One record on whole minutes, not invoiced. The one uncarried entry is counted, but its
        // message is not pinned.
        QCOMPARE(describe(result.records),
                 QStringList{
                     "@Acme #sales Write offer, first draft|2016-03-14 08:00:00|2016-03-14 09:30:00|open"});
        QCOMPARE(result.notCarried, 1);
    }

    // The real Timewarrior writes the export; the imported activities add up to its summary's total,
    // across midnight and the change to summer time, and the interval still open is left out.
    void timewarriorTotalsMatchItsSummary()
    {
        // Skips when timew cannot be found on PATH.
        if (QStandardPaths::findExecutable(QStringLiteral("timew")).isEmpty())
            QSKIP("timew is not installed (timewarrior)");
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("timewarrior"));
        // The data subdirectory and an empty configuration file exist before the first command.
        // The directory also has to exist for writeFile to create timewarrior.cfg inside it.
        QVERIFY(QDir().mkpath(database + QStringLiteral("/data")));
        writeFile(dir, QStringLiteral("timewarrior/timewarrior.cfg"), QByteArray());
        // Four closed intervals: one with seconds at both ends, one across midnight, one on
        // 2016-03-27 from 01:30 to 03:30, and one of 59 seconds.
        timew(database, {"track", "2016-03-14T08:00:05", "-", "2016-03-14T09:30:15", "Client Work", "sales"});
        timew(database, {"track", "2016-03-15T23:30:00", "-", "2016-03-16T00:45:07", "mail"});
        // At this point '@1' is the most recently tracked interval, the one across midnight; its
        // text becomes '#mail Inbox zero' below.
        timew(database, {"annotate", "@1", "Inbox zero"});
        timew(database, {"track", "2016-03-27T01:30:00", "-", "2016-03-27T03:30:00", "night shift"});
        timew(database, {"track", "2016-03-28T10:00:00", "-", "2016-03-28T10:00:59", "call"});
        // The summary is taken before the open interval is started, so its total covers only the
        // four closed intervals the import must reproduce.
        const qint64 summary = summaryTotal(timew(database, {"summary", "2016-03-01", "-", "2016-04-01"}));
        QVERIFY(summary > 0);
        // This interval has no end; the export includes it, and the import must report it as not
        // carried.
        timew(database, {"start", "2016-03-29T09:00:00", "running"});
        const QString path = writeFile(dir, QStringLiteral("export.json"), timew(database, {"export"}));

        QCOMPARE(ForeignImport::detect(path), Format::Timewarrior);
        const ForeignImport::Result result = ForeignImport::readFile(path);
        QVERIFY2(result.ok(), qPrintable(result.message));
        // Four records for the four closed intervals, whose floored durations must add up to the
        // summary to the second.
        QCOMPARE(result.records.size(), 4);
        QCOMPARE(totalSeconds(result.records), summary);
        QCOMPARE(result.notCarried, 1);
        QVERIFY(
            result.notCarriedExamples.constFirst().endsWith(QStringLiteral("it has no end (still running)")));
        QCOMPARE(describe(result.records).constFirst(),
                 QStringLiteral("#Client_Work #sales|2016-03-14 08:00:05|2016-03-14 09:30:15|open"));
        QCOMPARE(result.records.at(1).text, QStringLiteral("#mail Inbox zero"));

        // Read again, every entry has the same uid: importing the file again overwrites.
        QCOMPARE(ForeignImport::readFile(path).records.constFirst().uid, result.records.constFirst().uid);
    }

    // The format named overrides the content's; a file that is not of that format says so, naming the
    // file, and nothing is read.
    void refusesFilesOfAnotherFormat_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("message");
        // Each row forces a format that does not match its content. The last forces none,
        // Format::Unknown, on text that no format matches.
        QTest::newRow("json as toggl")
            << QByteArray("[]") << Format::Toggl << "not a Toggl Track detailed report";
        QTest::newRow("csv as timewarrior")
            << QByteArray("a,b\n") << Format::Timewarrior << "not a Timewarrior export";
        QTest::newRow("object as watson")
            << QByteArray("{}") << Format::WatsonFrames << "not a Watson frames file";
        QTest::newRow("text as hamster")
            << QByteArray("hello") << Format::Hamster << "cannot read the Hamster database";
        QTest::newRow("unknown") << QByteArray("hello") << Format::Unknown << "cannot tell the format";
    }

    void refusesFilesOfAnotherFormat()
    {
        QFETCH(QByteArray, content);
        QFETCH(Format, format);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("file"), content);
        const ForeignImport::Result result = ForeignImport::readFile(path, format);
        QVERIFY(!result.ok());
        QVERIFY2(result.message.contains(message), qPrintable(result.message));
        // The message must include the file's path in native separators. No records are returned
        // on refusal.
        QVERIFY(result.message.contains(QDir::toNativeSeparators(path)));
        QVERIFY(result.records.isEmpty());
    }

    // The entry point fills the temporary import store as the XML import does, Pendulo's own XML
    // included; an entry given twice (the same id) is taken once, the later one.
    void fillsTheImportStore()
    {
        // This file holds one id twice; the later entry, with text '@B', is the one kept and is
        // counted in merged.
        const QString watson = fixturePath(QStringLiteral("watson-same-id.json"));
        const QString xml = fixturePath(QStringLiteral("pendulo-export.xml"));
        // A fixed clock, so the store's timestamps do not depend on when the test runs.
        FakeClock clock(QDateTime(QDate(2016, 3, 20), QTime(12, 0)));
        for (const QString &path : {watson, xml}) {
            // A fresh store for each file, so the first import's activities do not count in the
            // second. setRemoveFilesOnDestruction(true) is set before importing, so the store's
            // files go when it leaves scope.
            ImportStore store(clock);
            store.setRemoveFilesOnDestruction(true);
            const ForeignImport::Result result = ForeignImport::importActivitiesFromFile(path, store);
            QVERIFY2(result.ok(), qPrintable(result.message));
            QVERIFY(!result.saveError);
            QCOMPARE(result.activities.size(), 1);
            QCOMPARE(result.activities.constFirst()->text(),
                     path == watson ? QStringLiteral("@B") : QStringLiteral("Own"));
            // merged is 1 for the file with a repeated id and 0 for the XML, which has none.
            QCOMPARE(result.merged, path == watson ? 1 : 0);
        }
    }

    void textOfProjectTagsAndDescription_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("text");
        // Spaces in names become underscores: project 'Acme Corp' becomes '@Acme_Corp' and tag
        // 'follow up' becomes '#follow_up'. The description is trimmed, and an '@Other' inside it
        // is kept as plain text.
        QTest::newRow("all") << "Acme Corp" << QStringList{"sales", "follow up"} << " Call @Other "
                             << "@Acme_Corp #sales #follow_up Call @Other";
        // ':', ',', '?', '!' and a leading '#' each become '_', so 'a:b,c' gives '@a_b_c' and '#z'
        // gives '#_z'. An empty description adds nothing.
        QTest::newRow("stoppers in names") << "a:b,c" << QStringList{"x?y!", "#z"} << ""
                                           << "@a_b_c #x_y_ #_z";
        // An empty project, tags of only spaces and a blank description give an empty text, with
        // no stray '#' or spaces.
        QTest::newRow("nothing") << "" << QStringList{" "} << "  "
                                 << "";
    }

    void textOfProjectTagsAndDescription()
    {
        QFETCH(QString, project);
        QFETCH(QStringList, tags);
        QFETCH(QString, description);
        QFETCH(QString, text);
        QCOMPARE(ForeignRecords::activityText(project, tags, description), text);
    }
};

QTEST_MAIN(tst_ForeignImport)
#include "tst_ForeignImport.moc"
