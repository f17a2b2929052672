/*
 * Checks that exporting from the report window writes the same bytes as `pendulo export` for the
 * same period, search and invoiced filter. It also checks that the export options panel swaps the
 * file extension when the format changes. Each data row imports a fixed XML through the command
 * line and exports it with that row's options. It then opens a ReportWindowController on the same
 * store file and settings, sets the matching filters, exports, and compares both files.
 * Throughout, format 1 means XML and 0 means CSV, as the chosen file names show.
 */
#include "PenduloRun.h"
#include "TestHome.h"
#include "core/settings/PdSettings.h"
#include "core/storage/StoreController.h"
#include "core/store/ObjectStore.h"
#include "platform/fakes/FakeClock.h"
#include "reports/PDFileExportOptionsViewController.h"
#include "reports/PdDatePicker.h"
#include "reports/ReportPeriodControl.h"
#include "reports/ReportPeriodNavigation.h"
#include "reports/ReportTableModel.h"
#include "reports/ReportWindowController.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Returns an empty array when the file cannot be opened, so a missing window export fails the
// isEmpty check below.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Activities of a few weeks, some invoiced, some with projects and tasks, for `pendulo import`.
const char *const importXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<activities>
<activity uid="A0000000-0000-0000-0000-000000000001" invoiced="1" from="2016-03-14T09:00:00" to="2016-03-14T10:30:00">Network setup @Acme #it</activity>
<activity uid="A0000000-0000-0000-0000-000000000002" invoiced="0" from="2016-03-15T13:00:00" to="2016-03-15T13:45:10">Call about the NET contract @Acme #sales #phone</activity>
<activity uid="A0000000-0000-0000-0000-000000000003" invoiced="0" from="2016-03-16T08:15:00" to="2016-03-16T09:00:00">Write offer, "quotes" &amp; commas @Beta</activity>
<activity uid="A0000000-0000-0000-0000-000000000004" invoiced="1" from="2016-03-02T10:00:00" to="2016-03-02T12:00:00">Old work on the net</activity>
<activity uid="A0000000-0000-0000-0000-000000000005" invoiced="0" from="2016-02-29T23:00:00" to="2016-03-01T01:00:00">Night shift #ops</activity>
</activities>
)";

} // namespace

