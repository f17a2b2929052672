/*
 * Checks that the report window's chart view follows what the table lists: its bucket step, total
 * and project list change with the chosen period and project, choosing a project row by mouse or
 * keyboard narrows the table, and it saves as PNG and SVG, copies to the clipboard and paints with
 * the widget's palette. Each test builds a Fixture, whose constructor stores five March 2016
 * activities and only then creates the controller, and calls showChartOfMarch before inspecting
 * the chart. init resets the test home before every test.
 */
#include "ReportWindowProbe.h"
#include "StoreFixture.h"
#include "TestHome.h"
#include "core/report/ReportTotals.h"
#include "core/settings/PdSettings.h"
#include "core/store/Context.h"
#include "reports/PdDatePicker.h"
#include "reports/ReportChartView.h"
#include "reports/ReportPeriodControl.h"
#include "reports/ReportPeriodNavigation.h"
#include "reports/ReportTableModel.h"
#include "reports/ReportWindowController.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace ReportPeriodNavigation;

namespace {

// Every activity and the store's clock use 2016, so the month and week segments select from these
// values.
QDateTime local(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2016, month, day), QTime(hour, minute));
}

// A report window over a month of activities of two projects and some without one.
class Fixture
{
public:
    // The store's clock stands at 16 March 2016 12:00, so picking a week shows the week of the
    // 16th; settings go to an INI file inside the store's folder.
    Fixture()
        : store(local(3, 16, 12))
        , settingsFile(store.folder() + QStringLiteral("/Pendulo.conf"), QSettings::IniFormat)
        , settings(&settingsFile)
    {
        // minutes * 60 turns the length into seconds for addSecs, e.g. 120 minutes ends the
        // activity 7200 s later.
        const auto save = [this](const char *text, const QDateTime &from, int minutes) {
            StoreFixture::saveActivity(store.context(), QString::fromUtf8(text), from,
                                       from.addSecs(minutes * 60));
        };
        // Acme gets 2 h + 4 h, Globex 1 h + 1.5 h, and one activity has no project (0.5 h). Only
        // the Globex call on the 16th falls in that week, which gives the 3600 s checked later.
        save("plan @Acme #sales", local(3, 1, 9), 120);
        save("build @Acme #dev", local(3, 9, 9), 240);
        save("call @Globex #sales", local(3, 16, 14), 60);
        save("mail", local(3, 22, 8), 30);
        save("fix @Globex #dev", local(3, 30, 10), 90);
        window = std::make_unique<ReportWindowController>(store.context(), settings, store.clock());
        // The unique_ptr owns the window, so closing it must not delete it as well.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(1100, 700);
    }

    // The date is set before the month segment is clicked so that the month shown is March; the
    // chart button toggles the chart, and the window must be exposed before anything is painted.
    // qFatal aborts the whole run.
    ReportChartView &showChartOfMarch()
    {
        window->datePicker()->updateDateValue(QDateTime(QDate(2016, 3, 16), QTime(12, 0)));
        window->periodControl()->segmentButton(MonthSegment)->click();
        window->chartButton()->click();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("The report window was not shown");
        return *window->chartView();
    }

    QStringList listed() const { return ReportWindowProbe::listedTexts(*window); }

    // Declaration order matters: store is built before settingsFile reads store.folder(),
    // settingsFile before settings takes its address, and window is destroyed first, while the
    // store and settings it uses still exist.
    StoreFixture store;
    QSettings settingsFile;
    PdSettings settings;
    std::unique_ptr<ReportWindowController> window;
};

} // namespace

