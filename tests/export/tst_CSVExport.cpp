/*
 * Checks the CSV output of ActivityExporter: the row text of the default format, separators, line
 * endings, encoding, write failures and the clearing of the date formatter cache. Activities come
 * from ExportFixture, and format and separator reach the exporter either through
 * ExportFormatSettings backed by an INI file or as direct arguments. The written files are read
 * back byte for byte, or parsed by Python's csv module to prove that quoting round-trips. Finally
 * the export that streams rows from the store is compared with the export of the same activities
 * loaded as a list, over more than a thousand generated activities.
 */
#include "ExportFixture.h"
#include "core/entities/Activity.h"
#include "core/report/ReportQuery.h"
#include "core/settings/PdSettings.h"
#include "core/store/Context.h"
#include "export/ActivityCSVFormatter.h"
#include "export/ActivityExporter.h"
#include "export/DateFormatterCache.h"
#include "export/ExportFormatSettings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields a marker rather than empty bytes, so a missing file
    // never matches an expected empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The system's interpreter (the one the setup script installs) when there is one: version-manager shims
// found first on PATH can take seconds to start.
QString python3()
{
    // The search is restricted to /usr/bin; if nothing is found there, the bare name is left for
    // the PATH lookup when the process starts.
    const QString system =
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStringLiteral("python3") : system;
}

// Reads a CSV file with Python's csv module and gives its rows.
QList<QStringList> rowsReadByPython(const QString &path, const QString &delimiter)
{
    // newline='' keeps line breaks inside quoted fields intact for the csv reader, and strict=True
    // makes it raise on badly quoted input, so a quoting mistake ends in a non-zero exit code
    // instead of rows that merely look wrong.
    const QString script =
        QStringLiteral("import csv, json, sys\n"
                       "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                       "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2], strict=True))))\n");
    QByteArray output, errors;
    const int exitCode =
        runTool(python3(), {QStringLiteral("-c"), script, path, delimiter}, &output, &errors);
    // Only a warning is logged; output that is not a JSON array gives no rows, so the row count
    // comparison in the caller then fails.
    if (exitCode != 0)
        qWarning("python3 failed (%d): %s", exitCode, errors.constData());
    QList<QStringList> rows;
    // The script prints one JSON array of rows, each row an array of strings, which is turned into
    // a list of string lists.
    for (const QJsonValue &row : QJsonDocument::fromJson(output).array()) {
        QStringList values;
        for (const QJsonValue &value : row.toArray())
            values << value.toString();
        rows << values;
    }
    return rows;
}

} // namespace

