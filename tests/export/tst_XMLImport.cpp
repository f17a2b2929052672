/*
 * Checks how activity XML is read, kept apart and brought back. The table-driven reader tests pass
 * raw bytes to readData and compare each record against a one-line string built by describe. Other
 * tests cover skip and merge reporting, refused nesting depth and entity declarations, and how
 * clock changes are read. The import tests fill an ImportStore through importActivitiesFromFile or
 * insertRecords and inspect its context, its temporary file and how it cleans up stale stores. The
 * last test exports random activities with ActivityExporter and imports the file back, comparing
 * every field.
 */
#include "ExportFixture.h"
#include "core/entities/Activity.h"
#include "core/entities/Project.h"
#include "core/store/Context.h"
#include "core/store/ObjectStore.h"
#include "export/ActivityExporter.h"
#include "export/ActivityXMLReader.h"
#include "export/ExportFormatSettings.h"
#include "export/ImportStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using Status = ActivityXMLReader::Status;
// Registers Status as a metatype so it can be used as a QTest data column and compared with
// QCOMPARE.
Q_DECLARE_METATYPE(ActivityXMLReader::Status)

namespace {

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // The && short-circuits, so nothing is written when open fails. A short write also returns
    // false, so callers can wrap the call in QVERIFY.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QString describe(const ActivityXMLReader::Record &record)
{
    // Flattens a record into one comparable string, such as "A|1|2016-03-05 09:00:00|2016-03-05
    // 10:00:00|Text @P". The format drops milliseconds, and invoiced becomes 1 or 0.
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(record.uid, record.invoiced ? QStringLiteral("1") : QStringLiteral("0"),
             record.timeFrom.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             record.timeTo.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), record.text);
}

QByteArray element(const QByteArray &attributes, const QByteArray &content = "x")
{
    // With empty attributes this yields "<activity >x</activity>", which is still well-formed. The
    // default content "x" gives rows a text to expect unless they pass their own.
    return "<activity " + attributes + ">" + content + "</activity>";
}

// The one-hour span most rows use; in describe form it reads as nineToTen in readerRules_data.
const QByteArray span = R"(from="2016-03-05T09:00:00" to="2016-03-05T10:00:00")";

// A text of random pieces that XML and CSV writers must take care of.
QString randomText(QRandomGenerator &random)
{
    static const QStringList pieces{
        QStringLiteral("\""),     QStringLiteral("'"),        QStringLiteral("<"),
        QStringLiteral(">"),      QStringLiteral("&"),        QStringLiteral("&amp;"),
        QStringLiteral("]]>"),    QStringLiteral("\n"),       QStringLiteral("\r\n"),
        QStringLiteral("\r"),     QStringLiteral("\t"),       QStringLiteral(" "),
        QStringLiteral("  "),     QStringLiteral("🎉"),        QStringLiteral("👩‍💻"),
        QStringLiteral("Привет"), QStringLiteral("読む"),     QStringLiteral("مرحبا"),
        QStringLiteral("Ärger"),  QStringLiteral("@Acme"),    QStringLiteral("#dev"),
        QStringLiteral("word"),   QStringLiteral("<!-- -->"), QStringLiteral("&#13;"),
        QStringLiteral("\u00A0")};
    QString text;
    // The upper bound is exclusive, so a text has 0 to 11 pieces, and a count of 0 makes sure
    // empty texts are exported too.
    const int count = random.bounded(0, 12);
    for (int i = 0; i < count; ++i)
        text += pieces.at(random.bounded(pieces.size()));
    return text;
}

