/*
 * Checks ReportClipboard's export of table rows: RTF is handed to the external unrtf program and
 * read back as text or HTML, plain text is compared exactly, and the mime data is checked for both
 * formats. row builds one ReportRow, and each test fills a ReportTableModel through setRows and
 * passes the row indexes and column ids in the order they must come out. The whole class is
 * skipped when unrtf cannot be found.
 */
#include "reports/ReportClipboard.h"
#include "reports/ReportColumns.h"
#include "reports/ReportTableModel.h"

#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

namespace {

// The duration sets both timeTo and durationSecs, so they agree; e.g. 5400 s ends at 10:30 and
// shows as 01:30:00.
ReportRow row(const QString &text, const QString &project, const QString &tasks, qint64 seconds)
{
    ReportRow r;
    r.text = text;
    r.projectName = project;
    r.tasksStr = tasks;
    r.timeFrom = QDateTime(QDate(2016, 3, 14), QTime(9, 0));
    r.timeTo = r.timeFrom.addSecs(seconds);
    r.durationSecs = seconds;
    return r;
}

// What a reader nobody here wrote makes of the RTF: unrtf's output (Latin-1 text or HTML).
QByteArray unrtf(const QByteArray &rtf, const QString &mode)
{
    // unrtf reads a file, so the RTF is written to a temporary folder that is removed on return. A
    // failed write, a run over 30 s or a non-zero exit yields an empty array, which then fails the
    // contains checks.
    QTemporaryDir folder;
    const QString path = folder.filePath("copy.rtf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size())
        return {};
    file.close();
    QProcess process;
    process.start("unrtf", {mode, path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// The order From, To, Duration, Project, Tasks, Text is the order of the cells expected below.
const QList<int> allColumns = {ReportColumns::From,    ReportColumns::To,    ReportColumns::Duration,
                               ReportColumns::Project, ReportColumns::Tasks, ReportColumns::Text};

} // namespace

class tst_ReportClipboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("unrtf").isEmpty())
            QSKIP("unrtf is not installed (Debian package unrtf; scripts/setup installs it)");
    }

    // Braces and the backslash must be escaped in RTF; the Latin-1 letters are read back with
    // fromLatin1.
    void rtfReadsBackAsTheTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Write offer @Acme";
        QTest::newRow("rtf control characters") << "a {brace} and a back\\slash";
        QTest::newRow("latin-1 letters") << "Grüße an Müller, café";
    }

    void rtfReadsBackAsTheTable()
    {
        QFETCH(QString, text);
        ReportTableModel model;
        model.setRows({row(text, "Acme", "mail, sales", 5400), row("second", QString(), QString(), 60)});
        const QByteArray rtf = ReportClipboard::rtf(model, {0, 1}, allColumns);
        // In text mode unrtf writes each table row as one line with a tab before every cell.
        const QString read = QString::fromLatin1(unrtf(rtf, "--text"));
        // From and To are taken from cellText, so the check does not depend on the date format;
        // the empty project and tasks of the second row give empty cells between tabs.
        const QString first = "\t" + QStringList({model.cellText(0, 0), model.cellText(0, 1), "01:30:00",
                                                  "Acme", "mail, sales", text})
                                         .join('\t');
        const QString second =
            "\t" + QStringList({model.cellText(1, 0), model.cellText(1, 1), "00:01:00", "", "", "second"})
                       .join('\t');
        QVERIFY2(read.contains(first + "\n"), qPrintable(read));
        QVERIFY2(read.contains(second + "\n"), qPrintable(read));
        QVERIFY(read.indexOf(first) < read.indexOf(second));
    }

    // Cyrillic letters and the euro sign lie outside Latin-1, so they are read through unrtf's
    // HTML mode and decoded as UTF-8.
    void rtfKeepsOtherScripts()
    {
        ReportTableModel model;
        model.setRows({row("Отчёт €5", "Проект", QString(), 60)});
        const QByteArray html = unrtf(ReportClipboard::rtf(model, {0}, allColumns), "--html");
        QTextDocument document;
        document.setHtml(QString::fromUtf8(html));
        // unrtf's HTML puts a cell's first character before the cell, so only the words are compared.
        const QStringList words =
            document.toPlainText().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        for (const char *word : {"Отчёт", "€5", "Проект"})
            QVERIFY2(words.contains(QString::fromUtf8(word)), qPrintable(words.join(' ')));
    }

    void plainTextIsTabSeparated()
    {
        ReportTableModel model;
        model.setRows({row("one", "P", "t", 60), row("two", QString(), QString(), 120)});
        const QList<int> columns = {ReportColumns::Text, ReportColumns::Duration, ReportColumns::Project};
        // Rows {1, 0} come out in that order, and the empty project of "two" leaves a tab right
        // before its newline.
        QCOMPARE(ReportClipboard::plainText(model, {1, 0}, columns), "two\t00:02:00\t\none\t00:01:00\tP\n");
        // The test owns the returned object; its text equals plainText for the same rows, and it
        // also carries text/rtf.
        std::unique_ptr<QMimeData> data(ReportClipboard::mimeData(model, {0}, columns));
        QCOMPARE(data->text(), "one\t00:01:00\tP\n");
        QVERIFY(data->hasFormat("text/rtf"));
    }
};

QTEST_MAIN(tst_ReportClipboard)
#include "tst_ReportClipboard.moc"