class tst_ReportExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and data row, so each row's import starts from whatever
    // TestHome::reset sets up.
    void init() { TestHome::reset(); }

    // status is 0 in every row except the one paired with `--invoiced no`, which uses 2. In the
    // week of 2016-03-16, "net" matches activities 1 ("Network") and 2 ("NET"), but not 4, which
    // is on March 2, so 2 rows. In March, the not-invoiced activities are 2, 3 and 5, so 3 rows.
    // Activity 5 runs from Feb 29 23:00 into March 1.
    void exportMatchesTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("cliOptions");
        QTest::addColumn<int>("segment");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("expectedCount");

        using namespace ReportPeriodNavigation;
        QTest::newRow("all, csv") << QStringList{"--period", "all", "--format", "csv"} << int(AllSegment)
                                  << QString() << 0 << 0 << 5;
        QTest::newRow("all, xml") << QStringList{"--period", "all", "--format", "xml"} << int(AllSegment)
                                  << QString() << 0 << 1 << 5;
        QTest::newRow("week, search net, xml")
            << QStringList{"--period", "week", "--date", "2016-03-16", "--search", "net", "--format", "xml"}
            << int(WeekSegment) << "net" << 0 << 1 << 2;
        QTest::newRow("month, not invoiced, csv")
            << QStringList{"--period", "month", "--date", "2016-03-16", "--invoiced", "no", "--format", "csv"}
            << int(MonthSegment) << QString() << 2 << 0 << 3;
    }

    void exportMatchesTheCommandLine()
    {
        QFETCH(QStringList, cliOptions);
        QFETCH(int, segment);
        QFETCH(QString, search);
        QFETCH(int, status);
        QFETCH(int, format);
        QFETCH(int, expectedCount);

        QTemporaryDir folder;
        const QString source = folder.filePath("import.xml");
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(importXml);
        file.close();
        // Importing through the command line makes both exports read the same stored data.
        const PenduloRun imported = runPendulo({"import", source});
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));

        const QString cliFile = folder.filePath(format == 1 ? "cli.xml" : "cli.csv");
        const PenduloRun exported = runPendulo(QStringList{"export", "--output", cliFile} + cliOptions);
        QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));

        // The window on the same store and the same settings file as the command line.
        QSettings settingsFile(QSettings::NativeFormat, QSettings::UserScope, "Pendulo", "Pendulo");
        PdSettings settings(&settingsFile);
        settings.registerDefaultsResource();
        // The clock is fixed on the same day the rows pass as `--date`, so the window's week and
        // month match the command line's.
        FakeClock clock(QDateTime(QDate(2016, 3, 16), QTime(12, 0)));
        PdError error;
        std::unique_ptr<ObjectStore> store =
            ObjectStore::open(StoreController::storeFilePath(), clock).valueReportingTo(&error);
        QVERIFY2(store, qPrintable(error.description));
        {
            ReportWindowController window(store->mainContext(), settings, clock);
            // The window lives on the stack, so it must not delete itself when closed.
            window.setAttribute(Qt::WA_DeleteOnClose, false);
            window.setFilterStatus(status);
            window.searchField()->setText(search);
            // The period is chosen last, the way a user would, and the row count is checked before
            // exporting so a filter mismatch shows up here rather than as a byte difference.
            window.periodControl()->segmentButton(segment)->click();
            QCOMPARE(window.model()->rowCount(), expectedCount);

            const QString windowFile = folder.filePath(format == 1 ? "window.xml" : "window.csv");
            // Stands in for the file dialog: exportAll writes straight to this path in the row's
            // format, and the int argument is ignored.
            window.setExportFileChooser([&](int) {
                return std::optional<ReportWindowController::ExportTarget>({windowFile, format});
            });
            window.exportAll();
            const QByteArray fromWindow = readAll(windowFile);
            QVERIFY(!fromWindow.isEmpty());
            // Byte-for-byte comparison, so ordering, quoting and escaping must agree as well as
            // the rows.
            QCOMPARE(fromWindow, readAll(cliFile));
        }
    }

    // Only the last suffix is replaced or added: "march.2016.xml" with CSV becomes
    // "march.2016.csv", and "report.txt" with XML becomes "report.xml".
    void formatChoiceKeepsTheExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("csv to xml") << "report.csv" << 1 << "report.xml";
        QTest::newRow("xml to csv") << "report.xml" << 0 << "report.csv";
        QTest::newRow("no extension") << "report" << 0 << "report.csv";
        QTest::newRow("other extension") << "report.txt" << 1 << "report.xml";
        QTest::newRow("dots in the name") << "march.2016.xml" << 0 << "march.2016.csv";
    }

    void formatChoiceKeepsTheExtension()
    {
        QFETCH(QString, typed);
        QFETCH(int, format);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        // A non-native dialog keeps selectFile and selectedFiles working in code, without a
        // platform window.
        QFileDialog panel(nullptr, "Export", folder.path());
        panel.setOption(QFileDialog::DontUseNativeDialog);
        panel.setAcceptMode(QFileDialog::AcceptSave);
        auto *options = new PDFileExportOptionsViewController(&panel);
        options->setSavePanel(&panel);
        // Starting from the other format makes the choice below a real change that must rewrite
        // the typed name.
        options->setExportFormat(1 - format);
        panel.selectFile(typed);
        // Chosen the way the user does: in the choice list.
        QComboBox *choice = options->formatChoice();
        // The choice list's item data holds the format number, so findData maps format to the row
        // shown.
        choice->setCurrentIndex(choice->findData(format));
        QCOMPARE(options->exportFormat(), format);
        QCOMPARE(QFileInfo(panel.selectedFiles().value(0)).fileName(), expected);
        QCOMPARE(panel.defaultSuffix(), format == 1 ? "xml" : "csv");
    }

    // The list order differs from the format numbers: XML is row 0 but format 1. Setting 7 is
    // ignored, so format 0 stays and the list still shows CSV.
    void formatChoiceListsXmlFirstAndIgnoresUnknownFormats()
    {
        PDFileExportOptionsViewController options;
        QComboBox *choice = options.formatChoice();
        QCOMPARE(choice->count(), 2);
        QCOMPARE(choice->itemText(0), "XML");
        QCOMPARE(choice->itemText(1), "CSV");
        options.setExportFormat(0);
        options.setExportFormat(7);
        QCOMPARE(options.exportFormat(), 0);
        QCOMPARE(choice->currentText(), "CSV");
    }
};

QTEST_MAIN(tst_ReportExport)
#include "tst_ReportExport.moc"