// A local time between 1990 and 2040 with milliseconds. Hour 2 is left out: on the night clocks go back,
// 02:00 to 03:00 happens twice, and a file of local wall-clock times cannot tell the two apart.
QDateTime randomLocalTime(QRandomGenerator &random)
{
    // 50 * 365 ignores the twelve leap days in the range, and bounded excludes its upper end, so
    // the latest possible date is 2039-12-19.
    const QDate date = QDate(1990, 1, 1).addDays(random.bounded(0, 50 * 365));
    // Draws 0..22 and then shifts every value from 2 up by one. The 23 results 0, 1, 3..23 are
    // equally likely and hour 2 never appears; for example, a draw of 22 becomes 23.
    int hour = random.bounded(0, 23);
    if (hour >= 2)
        ++hour;
    // Without a time spec this is a local time, so the TZ check in initTestCase governs it. The
    // random milliseconds are dropped by export, which is why the round trip compares through
    // wholeSeconds.
    return QDateTime(date, QTime(hour, random.bounded(60), random.bounded(60), random.bounded(1000)));
}

qint64 wholeSeconds(const QDateTime &moment)
{
    // Compares moments in UTC epoch seconds. All generated times are after 1970, so this simply
    // drops the milliseconds.
    return moment.toSecsSinceEpoch();
}

} // namespace