// CSV rows and files.
class TestCSVExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QLocale::system().name(), QStringLiteral("en_US")); }

    void defaultFormatRow()
    {
        ExportFixture fixture;
        Activity *activity =
            fixture.addActivity(QStringLiteral("Call \"Bob\" @Acme"), localTime(2016, 3, 5, 9, 7, 3),
                                localTime(2016, 3, 5, 10, 19, 48));
        const ActivityCSVFormatter formatter(ExportFormatSettings::getDefaultCSVFormat());
        // With the default format the fields are date in short style, start time, formatted
        // duration, project, text and invoiced flag. Every field is wrapped in double quotes, and
        // a quote inside the text is doubled.
        QCOMPARE(formatter.rowForActivity(*activity, QStringLiteral(";")),
                 QStringLiteral(R"("3/5/16";"09:07:03";"01:12:45";"Acme";"Call ""Bob"" @Acme";"0")"));
    }

    void rows_data()
    {
        QTest::addColumn<QString>("separatorSetting");
        QTest::addColumn<QList<int>>("columns"); // value codes of Activity fields
        QTest::addColumn<QByteArray>("expected");
        // Rows are joined by CRLF, and the last row has no line break after it.
        QTest::newRow("two rows, no line break at the end")
            << ";" << QList<int>{400, 401} << QByteArray("\"Write @Acme\";\"Acme\"\r\n\"Read\";\"\"");
        QTest::newRow("tab separator")
            << "{TAB}" << QList<int>{401, 404} << QByteArray("\"Acme\"\t\"1\"\r\n\"\"\t\"0\"");
        // Only the exact upper-case "{TAB}" turns into a tab; any other spelling is written as
        // literal separator text.
        QTest::newRow("lower-case tab is literal")
            << "{tab}" << QList<int>{404, 404} << QByteArray("\"1\"{tab}\"1\"\r\n\"0\"{tab}\"0\"");
        // With no columns each of the two activities gives an empty row, so the file holds just
        // the CRLF that joins them.
        QTest::newRow("empty format gives empty rows") << ";" << QList<int>() << QByteArray("\r\n");
    }
    void rows()
    {
        QFETCH(QString, separatorSetting);
        QFETCH(QList<int>, columns);
        QFETCH(QByteArray, expected);
        ExportFixture fixture;
        QList<Activity *> activities{fixture.addActivity(QStringLiteral("Write @Acme"),
                                                         localTime(2016, 3, 5, 9, 0),
                                                         localTime(2016, 3, 5, 10, 0), true),
                                     fixture.addActivity(QStringLiteral("Read"), localTime(2016, 3, 5, 11, 0),
                                                         localTime(2016, 3, 5, 12, 0))};
        QList<CSVTokenField> format;
        for (int code : columns)
            format << CSVTokenField(0, 400, code);

        // The settings file sits in the fixture's folder, so the stored format and separator never
        // touch the user's real settings.
        QSettings store(fixture.filePath(QStringLiteral("Pendulo.conf")), QSettings::IniFormat);
        PdSettings settings(&store);
        ExportFormatSettings formats(settings);
        formats.setCSVFormat(format);
        // The separator is stored as its setting text; it is ExportFormatSettings that turns
        // "{TAB}" into a tab for the exporter.
        settings.setCsvFieldSeparator(separatorSetting);

        const QString path = fixture.filePath(QStringLiteral("out.csv"));
        QCOMPARE(ActivityExporter::exportActivities(activities, path, ActivityExporter::CSV, formats),
                 QString());
        // The comparison is on raw bytes, so quoting, separators and line breaks must all match
        // exactly.
        QCOMPARE(readAll(path), expected);
    }

    void fileIsUtf8WithoutByteOrderMark()
    {
        ExportFixture fixture;
        const QList<Activity *> activities{fixture.addActivity(
            QStringLiteral("Прочитать 読む 🎉"), localTime(2016, 3, 5, 9, 0), localTime(2016, 3, 5, 10, 0))};
        const QString path = fixture.filePath(QStringLiteral("out.csv"));
        QCOMPARE(
            ActivityExporter::exportCSV(activities, path, {CSVTokenField(0, 400, 400)}, QStringLiteral(";")),
            QString());
        // The bytes are exactly the UTF-8 encoding of the quoted text, so no byte order mark is
        // written ahead of the data.
        QCOMPARE(readAll(path), QStringLiteral("\"Прочитать 読む 🎉\"").toUtf8());

        // An empty activity list still succeeds and leaves a file of zero bytes at the same path,
        // overwriting the earlier content.
        QCOMPARE(ActivityExporter::exportCSV({}, path, {CSVTokenField(0, 400, 400)}, QStringLiteral(";")),
                 QString());
        QCOMPARE(readAll(path), QByteArray());
    }

    void writeFailureLeavesNoPartialFile()
    {
        ExportFixture fixture;
        const QList<Activity *> activities{fixture.addActivity(
            QStringLiteral("x"), localTime(2016, 3, 5, 9, 0), localTime(2016, 3, 5, 10, 0))};
        // The folder "missing" is never created, so opening the file for writing fails.
        const QString missingFolder = fixture.filePath(QStringLiteral("missing/out.csv"));
        QCOMPARE(
            ActivityExporter::exportCSV(activities, missingFolder, {CSVTokenField()}, QStringLiteral(";")),
            QStringLiteral("Failed to write CSV data to file!"));
        // When the write fails, no file, not even an empty or partial one, is left at the target
        // path.
        QVERIFY(!QFile::exists(missingFolder));
        QCOMPARE(ActivityExporter::exportXML(activities, missingFolder,
                                             ExportFormatSettings::getDefaultXMLFormat()),
                 QStringLiteral("Failed to write XML data to file!"));
        QSettings store(fixture.filePath(QStringLiteral("Pendulo.conf")), QSettings::IniFormat);
        PdSettings settings(&store);
        const QString path = fixture.filePath(QStringLiteral("out.txt"));
        // Format code 2 matches neither CSV nor XML, so the exporter returns an error message and
        // creates no file.
        QCOMPARE(ActivityExporter::exportActivities(activities, path, 2, ExportFormatSettings(settings)),
                 QStringLiteral("Unknown export format!"));
        QVERIFY(!QFile::exists(path));
    }

    void exportEmptiesTheFormatterCache()
    {
        ExportFixture fixture;
        // The formatter object is captured before the export so it can be compared by identity
        // afterwards.
        const auto before = DateFormatterCache::getFormatterForValue(121);
        ActivityExporter::exportCSV({}, fixture.filePath(QStringLiteral("out.csv")), {}, QStringLiteral(";"));
        // Even an export of no activities with no columns clears the cache, so the next request
        // builds a new formatter.
        QVERIFY(DateFormatterCache::getFormatterForValue(121) != before);
    }

    void pythonReadsTheValuesBack_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::newRow("semicolon") << ";";
        QTest::newRow("tab") << "\t";
    }
    void pythonReadsTheValuesBack()
    {
        QFETCH(QString, separator);
        ExportFixture fixture;
        // The texts hold the separators, double quotes, tabs, CR, LF and CRLF inside a field, runs
        // of quotes and separators, and non-ASCII letters, so each one has to survive quoting when
        // Python parses the file.
        const QStringList texts{QStringLiteral("Plain @Acme #dev"), QStringLiteral("Say \"hi\"; then\tleave"),
                                QStringLiteral("Two\r\nlines and\na third"), QStringLiteral("\"\"\";;\t\t\""),
                                QStringLiteral("Ünïcödé 読む 🎉 @Ärger")};
        QList<Activity *> activities;
        for (int i = 0; i < texts.size(); ++i)
            activities << ExportFixture::makeActivity(fixture.context(), texts.at(i),
                                                      localTime(2016, 3, 5 + i, 9, 0),
                                                      localTime(2016, 3, 5 + i, 10, 30));
        QVERIFY(fixture.context().save());
        const QList<CSVTokenField> format{CSVTokenField(0, 400, 400), CSVTokenField(0, 400, 401),
                                          CSVTokenField(0, 100, 121), CSVTokenField(0, 200, 300),
                                          CSVTokenField(0, 400, 403)};
        const QString path = fixture.filePath(QStringLiteral("out.csv"));
        QCOMPARE(ActivityExporter::exportCSV(activities, path, format, separator), QString());

        // Only the first and last texts carry a project tag; a tag made of non-ASCII letters is
        // taken as a project too.
        const QStringList projects{QStringLiteral("Acme"), QString(), QString(), QString(),
                                   QStringLiteral("Ärger")};
        const QList<QStringList> rows = rowsReadByPython(path, separator);
        QCOMPARE(rows.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            // Activity i starts on 5 + i March at 09:00 and lasts 90 minutes, so the fields read
            // 2016-03-0(5+i)T09:00:00 and 01:30:00; the uid is read from the activity object
            // itself.
            const QStringList expected{
                texts.at(i), projects.at(i),
                QStringLiteral("2016-03-%1T09:00:00").arg(5 + i, 2, 10, QLatin1Char('0')),
                QStringLiteral("01:30:00"), activities.at(i)->uid()};
            QCOMPARE(rows.at(i), expected);
        }
    }

    // The export read straight from the store writes what the export of the loaded activities writes,
    // for every field code, over both clock changes of a year (a repeated and a skipped hour), sub-second
    // ends and activities with several tasks.
    void exportFromTheStoreEqualsTheExportOfTheActivities_data()
    {
        QTest::addColumn<QList<CSVTokenField>>("format");
        QTest::addColumn<QString>("separator");

        QList<CSVTokenField> dates;
        // The start codes 110 to 171 are listed here, and the numeric parts follow as start code
        // and end code (code + 50) pairs, 200/250 up to 205/255.
        for (const int code : {110, 111, 120, 121, 160, 161, 170, 171})
            dates << CSVTokenField(0, 100, code);
        // Putting every start part next to its end part checks both sides of each activity,
        // including activities that span a clock change.
        for (int code = 200; code <= 205; ++code)
            dates << CSVTokenField(0, 100, code) << CSVTokenField(0, 100, code + 50);
        QList<CSVTokenField> others;
        for (const int code : {300, 301, 302})
            others << CSVTokenField(0, 200, code);
        for (int code = 400; code <= 404; ++code)
            others << CSVTokenField(0, 400, code);
        QTest::newRow("default columns") << ExportFormatSettings::getDefaultCSVFormat() << ";";
        QTest::newRow("every date code") << dates << "\t";
        QTest::newRow("every other code") << others << ",";
    }
    void exportFromTheStoreEqualsTheExportOfTheActivities()
    {
        QFETCH(QList<CSVTokenField>, format);
        QFETCH(QString, separator);
        ExportFixture fixture;
        const QStringList texts{QStringLiteral("Plan @Acme #dev #ops"),
                                QStringLiteral("Call \"Bo\" @Beta #ops"), QStringLiteral("Write\r\nlines"),
                                QStringLiteral("Üben @Ärger #übung #dev")};
        // Every 5 h 17 min 13.4 s from mid-March to mid-November 2016, each lasting up to four hours.
        QDateTime start = localTime(2016, 3, 20, 0, 0);
        // Starts advance 19 033.4 s (5 h 17 min 13.4 s) each round until mid-November, roughly 240
        // days, which gives over a thousand activities.
        for (int i = 0; start < localTime(2016, 11, 15, 0, 0); ++i) {
            // The length is 10 minutes plus (i × 7 777 777 ms) mod 4 hours; because 7 777 777 is
            // no multiple of 1000, most ends carry milliseconds. For i = 1 that is 600 000 + 7 777
            // 777 = 8 377 777 ms, about 2 h 19 min 38 s.
            const QDateTime end = start.addMSecs(600'000 + (i * 7'777'777LL) % 14'400'000);
            ExportFixture::makeActivity(fixture.context(), texts.at(i % texts.size()), start, end,
                                        i % 3 == 0);
            // The 0.4 s in the step puts sub-second starts in the data too, and every third
            // activity (i % 3 == 0) is marked invoiced.
            start = start.addMSecs(19'033'400);
        }
        QVERIFY(fixture.context().save());

        ReportFilter filter;
        const QList<Activity *> activities = ReportQuery::activities(fixture.context(), filter);
        // The size check confirms that the query returned the whole generated range before the two
        // exports are compared.
        QVERIFY(activities.size() > 1000);
        const QString loadedPath = fixture.filePath(QStringLiteral("loaded.csv"));
        QCOMPARE(ActivityExporter::exportCSV(activities, loadedPath, format, separator), QString());

        const QString streamedPath = fixture.filePath(QStringLiteral("streamed.csv"));
        // The count starts at -1, so a call that never writes it fails the comparison below.
        qsizetype count = -1;
        QCOMPARE(
            ActivityExporter::exportCSV(fixture.context(), filter, streamedPath, format, separator, &count),
            QString());
        QCOMPARE(count, activities.size());
        // The two exports must be byte-identical: the streamed export has to format, order and
        // separate every row exactly as the list export does.
        QCOMPARE(readAll(streamedPath), readAll(loadedPath));

        // A filter that lists nothing gives an empty file.
        filter.searchText = QStringLiteral("absent");
        // The same path is written again, so the empty result also proves that the earlier content
        // is replaced.
        QCOMPARE(
            ActivityExporter::exportCSV(fixture.context(), filter, streamedPath, format, separator, &count),
            QString());
        QCOMPARE(count, qsizetype(0));
        QCOMPARE(readAll(streamedPath), QByteArray());
    }

    void exportFromTheStoreToAMissingFolderFails()
    {
        ExportFixture fixture;
        fixture.addActivity(QStringLiteral("x"), localTime(2016, 3, 5, 9, 0), localTime(2016, 3, 5, 10, 0));
        const QString path = fixture.filePath(QStringLiteral("missing/out.csv"));
        // The read error stays false here, so the failure comes from writing the file and not from
        // reading the store; a null count pointer is also accepted.
        PdError readError;
        QCOMPARE(ActivityExporter::exportCSV(fixture.context(), ReportFilter(), path, {CSVTokenField()},
                                             QStringLiteral(";"), nullptr, &readError),
                 QStringLiteral("Failed to write CSV data to file!"));
        QVERIFY(!readError);
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestCSVExport)
#include "tst_CSVExport.moc"