class tst_ReportChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TestHome::reset(); }

    void chartFollowsTheListedActivities()
    {
        Fixture f;
        QVERIFY(!f.window->chartView()->isVisibleTo(f.window.get()));
        QVERIFY(!f.window->chartButton()->accessibleName().isEmpty());
        ReportChartView &chart = f.showChartOfMarch();
        QVERIFY(chart.isVisible());
        // A month is charted by week, and the chart's total equals the sum of the listed rows. The
        // empty project name stands for the activity without a project.
        QCOMPARE(chart.data().step, ReportChartData::Step::Week);
        QCOMPARE(chart.data().totalSeconds, ReportTotals::totalSeconds(f.window->model()->rows()));
        QCOMPARE(chart.data().projects, QStringList({"Acme", "Globex", ""}));

        // A narrower list draws a smaller chart; the week draws days.
        f.window->periodControl()->segmentButton(WeekSegment)->click();
        // QTRY_COMPARE runs the event loop while it polls, so the check also passes when the chart
        // refreshes after the click returns.
        QTRY_COMPARE(chart.data().step, ReportChartData::Step::Day);
        QCOMPARE(chart.data().buckets.size(), 7);
        QCOMPARE(chart.data().totalSeconds, 3600.0);

        // A second click of the chart button hides the chart again.
        f.window->chartButton()->click();
        QVERIFY(!chart.isVisible());
    }

    void choosingAProjectNarrowsTheTable_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("click") << false;
        QTest::newRow("keyboard") << true;
    }

    void choosingAProjectNarrowsTheTable()
    {
        QFETCH(bool, keyboard);
        Fixture f;
        ReportChartView &chart = f.showChartOfMarch();
        chart.grab(); // lays out the rows to click
        // Two Down presses then Return must pick Globex, the second entry of the chart's project
        // list Acme, Globex, no project.
        if (keyboard) {
            chart.setFocus();
            QTest::keyClick(&chart, Qt::Key_Down);
            QTest::keyClick(&chart, Qt::Key_Down);
            QTest::keyClick(&chart, Qt::Key_Return);
        } else {
            const QRectF row = chart.projectRowRect(QStringLiteral("Globex"));
            QVERIFY(!row.isEmpty());
            QTest::mouseClick(&chart, Qt::LeftButton, {}, row.center().toPoint());
        }
        // Only the two Globex activities stay listed, and the chart then shows that project alone.
        QCOMPARE(f.listed(), QStringList({"call @Globex #sales", "fix @Globex #dev"}));
        QTRY_COMPARE(chart.data().projects, QStringList({"Globex"}));

        // Another project replaces the tick; "No project" lists everything again.
        f.window->narrowToProject(QStringLiteral("Acme"));
        QCOMPARE(f.listed(), QStringList({"build @Acme #dev", "plan @Acme #sales"}));
        // An empty name removes the narrowing, so all five activities are listed again.
        f.window->narrowToProject(QString());
        QCOMPARE(f.listed().size(), 5);
    }

    void savesAndCopiesTheChart()
    {
        Fixture f;
        ReportChartView &chart = f.showChartOfMarch();
        QTemporaryDir folder;
        const QString png = folder.filePath(QStringLiteral("chart.png"));
        const QString svg = folder.filePath(QStringLiteral("chart.svg"));
        // Both saves report success; SVG is text, so the legend name and the title can be found in
        // the file, and "Time per week" matches the week step of a month view.
        QVERIFY(chart.saveAsPng(png));
        QVERIFY(chart.saveAsSvg(svg));
        const QImage image(png);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= chart.minimumSizeHint().width());
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY(content.contains("<svg"));
        QVERIFY(content.contains("Globex"));
        QVERIFY(content.contains("Time per week"));

        chart.copyToClipboard();
        // The clipboard image is compared with toImage by size only.
        QVERIFY(QApplication::clipboard()->mimeData()->hasImage());
        QCOMPARE(qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData()).size(),
                 chart.toImage().size());
    }

    void drawsWithThePalette_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("dark") << QColor(30, 30, 30) << QColor(230, 230, 230);
    }

    // Both Base and Window take the background colour, so the corner pixel must equal it whichever
    // role the chart fills its background with.
    void drawsWithThePalette()
    {
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        Fixture f;
        ReportChartView &chart = f.showChartOfMarch();
        QPalette palette = chart.palette();
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Window, base);
        palette.setColor(QPalette::Text, text);
        chart.setPalette(palette);
        // Converting to RGB32 drops alpha, so pixelColor can equal the opaque palette colours
        // exactly.
        const QImage image = chart.toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.pixelColor(2, 2), base);
        // The texts are drawn in the text colour, and the bars differ from the background.
        int textPixels = 0;
        int colouredPixels = 0;
        // Every second pixel in each direction is sampled, a quarter of the image. White, black
        // and both greys have saturation 0, so only the bars pass the saturation > 60 test (0–255
        // scale).
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) {
                const QColor pixel = image.pixelColor(x, y);
                textPixels += pixel == text;
                colouredPixels += pixel.saturation() > 60;
            }
        }
        QVERIFY(textPixels > 50);
        QVERIFY(colouredPixels > 500);
    }
};

// QTEST_MAIN creates the QApplication that the widgets and the clipboard need.
QTEST_MAIN(tst_ReportChart)
#include "tst_ReportChart.moc"