// Reading activity XML files, the temporary import store, and the round trip through a file.
class TestXMLImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every expected local time below, including the spring gap on 2016-03-27 and the autumn fold
    // on 2016-10-30, assumes Berlin's zone rules. A failure here stops the whole run instead of
    // giving misleading results.
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin")); }

    // Each row gives the raw bytes, the expected status, the expected records in describe form,
    // and the expected count of skipped elements.
    void readerRules_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<int>("skipped");

        const QString nineToTen = QStringLiteral("2016-03-05 09:00:00|2016-03-05 10:00:00");
        QTest::newRow("one activity")
            << QByteArray("<?xml version=\"1.0\"?><activities>" +
                          element("uid=\"A\" invoiced=\"1\" " + span, "Text @P") + "</activities>")
            << Status::Ok << QStringList{"A|1|" + nineToTen + "|Text @P"} << 0;
        QTest::newRow("no declaration, whitespace between elements")
            << QByteArray("<activities>\n  " + element("uid=\"A\" " + span) + "\n</activities>") << Status::Ok
            << QStringList{"A|0|" + nineToTen + "|x"} << 0;
        // The uid is trimmed of spaces and the newline. An empty uid attribute and a missing one
        // both give an empty uid here; a fresh uid is only assigned later, when records are
        // inserted.
        QTest::newRow("uid trimmed, empty uid kept empty")
            << QByteArray("<activities>" + element("uid=\" ABC \n\" " + span) + element("uid=\"\" " + span) +
                          element(span) + "</activities>")
            << Status::Ok
            << QStringList{"ABC|0|" + nineToTen + "|x", "|0|" + nineToTen + "|x", "|0|" + nineToTen + "|x"}
            << 0;
        // Only the exact string "1" means invoiced. Unlike uid, this attribute is not trimmed, so
        // " 1" counts as not invoiced, and so does "true".
        QTest::newRow("invoiced only for 1")
            << QByteArray("<activities>" + element("invoiced=\"true\" " + span) +
                          element("invoiced=\" 1\" " + span) + element("invoiced=\"1\" " + span) +
                          "</activities>")
            << Status::Ok
            << QStringList{"|0|" + nineToTen + "|x", "|0|" + nineToTen + "|x", "|1|" + nineToTen + "|x"} << 0;
        // Five ways to lose an element: a space instead of T, no from, no to, an empty from, and
        // 30 February. Each adds one to skipped, and only uid 6 survives.
        QTest::newRow("unreadable or missing times skip the element")
            << QByteArray("<activities>" +
                          element(R"(uid="1" from="2016-03-05T09:00:00" to="2016-03-05 10:00:00")") +
                          element(R"(uid="2" to="2016-03-05T10:00:00")") +
                          element(R"(uid="3" from="2016-03-05T09:00:00")") +
                          element(R"(uid="4" from="" to="2016-03-05T10:00:00")") +
                          element(R"(uid="5" from="2016-02-30T09:00:00" to="2016-03-05T10:00:00")") +
                          element("uid=\"6\" " + span) + "</activities>")
            << Status::Ok << QStringList{"6|0|" + nineToTen + "|x"} << 5;
        // The text is the concatenated string value: text of nested elements, CDATA taken
        // literally, &amp; as &, and &#13; as a carriage return. That gives "abc<d>&&\re".
        QTest::newRow("text is the string value")
            << QByteArray("<activities>" + element(span, "a<b>b<c>c</c></b><![CDATA[<d>&]]>&amp;&#13;e") +
                          "</activities>")
            << Status::Ok << QStringList{"|0|" + nineToTen + "|abc<d>&&\re"} << 0;
        // A self-closing element gives an empty text, not a skip.
        QTest::newRow("empty element") << QByteArray("<activities><activity " + span + "/></activities>")
                                       << Status::Ok << QStringList{"|0|" + nineToTen + "|"} << 0;
        QTest::newRow("other attributes and elements are ignored")
            << QByteArray("<activities><note/>" + element("project=\"P\" " + span) + "</activities>")
            << Status::Ok << QStringList{"|0|" + nineToTen + "|x"} << 0;
        // A bare DOCTYPE without an internal subset is accepted; compare
        // entityDeclarationsAreRefused, where any declared entity is refused.
        QTest::newRow("a document type without entities is fine")
            << QByteArray("<!DOCTYPE activities><activities>" + element(span) + "</activities>") << Status::Ok
            << QStringList{"|0|" + nineToTen + "|x"} << 0;
        // Four rule breaks: zero length, reversed times, year 999, and an end in year 10000. The
        // earliest accepted moment is 1000-01-01T00:00:00, and a span of one second is long
        // enough.
        QTest::newRow("elements that break the activity rules are skipped")
            << QByteArray("<activities>" +
                          element(R"(uid="zero" from="2016-03-05T09:00:00" to="2016-03-05T09:00:00")") +
                          element(R"(uid="back" from="2016-03-05T10:00:00" to="2016-03-05T09:00:00")") +
                          element(R"(uid="old" from="999-06-01T09:00:00" to="999-06-01T10:00:00")") +
                          element(R"(uid="far" from="9999-12-31T23:00:00" to="10000-01-01T01:00:00")") +
                          element(R"(uid="first" from="1000-01-01T00:00:00" to="1000-01-01T00:00:01")") +
                          "</activities>")
            << Status::Ok << QStringList{"first|0|1000-01-01 00:00:00|1000-01-01 00:00:01|x"} << 4;
        QTest::newRow("an empty text is an activity")
            << QByteArray("<activities>" + element("uid=\"E\" " + span, "") + "</activities>") << Status::Ok
            << QStringList{"E|0|" + nineToTen + "|"} << 0;
        // A later duplicate takes over the values (invoiced, text) but keeps the earlier element's
        // position, so B stays second.
        QTest::newRow("a repeated uid keeps the later element in the earlier place")
            << QByteArray("<activities>" + element("uid=\"A\" " + span, "first") +
                          element("uid=\"B\" " + span) +
                          element("uid=\"A\" invoiced=\"1\" " + span, "second") + "</activities>")
            << Status::Ok << QStringList{"A|1|" + nineToTen + "|second", "B|0|" + nineToTen + "|x"} << 0;
        // 02:30 on 27 March 2016 does not exist in Berlin, so the start comes out one hour later,
        // at 03:30, while the end is read as written.
        QTest::newRow("a start in the hour skipped in spring is the moment after the change")
            << QByteArray("<activities>" +
                          element(R"(uid="G" from="2016-03-27T02:30:00" to="2016-03-27T04:00:00")") +
                          "</activities>")
            << Status::Ok << QStringList{"G|0|2016-03-27 03:30:00|2016-03-27 04:00:00|x"} << 0;
        // Skipping every element still yields Ok with no records, unlike the NoActivities status
        // for a file without any activity element.
        QTest::newRow("all elements skipped")
            << QByteArray("<activities>" + element("from=\"x\" to=\"y\"") + "</activities>") << Status::Ok
            << QStringList() << 1;
        // The root must be the list element. A lone activity as root gives WrongRoot and nothing
        // is read.
        QTest::newRow("root is activity")
            << QByteArray("<activity " + span + ">x</activity>") << Status::WrongRoot << QStringList() << 0;
        // Only direct children of the root are activities. A nested one is neither read nor
        // counted as skipped.
        QTest::newRow("deeper activity elements do not count")
            << QByteArray("<activities><group>" + element(span) + "</group></activities>")
            << Status::NoActivities << QStringList() << 0;
        QTest::newRow("no activity element")
            << QByteArray("<activities/>") << Status::NoActivities << QStringList() << 0;
        // Anything that is not well-formed, including an empty file, gives NotXml.
        QTest::newRow("not XML") << QByteArray("uid;from;to\n") << Status::NotXml << QStringList() << 0;
        QTest::newRow("empty file") << QByteArray() << Status::NotXml << QStringList() << 0;
        // The cut-off row shows the result is all or nothing: the complete element before the
        // break is not returned.
        QTest::newRow("cut off") << QByteArray("<activities>" + element(span) + "<activity") << Status::NotXml
                                 << QStringList() << 0;
        QTest::newRow("undeclared entity")
            << QByteArray("<activities>" + element(span, "&ent;") + "</activities>") << Status::NotXml
            << QStringList() << 0;
    }
    void readerRules()
    {
        QFETCH(QByteArray, xml);
        QFETCH(Status, status);
        QFETCH(QStringList, records);
        QFETCH(int, skipped);
        // readData works on bytes in memory, so these rows need no files.
        const ActivityXMLReader::Result result = ActivityXMLReader::readData(xml);
        QCOMPARE(result.status, status);
        // An invariant checked for every row: the message is empty exactly when the result is ok.
        QCOMPARE(result.ok(), result.message.isEmpty());
        QStringList described;
        for (const ActivityXMLReader::Record &record : result.records)
            described << describe(record);
        QCOMPARE(described, records);
        QCOMPARE(result.skipped, skipped);
    }

    // Eight elements without an end plus one without a start give skipped 9. Three elements with
    // uid A give one record and merged 2, since each repeat after the first counts once.
    void skippedAndMergedElementsAreNamed()
    {
        QByteArray xml = "<activities>\n";
        for (int i = 0; i < 8; ++i)
            xml += element("uid=\"Z" + QByteArray::number(i) + "\" from=\"2016-03-05T09:00:00\"") + "\n";
        xml += element("to=\"2016-03-05T09:00:00\"") + "\n";
        xml += element("uid=\"A\" " + span) + element("uid=\"A\" " + span) + element("uid=\"A\" " + span);
        xml += "</activities>";
        const ActivityXMLReader::Result result = ActivityXMLReader::readData(xml);
        QVERIFY(result.ok());
        QCOMPARE(result.skipped, 9);
        QCOMPARE(result.merged, 2);
        QCOMPARE(result.records.size(), 1);
        // Only describedSkips of the nine skips are described. Index 4 must exist, so the cap is
        // at least five.
        QCOMPARE(result.skippedElements.size(), ActivityXMLReader::describedSkips);
        QCOMPARE(result.skippedElements.first(), QStringLiteral("uid Z0 (line 2): it has no valid end"));
        QCOMPARE(result.skippedElements.at(4), QStringLiteral("uid Z4 (line 6): it has no valid end"));
        const ActivityXMLReader::Result noUid = ActivityXMLReader::readData(
            "<activities>\n\n" + element("to=\"2016-03-05T09:00:00\"") + "</activities>");
        QCOMPARE(noUid.skippedElements, QStringList{QStringLiteral("line 3: it has no valid start")});
    }

    void deepNestingIsRefusedWithoutRecursion_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<Status>("status");
        // Depth counts the b elements inside the activity: maxNesting - 1 is read, and maxNesting
        // is already refused.
        QTest::newRow("within the bound") << ActivityXMLReader::maxNesting - 1 << Status::Ok;
        QTest::newRow("just beyond") << ActivityXMLReader::maxNesting << Status::TooDeep;
        // Seventy thousand levels must be refused with TooDeep rather than exhausting the stack.
        QTest::newRow("seventy thousand levels") << 70000 << Status::TooDeep;
    }
    void deepNestingIsRefusedWithoutRecursion()
    {
        QFETCH(int, depth);
        QFETCH(Status, status);
        const QByteArray xml = "<activities>\n<activity uid=\"D\" " + span + ">" +
                               QByteArray("<b>").repeated(depth) + "t" + QByteArray("</b>").repeated(depth) +
                               "</activity></activities>";
        const ActivityXMLReader::Result result = ActivityXMLReader::readData(xml);
        QCOMPARE(result.status, status);
        if (status == Status::TooDeep) {
            QCOMPARE(
                result.message,
                QStringLiteral("The \"activity\" element at line 2 nests elements deeper than %1 levels.")
                    .arg(ActivityXMLReader::maxNesting));
        } else {
            QCOMPARE(result.records.size(), 1);
            QCOMPARE(result.records.first().text, QStringLiteral("t"));
        }
    }

    void entityDeclarationsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // Each entity lolN holds ten references to the one before it, so lol9 would expand to 10^9
        // copies of "lol".
        QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE activities [\n<!ENTITY lol0 \"lol\">\n";
        for (int i = 1; i < 10; ++i) {
            laughs += "<!ENTITY lol" + QByteArray::number(i) + " \"";
            for (int j = 0; j < 10; ++j)
                laughs += "&lol" + QByteArray::number(i - 1) + ";";
            laughs += "\">\n";
        }
        // Only lol9 is used, in the activity text; a reader that expanded it would need gigabytes
        // of memory.
        laughs += "]>\n<activities>" + element(span, "&lol9;") + "</activities>";
        QTest::newRow("billion laughs") << laughs;
        // Declares an external entity that points at a local file; it must be refused, not
        // resolved.
        QTest::newRow("external entity") << QByteArray(
            "<!DOCTYPE activities [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]><activities>" +
            element(span, "&secret;") + "</activities>");
        // A parameter entity with a remote system id, referenced inside the internal subset
        // itself.
        QTest::newRow("external parameter entity") << QByteArray(
            "<!DOCTYPE activities [<!ENTITY % remote SYSTEM \"http://127.0.0.1:9/x.dtd\"> %remote;]>"
            "<activities>" +
            element(span) + "</activities>");
        // Even a declared entity that is never used is refused, so the check looks at declarations
        // and not at uses.
        QTest::newRow("unused internal entity") << QByteArray(
            "<!DOCTYPE activities [<!ENTITY a \"b\">]><activities>" + element(span) + "</activities>");
    }
    void entityDeclarationsAreRefused()
    {
        QFETCH(QByteArray, xml);
        QElapsedTimer timer;
        timer.start();
        const ActivityXMLReader::Result result = ActivityXMLReader::readData(xml);
        QCOMPARE(result.status, Status::EntitiesRejected);
        QVERIFY(result.records.isEmpty());
        // The two-second bound shows the refusal happens before any expansion or fetch is tried.
        QVERIFY(timer.elapsed() < 2000);
    }

    void endInTheRepeatedHourAfterTheStart()
    {
        // 30 October 2016: clocks go back from 03:00 summer time to 02:00 winter time.
        const QDateTime startSummer = QDateTime::fromSecsSinceEpoch(
            QDateTime(QDate(2016, 10, 30), QTime(0, 50), Qt::UTC).toSecsSinceEpoch());
        // 01:10 UTC is 02:10 winter time (UTC+1), the second pass through the repeated hour.
        const QDateTime endWinter = startSummer.addSecs(20 * 60); // 02:10 winter time
        QCOMPARE(startSummer.time(), QTime(2, 50));
        QCOMPARE(endWinter.time(), QTime(2, 10));
        // First element: read in summer time, 02:10 would lie before 02:50, so the end is taken in
        // winter time, 20 minutes later. Second: 01:50 to 02:10 summer time is already 20 minutes.
        // Third: a plain reversed span, which is skipped.
        const QByteArray xml =
            "<activities>" + element(R"(from="2016-10-30T02:50:00" to="2016-10-30T02:10:00")") +
            element(R"(from="2016-10-30T01:50:00" to="2016-10-30T02:10:00")") +
            element(R"(from="2016-03-05T10:00:00" to="2016-03-05T09:00:00")") + "</activities>";
        const ActivityXMLReader::Result result = ActivityXMLReader::readData(xml);
        QVERIFY(result.ok());
        QCOMPARE(result.records.size(), 2);
        QCOMPARE(result.skipped, 1);
        QCOMPARE(result.records.at(0).timeTo.toSecsSinceEpoch() -
                     result.records.at(0).timeFrom.toSecsSinceEpoch(),
                 20 * 60);
        // The end of the first record is exactly the winter-time moment computed above.
        QCOMPARE(result.records.at(0).timeTo, endWinter);
        // An end that already lies after the start keeps its first reading; other reversed spans are
        // skipped.
        QCOMPARE(result.records.at(1).timeTo.toSecsSinceEpoch() -
                     result.records.at(1).timeFrom.toSecsSinceEpoch(),
                 20 * 60);
    }

    // A missing file gives Unreadable, and the message names the file.
    void unreadableFile()
    {
        ExportFixture fixture;
        const ActivityXMLReader::Result result =
            ActivityXMLReader::readFile(fixture.filePath(QStringLiteral("none.xml")));
        QCOMPARE(result.status, Status::Unreadable);
        QVERIFY(result.message.contains(QStringLiteral("none.xml")));
    }

    // Input: two elements with uid A (merged), one without a uid, and B with unreadable times
    // (skipped).
    void importFillsATemporaryStore()
    {
        ExportFixture fixture;
        const QString path = fixture.filePath(QStringLiteral("in.xml"));
        QVERIFY(writeFile(path, "<activities>" + element("uid=\"A\" " + span, "Offer @Acme #sales") +
                                    element("uid=\"A\" " + span, "Again @Acme") + element(span, "No uid") +
                                    element("uid=\"B\" from=\"x\" to=\"y\"") + "</activities>"));
        // The block ends the ImportStore's lifetime before the test checks that its file is still
        // there.
        QString storeFile;
        {
            ImportStore importStore(fixture.clock());
            const ActivityXMLReader::Result result =
                ActivityXMLReader::importActivitiesFromFile(path, importStore);
            QVERIFY2(result.ok(), qPrintable(result.message));
            QVERIFY(!result.saveError.isError());
            storeFile = importStore.filePath();
            // The store file lies directly in the system temporary folder. Its name is a fixed
            // prefix, this process's pid and six letters or digits.
            QCOMPARE(QFileInfo(storeFile).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
            QVERIFY2(
                QRegularExpression(
                    QStringLiteral("^pendulo\\.%1\\.[A-Za-z0-9]{6}$").arg(QCoreApplication::applicationPid()))
                    .match(QFileInfo(storeFile).fileName())
                    .hasMatch(),
                qPrintable(storeFile));

            // The later "A" element replaces the earlier one; a missing uid gets a fresh one.
            Context &context = *importStore.importManagedObjectContext();
            // Two activities in the import context: one A after the merge and one for the element
            // without a uid.
            QCOMPARE(context.count(EntityType::Activity).value(), qint64(2));
            QCOMPARE(result.activities.size(), 2);
            QCOMPARE(result.merged, 1);
            QCOMPARE(result.activities.at(0)->uid(), QStringLiteral("A"));
            QCOMPARE(result.activities.at(0)->text(), QStringLiteral("Again @Acme"));
            // The element without a uid gets a non-empty uid when it is inserted.
            QVERIFY(!result.activities.at(1)->uid().isEmpty());
            // Tags resolve into the import store's own records; the main store stays untouched.
            QVERIFY(context.projectNamed(QStringLiteral("Acme")));
            QCOMPARE(result.activities.at(0)->project(), context.projectNamed(QStringLiteral("Acme")));
            // Both the activity count and the tag project show the fixture's main context was not
            // touched.
            QCOMPARE(fixture.context().count(EntityType::Activity).value(), qint64(0));
            QVERIFY(!fixture.context().projectNamed(QStringLiteral("Acme")));
        }
        // The temporary file is kept.
        QVERIFY(QFile::exists(storeFile));
        // This store was not told to remove its files on destruction, so the test deletes its file
        // itself.
        QFile::remove(storeFile);
    }

    // A process killed during an import leaves its store behind: the next one removes it, never the
    // store of a process still running.
    void staleImportStoresAreRemoved()
    {
        // Files are made under the fixture's own folder, so the check never touches the real
        // temporary folder.
        ExportFixture fixture;
        const QString folder = fixture.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(folder));
        // 2147483000 lies above every pid_max: no process has it.
        const QStringList names{QStringLiteral("pendulo.%1.AbC123").arg(QCoreApplication::applicationPid()),
                                QStringLiteral("pendulo.2147483000.xYz789"),
                                QStringLiteral("pendulo.2147483000.xYz789-wal"),
                                QStringLiteral("pendulo.Q1w2E3"), QStringLiteral("pendulo.notes.txt")};
        for (const QString &name : names)
            QVERIFY(writeFile(folder + QLatin1Char('/') + name, "x"));
        // Only the store whose pid cannot exist is removed; its -wal companion goes with it, but
        // the count is still 1. Names without a pid in that position are kept, and so is the live
        // process's own store.
        QCOMPARE(ImportStore::removeStaleFiles(folder), 1);
        QStringList left = QDir(folder).entryList(QDir::Files);
        left.sort();
        QStringList expected{names.at(0), names.at(3), names.at(4)};
        expected.sort();
        QCOMPARE(left, expected);
    }

    void failedSaveKeepsTheActivitiesInTheContext()
    {
        // The reader never passes such a record on; records made elsewhere may break the rules.
        ExportFixture fixture;
        ImportStore importStore(fixture.clock());
        // Deletes the temporary store file when importStore goes out of scope.
        importStore.setRemoveFilesOnDestruction(true);
        // The persistent store is opened first, so the save inside insertRecords reaches a real
        // file.
        QVERIFY(importStore.ensurePersistentStore());
        const QDateTime nine(QDate(2016, 3, 5), QTime(9, 0));
        ActivityXMLReader::Record good{QStringLiteral("A"), false, nine, nine.addSecs(3600),
                                       QStringLiteral("x")};
        // A record with zero length, which the reader itself would have skipped.
        ActivityXMLReader::Record zero{QStringLiteral("Z"), false, nine, nine, QStringLiteral("x")};
        PdError saveError;
        // The zero-length record makes the save fail, but insertRecords still returns both
        // activities, and they stay inserted in the context instead of being dropped.
        const QList<Activity *> activities = ActivityXMLReader::insertRecords(
            {good, zero}, *importStore.importManagedObjectContext(), &saveError);
        QVERIFY(saveError.isError());
        QCOMPARE(activities.size(), 2);
        QVERIFY(activities.at(1)->isInserted());
        QCOMPARE(activities.at(1)->uid(), QStringLiteral("Z"));
    }

    void unopenableStoreIsReported()
    {
        ExportFixture fixture;
        const QString path = fixture.filePath(QStringLiteral("in.xml"));
        QVERIFY(writeFile(path, "<activities>" + element(span) + "</activities>"));
        // Saved so TMPDIR can be set back right after the import, before any check that could
        // return early.
        const QByteArray oldTemp = qgetenv("TMPDIR");
        // A temporary folder that is a plain file: no file can be made in it, not even by root.
        const QString notAFolder = fixture.filePath(QStringLiteral("plain-file"));
        QVERIFY(writeFile(notAFolder, "x"));
        // QDir::tempPath reads TMPDIR on Unix, so the import store looks for its file inside a
        // plain file.
        qputenv("TMPDIR", notAFolder.toUtf8());
        ImportStore importStore(fixture.clock());
        const ActivityXMLReader::Result result =
            ActivityXMLReader::importActivitiesFromFile(path, importStore);
        qputenv("TMPDIR", oldTemp);
        // A store that cannot be created gives StoreFailed with a message, and no store is left
        // attached.
        QCOMPARE(result.status, Status::StoreFailed);
        QVERIFY(!result.message.isEmpty());
        QVERIFY(!importStore.store());
    }

    // Exporting generated activities and importing the file restores uid, invoiced, start and end to the
    // second, and the text exactly.
    void roundTripRestoresEveryActivity()
    {
        // A fixed seed makes every run use the same activities, so a failure can be repeated.
        QRandomGenerator random(20101023);
        ExportFixture fixture;
        QList<Activity *> activities;
        for (int i = 0; i < 300; ++i) {
            const QDateTime from = randomLocalTime(random);
            // Durations range from one second to just under 30 hours, in milliseconds. The bound,
            // 108,000,000, fits in an int.
            const QDateTime to = from.addMSecs(random.bounded(1000, 30 * 3600 * 1000));
            // About one activity in four gets a custom uid; the others are passed an empty one.
            const QString uid = random.bounded(4) == 0 ? QStringLiteral("custom-%1").arg(i) : QString();
            activities << ExportFixture::makeActivity(fixture.context(), randomText(random), from, to,
                                                      random.bounded(2) == 1, uid);
        }
        PdError error;
        // The save must succeed before export; on failure its error text becomes the failure
        // message.
        error = fixture.context().save().error();
        QVERIFY2(!error, qPrintable(error.toString()));

        const QString path = fixture.filePath(QStringLiteral("round.xml"));
        // An empty string from exportXML means the export succeeded.
        QCOMPARE(ActivityExporter::exportXML(activities, path, ExportFormatSettings::getDefaultXMLFormat()),
                 QString());
        ImportStore importStore(fixture.clock());
        importStore.setRemoveFilesOnDestruction(true);
        const ActivityXMLReader::Result result =
            ActivityXMLReader::importActivitiesFromFile(path, importStore);
        QVERIFY2(result.ok(), qPrintable(result.message));
        QCOMPARE(result.skipped, 0);
        // The lists are compared index by index, so the import must keep the order of the file.
        QCOMPARE(result.activities.size(), activities.size());
        for (qsizetype i = 0; i < activities.size(); ++i) {
            const Activity *original = activities.at(i);
            const Activity *imported = result.activities.at(i);
            // Labels each failure with the index and the text that broke the round trip.
            const QByteArray where = QByteArray::number(i) + ": " + original->text().toUtf8();
            QVERIFY2(imported->uid() == original->uid(), where.constData());
            QVERIFY2(imported->isInvoiced() == original->isInvoiced(), where.constData());
            // Times are compared in whole seconds because the generated milliseconds are not
            // expected back.
            QVERIFY2(wholeSeconds(imported->timeFrom()) == wholeSeconds(original->timeFrom()),
                     where.constData());
            QVERIFY2(wholeSeconds(imported->timeTo()) == wholeSeconds(original->timeTo()), where.constData());
            QVERIFY2(imported->text() == original->text(), where.constData());
        }
    }
};

// Runs the tests under a QCoreApplication without a GUI; that application also supplies
// applicationPid for the store file name checks.
QTEST_GUILESS_MAIN(TestXMLImport)
#include "tst_XMLImport.moc"
