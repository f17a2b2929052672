// pendulo-report-gallery: shows the report window over a store, for screenshots and visual checks.
//   pendulo-report-gallery STORE week|all [YYYY-MM-DD]
//   pendulo-report-gallery --generated all      (the 100 000-activity store of the benchmarks)
// The window sits at the screen's top left, 1100 x 660, with its settings in a temporary file; "ready"
// on standard output says it is drawn.

#include "StoreGenerator.h"
#include "app/PdTaggedTextFieldCell.h"
#include "core/settings/PdSettings.h"
#include "core/store/ObjectStore.h"
#include "platform/fakes/FakeClock.h"
#include "reports/ReportPeriodControl.h"
#include "reports/ReportPeriodNavigation.h"
#include "reports/ReportWindowController.h"

#include <QApplication>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.size() < 2) {
        std::fputs("usage: pendulo-report-gallery STORE|--generated week|all [YYYY-MM-DD]\n", stderr);
        return 2;
    }
    const bool generated = arguments.at(0) == u"--generated";
    const QString storePath = generated ? StoreGenerator::cachedStore({}) : arguments.at(0);
    QDate date =
        arguments.size() > 2 ? QDate::fromString(arguments.at(2), Qt::ISODate) : QDate::currentDate();
    if (generated)
        date = StoreGenerator::endOfData().date().addDays(-1);

    QTemporaryDir folder;
    QSettings settingsFile(folder.filePath(QStringLiteral("Pendulo.conf")), QSettings::IniFormat);
    PdSettings settings(&settingsFile);
    FakeClock clock(QDateTime(date, QTime(17, 30)));
    PdError error;
    std::unique_ptr<ObjectStore> store = ObjectStore::open(storePath, clock).valueReportingTo(&error);
    if (!store) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description));
        return 1;
    }
    ReportWindowController window(store->mainContext(), settings, clock);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.setActivityTextCell(new PdTaggedTextFieldCell(&window));
    if (arguments.at(1) == u"all")
        window.periodControl()->segmentButton(ReportPeriodNavigation::AllSegment)->click();
    window.setGeometry(0, 0, 1100, 660);
    window.show();
    // Two activities selected, so that the total shows both values.
    window.tableView()->selectRow(1);
    window.tableView()->selectionModel()->select(window.tableView()->model()->index(2, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Tells the screenshot script that the window is drawn.
    QTimer::singleShot(800, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
