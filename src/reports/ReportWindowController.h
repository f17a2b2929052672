#pragma once

#include "core/report/ReportFilter.h"
#include "core/report/ReportRow.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class Activity;
class ActivityManager;
class Clock;
class Context;
class ImportStore;
class ObjectStore;
struct PdError;
class PdDatePicker;
class PdSettings;
class QAbstractItemDelegate;
class ReportChartView;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTableView;
class QToolButton;
class ReportEditing;
class ReportImportSession;
class ReportPeriodControl;
class ReportSidebarItemsManager;
class ReportSidebarModel;
class ReportSidebarView;
class ReportTableModel;
class StoreChangeWatcher;
struct StoreChanges;

// The report window: the activities of a period, narrowed by a search text and the invoiced status,
// newest first, with their total duration; copy and export of the listed or selected activities.
//
// Layout: a split view with the sidebar pane (projects and tasks) and the table pane, which holds from
// the top the period bar or the pop-up search bar, the filter bar, the activity table, and a bottom
// row with the actions button and the totals.
class ReportWindowController : public QMainWindow
{
    Q_OBJECT

public:
    enum FilterStatus : int
    {
        AllActivities = 0,
        OnlyInvoiced = 1,
        OnlyNotInvoiced = 2,
    };

    // A chosen export file and format (0 CSV, 1 XML); none when cancelled.
    struct ExportTarget
    {
        QString filePath;
        int format = 0;
    };
    using ExportFileChooser = std::function<std::optional<ExportTarget>(int initialFormat)>;

    // Report mode over the application's main context (main thread); lists the current week.
    ReportWindowController(Context &context, PdSettings &settings, Clock &clock, QWidget *parent = nullptr);
    ~ReportWindowController() override;

    // Import mode: the preview of an activities file in a temporary store of its own ("pendulo.*" in the
    // temporary folder, removed when the window closes), from which all or the selected activities are
    // copied into `mainStore`. Asks for the file when first activated. Null (with the reason in
    // `error`) when the temporary store cannot be made.
    static ReportWindowController *initAsImport(PdSettings &settings, Clock &clock, ObjectStore &mainStore,
                                                PdError *error = nullptr, QWidget *parent = nullptr);
    bool isImport() const { return m_importSession != nullptr; }
    // The reading of the file and the copy into the main store (import mode; null in report mode).
    ReportImportSession *importSession() const { return m_importSession.get(); }

    // ---- Query and period ----
    // Lists the activities that pass the current filter, keeping the selection where it still is.
    void performQuery();
    // The same after the store changed, keeping the rows in view where they are. Updates of listed
    // activities made through this window's context are applied to their rows alone when they stay
    // listed in the same place.
    void refreshAfterStoreChange(const StoreChanges &changes);
    ReportFilter currentFilter() const;
    // The bounds of the selected period around the picker's date; none for All or while the period bar
    // is hidden.
    std::optional<ReportBounds> filterBounds() const;
    void onSegmentClicked(int segment);
    // With dynamic sidebar items on, the sidebar lists the entries of the shown period.
    void filterSidebarItems();
    void onReportDateChanged();
    int filterStatus() const { return m_filterStatus; }
    void setFilterStatus(int status);
    // All -> only invoiced -> only not invoiced -> All.
    void cycleFilterStatus();

    // ---- Selection and totals ----
    // The rows a command acts on: the right-clicked row when it is not selected, otherwise the selected
    // rows in row order.
    QList<int> selectedRows() const;
    // The selected rows in row order.
    QList<int> selectedRowIndexes() const;
    QList<Activity *> selectedActivities();
    std::optional<double> totalSeconds() const { return m_totalSeconds; }
    std::optional<double> totalSecondsSelected() const { return m_totalSecondsSelected; }
    void updateTotals();
    void updateChart();
    void updateTotalsLabel();

    // ---- Display ----
    // 0 hours:minutes:seconds, 1 minutes, 2 decimal hours; stored as the report's duration format.
    void setDurationFormat(int format);
    // Tags 30..34 show or hide a column; other tags do nothing.
    void onToggleActivityColumn(int tag);
    void toggleFilterToolbarShown();
    void toggleFilterShown();
    // Ctrl+F: the period bar's search field, else the pop-up search bar.
    void find();
    void togglePopupSearch();
    bool isFilterToolbarShown() const;
    bool isFilterShown() const;
    bool isPopupSearchShown() const;

    // ---- Copy and export ----
    // The selected rows as text and RTF, every column in the table's order (hidden ones too).
    void copy();
    void exportSelected();
    void exportAll();
    // Replaces the save dialog (tests, scripted use).
    void setExportFileChooser(ExportFileChooser chooser) { m_exportFileChooser = std::move(chooser); }

    // ---- Sidebar ----
    ReportSidebarItemsManager *sidebarItemsManager() const { return m_sidebarItemsManager; }
    ReportSidebarView *sidebarView() const { return m_sidebarView; }
    // The sidebar actions button's menu, also the sidebar's context menu (report mode).
    QMenu *sidebarMenu() const { return m_sidebarMenu; }
    void onEditMode();
    void onDynamicSidebarItems();

    // Adding, editing, merging, deleting, invoiced marks and their undo history (report mode; null in
    // the import preview).
    ReportEditing *editing() const { return m_editing; }
    // The running activity is then edited by the tracking rules.
    void setActivityManager(ActivityManager *manager);
    // Saves an open edit sheet; false when none is open.
    bool handleCMDEnter();

