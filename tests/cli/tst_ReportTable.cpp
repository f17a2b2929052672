/*
 * Checks the report's text table built two ways from the same rows. ReportTable::text builds it in
 * one call, while ReportTableWriter takes rows one at a time and hands the table to a callback in
 * pieces. Both must match the expected text exactly, and the writer's running total must give the
 * same total line as totalling the rows. The expected dates use the en_US short format, which
 * initTestCase requires of the system locale.
 */
#include "cli/ReportTable.h"
#include "cli/ReportTableWriter.h"
#include "core/time/PDDurationTransformer.h"

#include <QTest>

namespace {

// The uid comes from the text length, e.g. "Tea" gives "U-3" and an empty text "U-0". durationSecs
// is from.secsTo(to), e.g. 10:00 to 21:30:05 gives 41405 s, shown as 11:30:05.
ReportRow row(const QString &text, QTime from, QTime to, const QString &project = QString(),
              const QString &tasks = QString(), bool invoiced = false)
{
    ReportRow result;
    result.uid = QStringLiteral("U-%1").arg(text.size());
    result.text = text;
    result.timeFrom = QDateTime(QDate(2016, 3, 7), from);
    result.timeTo = QDateTime(QDate(2016, 3, 7), to);
    result.durationSecs = from.secsTo(to);
    result.invoiced = invoiced;
    result.projectName = project;
    result.tasksStr = tasks;
    return result;
}

} // namespace

// The report's text table: columns as wide as their widest cell, durations on the right, nothing after
// the last visible character of a line.
class TestReportTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fails early when the locale differs, since every expected line depends on en_US forms such
    // as "3/7/16 9:00 AM".
    void initTestCase() { QCOMPARE(QLocale::system().name(), QStringLiteral("en_US")); }

    void table_data()
    {
        QTest::addColumn<ReportRows>("rows");
        QTest::addColumn<bool>("withUids");
        QTest::addColumn<QString>("expected");

        // The Start column is as wide as "3/7/16 10:00 AM", 15 characters, plus a two-space gap,
        // i.e. 17. An invoiced row gets " [Invoiced]" after its text.
        QTest::newRow("widths from the widest cell, durations on the right")
            << ReportRows{row(QStringLiteral("Call @Acme"), QTime(9, 0), QTime(9, 45),
                              QStringLiteral("Acme")),
                          row(QStringLiteral("Long work @Initech #dev #ops"), QTime(10, 0), QTime(21, 30, 5),
                              QStringLiteral("Initech"), QStringLiteral("dev, ops"), true)}
            << false
            << QStringLiteral("Start            End             Duration  Project  Tasks     Text\n"
                              "3/7/16 9:00 AM   3/7/16 9:45 AM  00:45:00  Acme               Call @Acme\n"
                              "3/7/16 10:00 AM  3/7/16 9:30 PM  11:30:05  Initech  dev, ops  Long work "
                              "@Initech #dev #ops "
                              "[Invoiced]\n");
        // "\r\n", "\t", "\n" and U+2028 each become one space. The second row ends after "P Q"
        // because its empty text may not leave padding behind.
        QTest::newRow("line breaks and tabs as spaces, empty text leaves no trailing spaces")
            << ReportRows{row(QStringLiteral("Two\r\nlines\tand\na\u2028third"), QTime(8, 0), QTime(8, 1)),
                          row(QString(), QTime(8, 5), QTime(8, 6), QStringLiteral("P\nQ"))}
            << false
            << QStringLiteral(
                   "Start           End             Duration  Project  Tasks  Text\n"
                   "3/7/16 8:00 AM  3/7/16 8:01 AM  00:01:00                  Two lines and a third\n"
                   "3/7/16 8:05 AM  3/7/16 8:06 AM  00:01:00  P Q\n");
        // Each emoji counts as two UTF-16 units, so "Ärger🎉🎉" is 9 wide. The Project column is
        // therefore 9 plus the gap, 11, although fewer characters are visible.
        QTest::newRow("widths count UTF-16 units; uids first")
            << ReportRows{row(QStringLiteral("Tea"), QTime(7, 0), QTime(7, 30), QStringLiteral("Ärger🎉🎉")),
                          row(QStringLiteral("Coffee"), QTime(7, 30), QTime(8, 0), QStringLiteral("Café"))}
            << true
            << QStringLiteral("Uid  Start           End             Duration  Project    Tasks  Text\n"
                              "U-3  3/7/16 7:00 AM  3/7/16 7:30 AM  00:30:00  Ärger🎉🎉         Tea\n"
                              "U-6  3/7/16 7:30 AM  3/7/16 8:00 AM  00:30:00  Café              Coffee\n");
    }
    void table()
    {
        QFETCH(ReportRows, rows);
        QFETCH(bool, withUids);
        QFETCH(QString, expected);

        // Formatted durations print as HH:MM:SS, as in the expected tables.
        const PDDurationTransformer durations(PDDurationTransformer::Formatted);
        QCOMPARE(ReportTable::text(rows, durations, withUids), expected);

        ReportTableWriter writer(durations, withUids);
        for (const ReportRow &each : rows)
            writer.addRow(each);
        QCOMPARE(writer.rowCount(), rows.size());
        QByteArray pieces;
        // The pieces are joined as bytes before decoding, so a UTF-8 character split between two
        // pieces still comes out whole.
        writer.writeTable([&pieces](QByteArrayView piece) { pieces += piece; });
        QCOMPARE(QString::fromUtf8(pieces), expected);
        QCOMPARE(ReportTable::totalLine(writer.totalSeconds(), durations),
                 ReportTable::totalLine(rows, durations));
    }
};

QTEST_GUILESS_MAIN(TestReportTable)
#include "tst_ReportTable.moc"