    // The activity column's cell; the application gives the tagged cell that draws "Invoiced".
    void setActivityTextCell(QAbstractItemDelegate *cell);

    // ---- Parts, for the application and for tests ----
    QTableView *tableView() const { return m_tableView; }
    // The chart beside the table, shown by the period bar's chart button.
    ReportChartView *chartView() const { return m_chartView; }
    QToolButton *chartButton() const { return m_chartButton; }
    // Lists only the activities of a project (empty: none is ticked then, all are listed), through the
    // sidebar's ticks.
    void narrowToProject(const QString &name);
    ReportTableModel *model() const { return m_model; }
    ReportPeriodControl *periodControl() const { return m_periodControl; }
    PdDatePicker *datePicker() const { return m_datePicker; }
    QLineEdit *searchField() const { return m_reportSearchField; }
    QLineEdit *popupSearchField() const { return m_popupSearchField; }
    QComboBox *filterStatusButton() const { return m_filterStatusButton; }
    QLabel *totalsLabel() const { return m_totalLabel; }
    QMenu *headerMenu() const { return m_headerMenu; }
    QMenu *tableMenu() const { return m_tableMenu; }
    QMenu *actionsMenu() const { return m_actionsMenu; }
    QSplitter *splitView() const { return m_splitView; }
    QWidget *sidebarPane() const { return m_sidebarPane; }
    StoreChangeWatcher *storeWatcher() const { return m_storeWatcher; }
    QAction *action(const QString &objectName) const;
    // Opens the table's context menu for the row at a point of the table's viewport.
    void showTableMenu(const QPoint &viewportPos);
    void updateHeaderMenu();

Q_SIGNALS:
    // "Import activities from XML file" (handled by the application).
    void importRequested();
    // The window became or stopped being the active one (the Window menu marks it).
    void activeChanged(bool active);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ReportWindowController(std::unique_ptr<ImportStore> importStore, ObjectStore &mainStore,
                           PdSettings &settings, Clock &clock, QWidget *parent);
    void setUp();
    void buildSidebar();
    void buildSidebarMenu();
    void query(bool keepScrollPosition);
    bool updateRowsInPlace(const QSet<ObjectId> &activityIds);
    void buildTablePane();
    void buildPeriodBar();
    void buildPopupSearchBar();
    void buildFilterBar();
    void buildBottomBar();
    void buildTable();
    void buildHeaderMenu();
    void buildMenus();
    void createEditingActions();
    void restoreLayout();
    void saveLayout();
    void layoutBars();
    void setFilterToolbarShown(bool shown);
    void setFilterShown(bool shown);
    void updateBarActionTitles();
    QString searchText() const;
    QList<int> columnsInTableOrder() const;
    void selectRowsWithIds(const QSet<ObjectId> &ids, const std::optional<ObjectId> &current);
    void runExport(std::optional<ReportRows> captured);
    void finishExport(const ExportTarget &target, const std::optional<ReportRows> &captured);
    void chooseExportFile(std::function<void(const ExportTarget &)> done);
    void showExportError(const QString &message);
    void updateActionsEnabling();
    bool handleTableKey(QKeyEvent *event);

    Context &m_context;
    PdSettings &m_settings;
    Clock &m_clock;
    std::unique_ptr<ReportImportSession> m_importSession;

    int m_filterStatus = AllActivities;
    QString m_filterString;
    QString m_popupFilterString;
    std::optional<double> m_totalSeconds;
    std::optional<double> m_totalSecondsSelected;
    int m_clickedRow = -1;
    ExportFileChooser m_exportFileChooser;

    ReportTableModel *m_model = nullptr;
    ReportEditing *m_editing = nullptr;
    StoreChangeWatcher *m_storeWatcher = nullptr;
    QSplitter *m_splitView = nullptr;
    QWidget *m_sidebarPane = nullptr;
    QWidget *m_tablePane = nullptr;
    QWidget *m_toolbarView = nullptr;
    QWidget *m_filterView = nullptr;
    QWidget *m_popupSearchView = nullptr;
    ReportPeriodControl *m_periodControl = nullptr;
    PdDatePicker *m_datePicker = nullptr;
    QLineEdit *m_reportSearchField = nullptr;
    QToolButton *m_chartButton = nullptr;
    ReportChartView *m_chartView = nullptr;
    QLineEdit *m_popupSearchField = nullptr;
    QComboBox *m_filterStatusButton = nullptr;
    QTableView *m_tableView = nullptr;
    QLabel *m_totalLabel = nullptr;
    QToolButton *m_actionsButton = nullptr;
    QMenu *m_headerMenu = nullptr;
    QMenu *m_durationFormatMenu = nullptr;
    QMenu *m_tableMenu = nullptr;
    QMenu *m_actionsMenu = nullptr;
    QAction *m_toggleFilterToolbarAction = nullptr;
    QAction *m_toggleFilterAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_exportSelectedAction = nullptr;
    QAction *m_exportAllAction = nullptr;
    QPointer<QAbstractItemDelegate> m_textCell;
    bool m_popupSearchShown = false;

    ReportSidebarItemsManager *m_sidebarItemsManager = nullptr;
    ReportSidebarModel *m_sidebarModel = nullptr;
    ReportSidebarView *m_sidebarView = nullptr;
    QToolButton *m_sidebarActionsButton = nullptr;
    QMenu *m_sidebarMenu = nullptr;
};
