/*
 * The report window: a split view with the projects and tasks sidebar beside a table pane of
 * period bar, pop-up search bar, invoiced filter bar, import bar in the preview, table with
 * optional chart, and a bottom bar with totals. It works in two modes: the report over the main
 * context, or an import preview over a temporary import store filled on a worker thread, where
 * editing, layout saving and sidebar arranging are off. Each query builds a ReportFilter from the
 * period bar (only while it is shown), the active search text, the invoiced status and the ticked
 * sidebar entries. It then replaces the table's rows, keeping the selection, current row and, on
 * request, the scroll position by activity id. Store changes arrive through StoreChangeWatcher and
 * either patch listed rows in place or query again.
 */
#include "reports/ReportWindowController.h"
#include "platform/Logging.h"

#include "core/entities/Activity.h"
#include "core/report/ReportQuery.h"
#include "core/report/ReportTotals.h"
#include "core/settings/PdSettings.h"
#include "core/store/Context.h"
#include "core/store/ObjectStore.h"
#include "export/ActivityExporter.h"
#include "export/ExportFormatSettings.h"
#include "export/ImportStore.h"
#include "platform/Clock.h"
#include "reports/PDFileExportOptionsViewController.h"
#include "reports/PdDatePicker.h"
#include "reports/ReportClipboard.h"
#include "reports/ReportColumns.h"
#include "reports/ReportEditing.h"
#include "reports/ReportPeriodControl.h"
#include "reports/ReportPeriodNavigation.h"
#include "reports/ReportRowOfActivity.h"
#include "reports/ReportSidebarItemsManager.h"
#include "reports/ReportSidebarModel.h"
#include "reports/ReportSidebarView.h"
#include "reports/ReportTableModel.h"
#include "reports/ReportWindowState.h"
#include "reports/StoreChangeWatcher.h"

#include "reports/ReportChartView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ReportPeriodNavigation;

namespace {

// Name patterns for the open dialog's format filters. One format matches a file named exactly
// frames or any name ending in frames. Unknown matches everything.
QString fileGlobOf(ForeignImport::Format format)
{
    switch (format) {
    case ForeignImport::Format::PenduloXml:
        return QStringLiteral("*.xml");
    case ForeignImport::Format::Timewarrior:
    case ForeignImport::Format::WatsonLog:
        return QStringLiteral("*.json");
    case ForeignImport::Format::Toggl:
        return QStringLiteral("*.csv");
    case ForeignImport::Format::Hamster:
        return QStringLiteral("*.db");
    case ForeignImport::Format::WatsonFrames:
        return QStringLiteral("frames *frames");
    case ForeignImport::Format::Unknown:
        break;
    }
    return QStringLiteral("*");
}

// restoreLayout uses both minimum widths to bound the saved divider position.
constexpr int sidebarMinWidth = 150;
constexpr int tablePaneMinWidth = 420;

// Tags of the actions menu items.
constexpr int exportSelectedTag = 3;
// The tags are stored as QAction data.
constexpr int exportAllTag = 4;

// Tags of the sidebar menu items.
constexpr int editModeTag = 20;
// Tags 21 to 24 go to the four show and hide items, in the order buildSidebarMenu adds them;
// onEditMode enables exactly this range.
constexpr int firstMarkTag = 21;
constexpr int lastMarkTag = 24;
// onDynamicSidebarItems finds the check item by this tag to keep its check in step.
constexpr int dynamicItemsTag = 25;

constexpr int importButtonWidth = 190;

// A plain container with an object name and an accessible name; buildTablePane finds the bottom
// bar again by its name.
QWidget *barWidget(QWidget *parent, const QString &objectName, const QString &accessibleName)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(objectName);
    bar->setAccessibleName(accessibleName);
    return bar;
}

// Stores the tag in the action's data and returns the action, so creating and tagging fit in one
// expression.
QAction *tagged(QAction *action, int tag)
{
    action->setData(tag);
    return action;
}

} // namespace

ReportWindowController::ReportWindowController(Context &context, PdSettings &settings, Clock &clock,
                                               QWidget *parent)
    : QMainWindow(parent)
    , m_context(context)
    , m_settings(settings)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("ReportWindowController"));
    setWindowTitle(tr("Report"));
    setAccessibleName(tr("Report"));
    // The report mode: no import store, and editing is built in setUp.
    setUp();
}

// The preview mode: m_context is the import store's context and the window owns the store.
ReportWindowController::ReportWindowController(std::unique_ptr<ImportStore> importStore,
                                               ObjectStore &mainStore, PdSettings &settings, Clock &clock,
                                               QWidget *parent)
    : QMainWindow(parent)
    , m_context(*importStore->importManagedObjectContext())
    , m_settings(settings)
    , m_clock(clock)
    , m_importStore(std::move(importStore))
    , m_mainStore(&mainStore)
{
    setObjectName(QStringLiteral("ImportWindowController"));
    setWindowTitle(tr("Import activities"));
    setAccessibleName(tr("Import activities"));
    // changeEvent opens the file dialog the first time the window becomes active.
    m_showOpenPanel = true;
    setUp();
}

ReportWindowController *ReportWindowController::initAsImport(PdSettings &settings, Clock &clock,
                                                             ObjectStore &mainStore, PdError *error,
                                                             QWidget *parent)
{
    // The store's files are removed when it is destroyed. If the store cannot be set up, no window
    // is made and the caller gets null.
    auto importStore = std::make_unique<ImportStore>(clock);
    importStore->setRemoveFilesOnDestruction(true);
    if (!importStore->ensurePersistentStore(error))
        return nullptr;
    return new ReportWindowController(std::move(importStore), mainStore, settings, clock, parent);
}

void ReportWindowController::setUp()
{
    // Closing deletes the window; the destructor then stops any running read.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(980, 620);

    m_model = new ReportTableModel(this);
    // The model gets its format before the table and the totals use it.
    m_model->setDurationFormat(m_settings.reportDurationFormat());

    m_splitView = new QSplitter(Qt::Horizontal, this);
    m_splitView->setObjectName(QStringLiteral("reportSplitView"));
    m_splitView->setChildrenCollapsible(false);
    // The projects and tasks of the sidebar come with their own feature; the pane keeps their place.
    m_sidebarPane = barWidget(m_splitView, QStringLiteral("fixedSplitSubview"), tr("Sidebar"));
    m_sidebarPane->setMinimumWidth(sidebarMinWidth);
    m_tablePane = barWidget(m_splitView, QStringLiteral("tableSplitSubview"), tr("Activities"));
    m_tablePane->setMinimumWidth(tablePaneMinWidth);
    m_splitView->addWidget(m_sidebarPane);
    m_splitView->addWidget(m_tablePane);
    // Only the sidebar can collapse to width 0; saveLayout treats width 0 as collapsed.
    m_splitView->setCollapsible(0, true);
    m_splitView->setCollapsible(1, false);
    // Extra width goes to the table pane.
    m_splitView->setStretchFactor(1, 1);
    setCentralWidget(m_splitView);

    // The table pane comes first: buildHeaderMenu needs the table's header, and buildMenus needs
    // the header menu and the table.
    buildTablePane();
    buildHeaderMenu();
    // The hidden editing actions must exist before buildMenus looks them up by object name.
    createEditingActions();
    // The preview is looked at, not edited: no editing, no undo history.
    if (!isImport())
        m_editing = new ReportEditing(*this, m_context, m_clock);
    // In the report, buildMenus uses the undo and redo actions of m_editing, so the editing object
    // is created before this call.
    buildMenus();

    // The preview lists the whole file; the report starts on the week.
    m_periodControl->setSelectedSegment(isImport() ? AllSegment : WeekSegment);
    m_datePicker->updateDateValue(m_clock.now());

    // Store changes come in through the watcher, batch by batch, and are handled by
    // refreshAfterStoreChange.
    m_storeWatcher = new StoreChangeWatcher(m_context, this);
    connect(m_storeWatcher, &StoreChangeWatcher::storeChanged, this,
            &ReportWindowController::refreshAfterStoreChange);

    // Restoring the layout can change the period bar and with it the filter bounds. The sidebar
    // then narrows its lists to those bounds, and one query runs with everything in place.
    restoreLayout();
    buildSidebar();
    // Called here because filterSidebarItems does nothing before the sidebar manager exists.
    filterSidebarItems();
    performQuery();
    m_tableView->setFocus();
}

ReportWindowController::~ReportWindowController()
{
    // The worker thread writes into the import store and posts progress calls to this window, so
    // it is cancelled and waited for first.
    stopReading();
    // What works on the temporary store goes before it.
    delete m_storeWatcher;
    delete m_sidebarModel;
    delete m_sidebarItemsManager;
}

// ---- Building ----

void ReportWindowController::buildTablePane()
{
    // Each bar is built before the layout takes it in, from top to bottom.
    buildPeriodBar();
    buildPopupSearchBar();
    buildFilterBar();
    buildTable();
    buildBottomBar();
    auto *column = new QVBoxLayout(m_tablePane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_toolbarView);
    column->addWidget(m_popupSearchView);
    column->addWidget(m_filterView);
    // In the preview the import bar sits between the filter bar and the table.
    if (isImport()) {
        buildImportBar();
        column->addWidget(m_importBar);
    }
    auto *tableAndChart = new QSplitter(Qt::Horizontal, m_tablePane);
    tableAndChart->setObjectName(QStringLiteral("tableAndChart"));
    tableAndChart->setChildrenCollapsible(false);
    tableAndChart->addWidget(m_tableView);
    m_chartView = new ReportChartView(tableAndChart);
    connect(m_chartView, &ReportChartView::projectClicked, this, &ReportWindowController::narrowToProject);
    tableAndChart->addWidget(m_chartView);
    m_chartView->hide();
    // Every change of the list draws the chart again, once for changes that come together.
    auto *chartTimer = new QTimer(this);
    // A zero-interval single-shot timer: each signal restarts it, so several changes in one pass
    // of the event loop draw the chart once. The connections use the timer as their context
    // object.
    chartTimer->setSingleShot(true);
    chartTimer->setInterval(0);
    connect(chartTimer, &QTimer::timeout, this, &ReportWindowController::updateChart);
    const auto later = [chartTimer] { chartTimer->start(); };
    connect(m_model, &QAbstractItemModel::modelReset, chartTimer, later);
    connect(m_model, &QAbstractItemModel::dataChanged, chartTimer, later);
    connect(m_model, &QAbstractItemModel::rowsInserted, chartTimer, later);
    connect(m_model, &QAbstractItemModel::rowsRemoved, chartTimer, later);
    column->addWidget(tableAndChart, 1);
    // The bottom bar is not kept in a member and is found by its object name.
    column->addWidget(findChild<QWidget *>(QStringLiteral("bottomBar")));
    // The pop-up search bar shows only while it is opened by find().
    m_popupSearchView->hide();
}

void ReportWindowController::buildPeriodBar()
{
    m_toolbarView = barWidget(m_tablePane, QStringLiteral("toolbarView"), tr("Period bar"));
    m_periodControl = new ReportPeriodControl(m_toolbarView);
    m_periodControl->setObjectName(QStringLiteral("segmControl"));
    connect(m_periodControl, &ReportPeriodControl::segmentClicked, this,
            &ReportWindowController::onSegmentClicked);

    m_datePicker = new PdDatePicker(m_clock, m_toolbarView);
    m_datePicker->setObjectName(QStringLiteral("reportDatePicker"));
    m_datePicker->setAccessibleName(tr("Report date"));
    m_datePicker->setToolTip(tr("A day of the period to list (Alt+Down opens the calendar)"));
    connect(m_datePicker, &PdDatePicker::dateSelected, this, &ReportWindowController::onReportDateChanged);

    m_reportSearchField = new QLineEdit(m_toolbarView);
    m_reportSearchField->setObjectName(QStringLiteral("reportSearchField"));
    m_reportSearchField->setPlaceholderText(tr("Search"));
    m_reportSearchField->setAccessibleName(tr("Search activities"));
    m_reportSearchField->setToolTip(tr("Text to look for in the activities; * stands for any text, ? for one "
                                       "character"));
    m_reportSearchField->setClearButtonEnabled(true);
    m_reportSearchField->setMinimumWidth(180);
    connect(m_reportSearchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Each keystroke queries again. This text counts only while the period bar is shown (see
        // searchText).
        m_filterString = text;
        performQuery();
    });

    m_chartButton = new QToolButton(m_toolbarView);
    m_chartButton->setObjectName(QStringLiteral("chartButton"));
    m_chartButton->setText(tr("Chart"));
    m_chartButton->setCheckable(true);
    m_chartButton->setAccessibleName(tr("Show chart"));
    m_chartButton->setToolTip(tr("Show a chart of the listed time beside the table"));
    connect(m_chartButton, &QToolButton::toggled, this, [this](bool shown) {
        // updateChart draws only while the button is checked, so showing the chart draws it at
        // once.
        m_chartView->setVisible(shown);
        updateChart();
    });

    auto *row = new QHBoxLayout(m_toolbarView);
    row->setContentsMargins(8, 6, 8, 6);
    row->addWidget(m_periodControl);
    row->addSpacing(8);
    row->addWidget(m_datePicker);
    row->addSpacing(8);
    row->addWidget(m_chartButton);
    row->addStretch(1);
    row->addWidget(m_reportSearchField);
}

void ReportWindowController::buildPopupSearchBar()
{
    m_popupSearchView = barWidget(m_tablePane, QStringLiteral("popupSearchView"), tr("Search bar"));
    m_popupSearchField = new QLineEdit(m_popupSearchView);
    m_popupSearchField->setObjectName(QStringLiteral("popupSearchField"));
    m_popupSearchField->setPlaceholderText(tr("Search all activities"));
    m_popupSearchField->setAccessibleName(tr("Search all activities"));
    m_popupSearchField->setClearButtonEnabled(true);
    connect(m_popupSearchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        // This text counts only while the pop-up bar is open and the period bar is hidden.
        m_popupFilterString = text;
        performQuery();
    });
    auto *close = new QToolButton(m_popupSearchView);
    close->setText(tr("Done"));
    close->setAccessibleName(tr("Close search bar"));
    connect(close, &QToolButton::clicked, this, &ReportWindowController::togglePopupSearch);
    auto *row = new QHBoxLayout(m_popupSearchView);
    row->setContentsMargins(8, 6, 8, 6);
    row->addWidget(m_popupSearchField, 1);
    row->addWidget(close);
}

void ReportWindowController::buildFilterBar()
{
    m_filterView = barWidget(m_tablePane, QStringLiteral("filterView"), tr("Filter bar"));
    auto *label = new QLabel(tr("&Show:"), m_filterView);
    m_filterStatusButton = new QComboBox(m_filterView);
    m_filterStatusButton->setObjectName(QStringLiteral("filterStatusButton"));
    m_filterStatusButton->setAccessibleName(tr("Invoiced status"));
    m_filterStatusButton->setToolTip(tr("Which activities to list by invoiced status (Ctrl+I cycles)"));
    // Each item's data is a filter status; setFilterStatus finds the matching item by that data.
    m_filterStatusButton->addItem(tr("All activities"), int(AllActivities));
    m_filterStatusButton->addItem(tr("Invoiced"), int(OnlyInvoiced));
    m_filterStatusButton->addItem(tr("Not invoiced"), int(OnlyNotInvoiced));
    label->setBuddy(m_filterStatusButton);
    // activated fires only on the user's choice, not on setCurrentIndex, so setFilterStatus does
    // not call itself again through here.
    connect(m_filterStatusButton, &QComboBox::activated, this,
            [this](int index) { setFilterStatus(m_filterStatusButton->itemData(index).toInt()); });
    auto *row = new QHBoxLayout(m_filterView);
    row->setContentsMargins(8, 0, 8, 6);
    row->addWidget(label);
    row->addWidget(m_filterStatusButton);
    row->addStretch(1);
}

void ReportWindowController::buildTable()
{
    m_tableView = new QTableView(m_tablePane);
    m_tableView->setObjectName(QStringLiteral("activitiesTable"));
    m_tableView->setAccessibleName(tr("Activities"));
    m_tableView->setModel(m_model);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setAlternatingRowColors(true);
    m_tableView->setShowGrid(false);
    m_tableView->setWordWrap(false);
    m_tableView->setTabKeyNavigation(false);
    m_tableView->setFrameShape(QFrame::NoFrame);
    // The preview's table has no context menu; m_tableMenu exists only in the report.
    m_tableView->setContextMenuPolicy(isImport() ? Qt::NoContextMenu : Qt::CustomContextMenu);
    // Every row has the same height: the view never measures rows, so a long list scrolls at once.
    QHeaderView *rows = m_tableView->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is the font height plus 8 pixels.
    rows->setDefaultSectionSize(m_tableView->fontMetrics().height() + 8);

    QHeaderView *header = m_tableView->horizontalHeader();
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Wide enough for the longest time in the user's format and a duration of a thousand hours.
    const QFontMetrics metrics = m_tableView->fontMetrics();
    // Twice the style's focus frame margin plus 16 pixels around the text.
    const int padding = 2 * m_tableView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 16;
    // A sample date and time in the system's short format measures the widest time text.
    const QString longestTime =
        QLocale::system().toString(QDateTime(QDate(2026, 12, 28), QTime(22, 59, 59)), QLocale::ShortFormat);
    const int timeWidth = metrics.horizontalAdvance(longestTime) + padding;
    header->resizeSection(ReportColumns::From, timeWidth);
    header->resizeSection(ReportColumns::To, timeWidth);
    header->resizeSection(ReportColumns::Duration,
                          metrics.horizontalAdvance(QStringLiteral("0000:00:00")) + padding);
    // About 16 average characters each for project and tasks; the text column takes the rest as
    // the last section.
    header->resizeSection(ReportColumns::Project, metrics.averageCharWidth() * 16);
    header->resizeSection(ReportColumns::Tasks, metrics.averageCharWidth() * 16);

    connect(m_tableView, &QWidget::customContextMenuRequested, this, &ReportWindowController::showTableMenu);
    // A selection change updates the selected total and which actions are enabled.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        updateTotals();
        updateActionsEnabling();
    });
    // Key presses on the table reach handleTableKey before the table handles them.
    m_tableView->installEventFilter(this);
}

void ReportWindowController::buildBottomBar()
{
    auto *bar = barWidget(m_tablePane, QStringLiteral("bottomBar"), tr("Totals"));
    m_actionsMenu = new QMenu(this);
    m_actionsMenu->setObjectName(QStringLiteral("actionsMenu"));
    m_actionsButton = new QToolButton(bar);
    m_actionsButton->setObjectName(QStringLiteral("actionsButton"));
    // A themed icon with a second theme name as fallback; text only when neither is found.
    m_actionsButton->setIcon(QIcon::fromTheme(QStringLiteral("view-more-symbolic"),
                                              QIcon::fromTheme(QStringLiteral("open-menu"))));
    if (m_actionsButton->icon().isNull())
        m_actionsButton->setText(tr("Actions"));
    m_actionsButton->setToolTip(tr("Other activity actions"));
    m_actionsButton->setAccessibleName(tr("Other activity actions"));
    m_actionsButton->setPopupMode(QToolButton::InstantPopup);
    m_actionsButton->setMenu(m_actionsMenu);
    m_actionsButton->setFocusPolicy(Qt::StrongFocus);

    m_totalLabel = new QLabel(tr("Total: -"), bar);
    m_totalLabel->setObjectName(QStringLiteral("totalLabel"));
    // Named by its text, so that a screen reader reads the total itself.
    m_totalLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Tab reaches the label, so keyboard users can hear the total.
    m_totalLabel->setFocusPolicy(Qt::TabFocus);

    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 10, 4);
    row->addWidget(m_actionsButton);
    // The preview has no actions menu: its import buttons take the place in the bar.
    if (isImport()) {
        m_actionsButton->hide();
        buildImportButtons(bar, row);
    }
    row->addStretch(1);
    row->addWidget(m_totalLabel);
}

void ReportWindowController::buildHeaderMenu()
{
    m_headerMenu = new QMenu(this);
    m_headerMenu->setObjectName(QStringLiteral("activitiesTableHeaderMenu"));
    // One checkable item per column from From to Tasks; the text column is not offered because it
    // is always shown.
    for (int column = ReportColumns::From; column <= ReportColumns::Tasks; ++column) {
        QAction *item = tagged(m_headerMenu->addAction(ReportColumns::title(column)),
                               *ReportColumns::headerMenuTag(column));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this,
                [this, item] { onToggleActivityColumn(item->data().toInt()); });
    }
    m_headerMenu->addSeparator();
    m_durationFormatMenu = m_headerMenu->addMenu(tr("Duration Format"));
    // The submenu's own action is tagged too, so the loops over the header menu's actions can tell
    // it from the column items.
    m_durationFormatMenu->menuAction()->setData(ReportColumns::durationFormatMenuTag);
    // The group makes the three format items exclusive.
    auto *formats = new QActionGroup(m_durationFormatMenu);
    const QString titles[] = {tr("Hours:Minutes:Seconds"), tr("Minutes"), tr("Decimal Hours")};
    // Formats 0 to 2, the same range setDurationFormat accepts.
    for (int format = 0; format < 3; ++format) {
        QAction *item = tagged(m_durationFormatMenu->addAction(titles[format]),
                               ReportColumns::durationFormatItemTag(format));
        item->setCheckable(true);
        formats->addAction(item);
        connect(item, &QAction::triggered, this, [this, format] { setDurationFormat(format); });
    }
    // The checks follow the header each time the menu opens, and once now.
    connect(m_headerMenu, &QMenu::aboutToShow, this, &ReportWindowController::updateHeaderMenu);
    connect(m_tableView->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) {
                m_headerMenu->popup(m_tableView->horizontalHeader()->mapToGlobal(pos));
            });
    updateHeaderMenu();
}

void ReportWindowController::createEditingActions()
{
    // Adding, editing, merging, deleting and marking activities as invoiced come with the activity
    // editing feature, which connects and shows these actions.
    const struct
    {
        const char *name;
        QString title;
        QKeySequence keys;
        int tag;
    } commands[] = {
        {"newActivity", tr("&Add Earlier Activity..."), QKeySequence(tr("Ctrl+N")), 0},
        {"editSelectedActivity", tr("&Edit Activity..."), QKeySequence(), 10},
        {"mergeSelectedActivities", tr("&Merge Activities"), QKeySequence(), 11},
        {"deleteSelectedActivity", tr("&Delete Activities"), QKeySequence(), 0},
        {"setInvoicedSelected", tr("Is invoiced (selected activities)"), QKeySequence(), 1},
        {"setInvoicedAll", tr("Is invoiced (all activities)"), QKeySequence(), 2},
    };
    // Each action is a child of the window, so action() finds it by its object name. It stays
    // hidden and disabled until the editing feature takes it up.
    for (const auto &command : commands) {
        auto *item = tagged(new QAction(command.title, this), command.tag);
        item->setObjectName(QLatin1String(command.name));
        item->setShortcut(command.keys);
        item->setVisible(false);
        item->setEnabled(false);
        // Added to the window, so its shortcut can work anywhere in it once the action is enabled.
        addAction(item);
    }
}

void ReportWindowController::buildMenus()
{
    m_copyAction = new QAction(tr("&Copy"), this);
    m_copyAction->setObjectName(QStringLiteral("copy"));
    m_copyAction->setShortcut(QKeySequence::Copy);
    // Only while the table has the focus: the search fields copy their own text.
    m_copyAction->setShortcutContext(Qt::WidgetShortcut);
    // A widget-context shortcut works only on a widget that holds the action, hence the table view
    // here.
    m_tableView->addAction(m_copyAction);
    connect(m_copyAction, &QAction::triggered, this, &ReportWindowController::copy);

    m_exportSelectedAction = tagged(new QAction(tr("Export selected activities"), this), exportSelectedTag);
    m_exportSelectedAction->setObjectName(QStringLiteral("exportSelected"));
    connect(m_exportSelectedAction, &QAction::triggered, this, &ReportWindowController::exportSelected);
    m_exportAllAction = tagged(new QAction(tr("Export all activities"), this), exportAllTag);
    m_exportAllAction->setObjectName(QStringLiteral("exportAll"));
    connect(m_exportAllAction, &QAction::triggered, this, &ReportWindowController::exportAll);
    auto *importAction = new QAction(tr("Import activities from XML file"), this);
    importAction->setObjectName(QStringLiteral("importActivities"));
    // The window only emits importRequested; whoever receives it opens the preview.
    connect(importAction, &QAction::triggered, this, &ReportWindowController::importRequested);

    auto *find = new QAction(tr("&Find"), this);
    find->setObjectName(QStringLiteral("find"));
    find->setShortcut(QKeySequence(tr("Ctrl+F")));
    connect(find, &QAction::triggered, this, &ReportWindowController::find);
    auto *cycle = new QAction(tr("&Next Invoiced Filter"), this);
    cycle->setObjectName(QStringLiteral("cycleFilterStatus"));
    cycle->setShortcut(QKeySequence(tr("Ctrl+I")));
    connect(cycle, &QAction::triggered, this, &ReportWindowController::cycleFilterStatus);
    // Both toggle titles are set by updateBarActionTitles, after restoreLayout shows or hides the
    // bars.
    m_toggleFilterToolbarAction = new QAction(this);
    m_toggleFilterToolbarAction->setObjectName(QStringLiteral("toggleFilterToolbarShown"));
    connect(m_toggleFilterToolbarAction, &QAction::triggered, this,
            &ReportWindowController::toggleFilterToolbarShown);
    m_toggleFilterAction = new QAction(this);
    m_toggleFilterAction->setObjectName(QStringLiteral("toggleFilterShown"));
    connect(m_toggleFilterAction, &QAction::triggered, this, &ReportWindowController::toggleFilterShown);
    auto *close = new QAction(tr("&Close Window"), this);
    close->setShortcut(QKeySequence::Close);
    // Closing deletes the window (WA_DeleteOnClose).
    connect(close, &QAction::triggered, this, &QWidget::close);

    // Looks up an editing action from createEditingActions by its object name.
    auto editingAction = [this](const char *name) { return action(QLatin1String(name)); };

    QMenu *activities = menuBar()->addMenu(tr("&Activities"));
    // The preview gets only close, copy, find, filter and format items. It returns before the
    // actions menu and table menu are built.
    if (isImport()) {
        activities->addAction(close);
        QMenu *edit = menuBar()->addMenu(tr("&Edit"));
        edit->addAction(m_copyAction);
        edit->addAction(find);
        QMenu *view = menuBar()->addMenu(tr("&View"));
        view->addAction(m_toggleFilterAction);
        view->addAction(cycle);
        view->addMenu(m_durationFormatMenu);
        return;
    }
    activities->addAction(editingAction("newActivity"));
    activities->addAction(editingAction("editSelectedActivity"));
    activities->addAction(editingAction("deleteSelectedActivity"));
    activities->addAction(editingAction("setInvoicedSelected"));
    activities->addAction(editingAction("setInvoicedAll"));
    activities->addAction(m_exportSelectedAction);
    activities->addAction(m_exportAllAction);
    activities->addSeparator();
    activities->addAction(importAction);
    activities->addSeparator();
    activities->addAction(close);

    QMenu *edit = menuBar()->addMenu(tr("&Edit"));
    // m_editing exists here, since only the preview skips it.
    edit->addAction(m_editing->undoAction());
    edit->addAction(m_editing->redoAction());
    edit->addSeparator();
    edit->addAction(m_copyAction);
    edit->addAction(find);

    QMenu *view = menuBar()->addMenu(tr("&View"));
    view->addAction(m_toggleFilterToolbarAction);
    view->addAction(m_toggleFilterAction);
    view->addAction(cycle);
    view->addSeparator();
    // The header menu's column items, reachable from the keyboard too.
    QMenu *columns = view->addMenu(tr("&Columns"));
    // The same QAction objects appear in both menus, so their checks always agree.
    for (QAction *item : m_headerMenu->actions()) {
        if (ReportColumns::columnForHeaderMenuTag(item->data().toInt()))
            columns->addAction(item);
    }
    connect(columns, &QMenu::aboutToShow, this, &ReportWindowController::updateHeaderMenu);
    view->addMenu(m_durationFormatMenu);

    m_actionsMenu->addAction(editingAction("setInvoicedSelected"));
    m_actionsMenu->addAction(editingAction("setInvoicedAll"));
    m_actionsMenu->addAction(m_exportSelectedAction);
    m_actionsMenu->addAction(m_exportAllAction);
    m_actionsMenu->addSeparator();
    m_actionsMenu->addAction(importAction);
    connect(m_actionsMenu, &QMenu::aboutToShow, this, &ReportWindowController::updateActionsEnabling);

    // The table's context menu, shown by showTableMenu for the row under the pointer.
    m_tableMenu = new QMenu(this);
    m_tableMenu->setObjectName(QStringLiteral("activitiesTableMenu"));
    m_tableMenu->addAction(editingAction("editSelectedActivity"));
    m_tableMenu->addAction(editingAction("mergeSelectedActivities"));
    m_tableMenu->addAction(editingAction("deleteSelectedActivity"));
    m_tableMenu->addAction(editingAction("setInvoicedSelected"));
    m_tableMenu->addAction(m_copyAction);
    m_tableMenu->addSeparator();
    m_tableMenu->addAction(m_exportSelectedAction);
    m_tableMenu->addAction(m_exportAllAction);
    // The enabling reflects the clicked row as well as the selection.
    connect(m_tableMenu, &QMenu::aboutToShow, this, &ReportWindowController::updateActionsEnabling);
    // The clicked row stays the command's target until the chosen item has run.
    connect(m_tableMenu, &QMenu::aboutToHide, this,
            [this] { QTimer::singleShot(0, this, [this] { m_clickedRow = -1; }); });
}

QAction *ReportWindowController::action(const QString &objectName) const
{
    // Searches all children of the window and returns the first action with that object name, or
    // null.
    return findChild<QAction *>(objectName);
}

// ---- Layout kept between sessions ----

void ReportWindowController::restoreLayout()
{
    // The window's size and position as saved on the last close of a report window.
    restoreGeometry(ReportWindowState::value(ReportWindowState::geometryKey));
    QHeaderView *header = m_tableView->horizontalHeader();
    const QByteArray headerState = ReportWindowState::value(ReportWindowState::tableHeaderKey);
    // Applied only when saved data exists and the header accepts it.
    if (!headerState.isEmpty() && header->restoreState(headerState)) {
        // The activity text is always shown.
        header->setSectionHidden(ReportColumns::Text, false);
    }

    // The preview always starts with its period bar, on All.
    setFilterToolbarShown(isImport() || m_settings.reportFilterToolbarVisible());
    // The filter bar follows the stored setting in both modes.
    setFilterShown(m_settings.reportFilterVisible());

    // At least the sidebar's minimum of 150 pixels.
    const int sidebarWidth = std::max(int(m_settings.reportWindowSidebarWidth()), sidebarMinWidth);
    if (m_settings.reportWindowSidebarCollapsed() && !isImport()) {
        // A collapsed sidebar starts collapsed, except in the preview.
        m_splitView->setSizes({0, width()});
    } else {
        // The table pane keeps its minimum width. Example: a window 980 wide with a saved 700
        // gives min(700, 980 - 420 - 1) = 559, so the sizes are 559 and 421. On a very narrow
        // window the divider stops at 0.
        const int divider = std::min(sidebarWidth, width() - tablePaneMinWidth - 1);
        m_splitView->setSizes({std::max(divider, 0), width() - divider});
    }
    // Kept so that a collapsed sidebar still saves its last open width.
    m_sidebarPane->setProperty("restoredWidth", sidebarWidth);
}

void ReportWindowController::saveLayout()
{
    ReportWindowState::setValue(ReportWindowState::geometryKey, saveGeometry());
    ReportWindowState::setValue(ReportWindowState::tableHeaderKey,
                                m_tableView->horizontalHeader()->saveState());
    // A first size of 0 means collapsed. Then the width restored at the start is saved, not 0.
    const int width = m_splitView->sizes().value(0);
    const bool collapsed = width == 0;
    m_settings.setReportWindowSidebarCollapsed(
        collapsed, collapsed ? m_sidebarPane->property("restoredWidth").toDouble() : double(width));
}

void ReportWindowController::closeEvent(QCloseEvent *event)
{
    // The preview stores nothing.
    if (isImport())
        stopReading();
    else
        saveLayout();
    // The base class accepts the close, and WA_DeleteOnClose then deletes the window.
    QMainWindow::closeEvent(event);
}

void ReportWindowController::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange) {
        // Emitted on every activation change, both on and off.
        Q_EMIT activeChanged(isActiveWindow());
        if (isActiveWindow() && m_showOpenPanel) {
            // Once, when the preview first comes to the front.
            m_showOpenPanel = false;
            // Queued, so the dialog opens after the activation has been handled.
            QTimer::singleShot(0, this, &ReportWindowController::chooseImportFile);
        }
    }
    QMainWindow::changeEvent(event);
}

// ---- Bars ----

bool ReportWindowController::isFilterToolbarShown() const
{
    // isHidden rather than isVisible, so the answer is right before the window is first shown.
    return !m_toolbarView->isHidden();
}

bool ReportWindowController::isFilterShown() const
{
    return !m_filterView->isHidden();
}

bool ReportWindowController::isPopupSearchShown() const
{
    return m_popupSearchShown;
}

void ReportWindowController::layoutBars()
{
    // The period bar keeps its own hidden state; the pop-up bar follows the flag.
    m_toolbarView->setVisible(isFilterToolbarShown());
    m_popupSearchView->setVisible(m_popupSearchShown);
    updateBarActionTitles();
}

void ReportWindowController::setFilterToolbarShown(bool shown)
{
    if (shown) {
        // The period bar and the pop-up search bar are never shown together.
        if (m_popupSearchShown) {
            // Hidden, and its text then no longer filters (see searchText).
            m_popupSearchShown = false;
            m_popupSearchView->hide();
        }
        m_toolbarView->show();
    } else {
        m_toolbarView->hide();
        // Without the bar, its period and its search text no longer filter.
        const QSignalBlocker blocker(m_reportSearchField);
        // Cleared with the field's signals blocked, so clearing does not query; the caller queries
        // once.
        m_reportSearchField->clear();
        m_filterString.clear();
        // Without the bar there is no period to list, so the segment goes back to All.
        if (m_periodControl->selectedSegment() != AllSegment)
            m_periodControl->setSelectedSegment(AllSegment);
    }
    layoutBars();
}

void ReportWindowController::setFilterShown(bool shown)
{
    m_filterView->setVisible(shown);
    updateBarActionTitles();
}

void ReportWindowController::toggleFilterToolbarShown()
{
    const bool show = !isFilterToolbarShown();
    // The preview stores no settings.
    if (!isImport())
        m_settings.setReportFilterToolbarVisible(show);
    setFilterToolbarShown(show);
    // The period bar decides the filter bounds, so the sidebar lists and the table follow the
    // change.
    filterSidebarItems();
    performQuery();
}

void ReportWindowController::toggleFilterShown()
{
    const bool show = !isFilterShown();
    // Only the filter bar's visibility changes; the status it holds still filters.
    if (!isImport())
        m_settings.setReportFilterVisible(show);
    setFilterShown(show);
}

void ReportWindowController::updateBarActionTitles()
{
    m_toggleFilterToolbarAction->setText(isFilterToolbarShown() ? tr("Hide Period Bar")
                                                                : tr("Show Period Bar"));
    m_toggleFilterAction->setText(isFilterShown() ? tr("Hide Filter Bar") : tr("Show Filter Bar"));
}

void ReportWindowController::find()
{
    // With the period bar shown, its search field takes the focus and its text is selected.
    if (isFilterToolbarShown()) {
        m_reportSearchField->setFocus(Qt::ShortcutFocusReason);
        m_reportSearchField->selectAll();
        return;
    }
    // An open pop-up bar whose field has lost the focus gets it back. A second Ctrl+F while it has
    // the focus closes the bar.
    if (m_popupSearchShown && !m_popupSearchField->hasFocus()) {
        m_popupSearchField->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    togglePopupSearch();
}

void ReportWindowController::togglePopupSearch()
{
    if (m_popupSearchShown) {
        // Closed, its text no longer filters, so the table is listed again without it.
        m_popupSearchShown = false;
        layoutBars();
        m_tableView->setFocus();
        performQuery();
        return;
    }
    m_popupSearchShown = true;
    layoutBars();
    m_popupSearchField->setFocus(Qt::ShortcutFocusReason);
    // An earlier text filters again as soon as the bar opens; with no text the list is unchanged.
    if (!m_popupFilterString.isEmpty())
        performQuery();
}

// ---- Query ----

std::optional<ReportBounds> ReportWindowController::filterBounds() const
{
    // A hidden period bar means no bounds: all time.
    if (!isFilterToolbarShown())
        return std::nullopt;
    const std::optional<ReportPeriod> period = periodOfSegment(m_periodControl->selectedSegment());
    // A segment without a period (All) gives no bounds.
    if (!period)
        return std::nullopt;
    return reportPeriodBounds(*period, m_datePicker->date());
}

QString ReportWindowController::searchText() const
{
    // The period bar's field wins; the pop-up text counts only while its bar is open.
    if (isFilterToolbarShown())
        return m_filterString;
    if (m_popupSearchShown)
        return m_popupFilterString;
    return {};
}

ReportFilter ReportWindowController::currentFilter() const
{
    ReportFilter filter;
    filter.bounds = filterBounds();
    filter.searchText = searchText();
    filter.invoiced = ReportFilter::Invoiced(m_filterStatus);
    // Before the sidebar is built no project or task narrows the list.
    if (m_sidebarItemsManager) {
        filter.projectIds = m_sidebarItemsManager->selectedProjectIds();
        filter.taskIds = m_sidebarItemsManager->selectedTaskIds();
    }
    return filter;
}

void ReportWindowController::performQuery()
{
    // A query started by the user: the list scrolls to the top.
    query(false);
}

// Any change to projects or tasks queries again. A change that only updates activities first tries
// to patch the listed rows in place.
void ReportWindowController::refreshAfterStoreChange(const StoreChanges &changes)
{
    // The preview shows the file once it is read completely, not batch by batch.
    if (m_readThread)
        return;
    // Projects and tasks may have come, gone or changed; the running activity's end moving on (an
    // update of a listed activity) changes none of them.
    if (changes.anything && m_sidebarItemsManager)
        m_sidebarItemsManager->forceDataReload();
    // Only updates: patched in place when possible, so a running activity's ticking end does not
    // reset the table.
    if (!changes.anything && updateRowsInPlace(changes.updatedActivities))
        return;
    // The list stays where the user scrolled to: a save elsewhere must not move it.
    query(true);
}

bool ReportWindowController::updateRowsInPlace(const QSet<ObjectId> &activityIds)
{
    // With ticked projects or tasks, every change goes through a full query.
    const ReportFilter filter = currentFilter();
    if (!filter.projectIds.isEmpty() || !filter.taskIds.isEmpty())
        return false;
    QList<QPair<int, ReportRow>> replacements;
    // All or nothing: replacements are gathered first and applied only when every updated activity
    // passes, so the table never shows half an update.
    for (const ObjectId &id : activityIds) {
        const int row = m_model->rowOf(id);
        auto *activity = m_context.objectWithId<Activity>(id);
        // Not listed before (it may be now), or gone: only a query can tell.
        if (row < 0 || !activity)
            return false;
        // The row is built again from the activity, as a query would build it.
        ReportRow updated = ReportRowOfActivity::make(*activity);
        // Listed somewhere else now, or no longer: the order or the filter decides anew.
        if (updated.timeFrom != m_model->rowAt(row).timeFrom || !ReportRowOfActivity::passes(updated, filter))
            return false;
        replacements.append({row, std::move(updated)});
    }
    // Same rows in the same places; dataChanged wakes the chart timer.
    for (auto &[row, updated] : replacements)
        m_model->replaceRow(row, std::move(updated));
    // The durations may have changed, so the totals are summed again.
    updateTotals();
    return true;
}

void ReportWindowController::query(bool keepScrollPosition)
{
    // A file that failed to read shows nothing (what was read before the failure is gone too).
    if (m_importReadFailed) {
        // The preview's import buttons and totals follow the empty list.
        m_model->setRows({});
        updateTotals();
        updateActionsEnabling();
        return;
    }
    PdError error;
    ReportRows rows = ReportQuery::rows(m_context, currentFilter(), &error);
    // On error the label shows the message and the table keeps its previous rows.
    if (error) {
        qCWarning(lcReportWindow, "%s", qUtf8Printable(error.description));
        m_totalLabel->setText(error.description);
        return;
    }

    // The selection and the row in focus follow their activities through the new list.
    QSet<ObjectId> selectedIds;
    // The ids are taken before setRows, while the old rows still match the view's indexes.
    for (int row : selectedRowIndexes())
        selectedIds.insert(m_model->rowAt(row).id);
    const QModelIndex current = m_tableView->currentIndex();
    std::optional<ObjectId> currentId;
    if (current.isValid())
        currentId = m_model->rowAt(current.row()).id;

    std::optional<ObjectId> topId;
    if (keepScrollPosition) {
        // The activity shown at the top of the viewport.
        const QModelIndex top = m_tableView->indexAt(QPoint(0, 0));
        if (top.isValid())
            topId = m_model->rowAt(top.row()).id;
    }

    {
        // Selection signals are blocked during the reset and reselection, so updateTotals and the
        // action enabling run once at the end, not for the empty step in between.
        const QSignalBlocker blocker(m_tableView->selectionModel());
        m_model->setRows(std::move(rows));
        selectRowsWithIds(selectedIds, currentId);
    }
    // A new list starts at the top unless the caller keeps the position.
    if (!keepScrollPosition)
        m_tableView->scrollToTop();
    // The old top activity goes back to the top if it is still listed; otherwise the view stays
    // where the reset left it.
    if (topId) {
        const ReportRows &listed = m_model->rows();
        const auto found = std::find_if(listed.cbegin(), listed.cend(),
                                        [&](const ReportRow &row) { return row.id == *topId; });
        if (found != listed.cend())
            m_tableView->scrollTo(m_model->index(int(found - listed.cbegin()), 0),
                                  QAbstractItemView::PositionAtTop);
    }
    // The right-clicked row belonged to the old list.
    m_clickedRow = -1;
    updateTotals();
    updateActionsEnabling();
}

// One pass gathers contiguous runs of selected rows into ranges; the loop goes one past the last
// row so a run reaching the end is closed too. Example: with rows A, B, C, D and {B, C} selected,
// row 1 opens a range and row 3 closes it as 1 to 2. With {D}, row 3 opens it and the pass past
// the end closes it as 3 to 3.
void ReportWindowController::selectRowsWithIds(const QSet<ObjectId> &ids,
                                               const std::optional<ObjectId> &current)
{
    // Nothing to restore: the reset already left no selection.
    if (ids.isEmpty() && !current)
        return;
    QItemSelection selection;
    const ReportRows &rows = m_model->rows();
    const int lastColumn = ReportColumns::Count - 1;
    int rangeStart = -1;
    int currentRow = -1;
    for (int row = 0; row <= rows.size(); ++row) {
        const bool selected = row < rows.size() && ids.contains(rows.at(row).id);
        if (row < rows.size() && current && rows.at(row).id == *current)
            currentRow = row;
        if (selected && rangeStart < 0)
            rangeStart = row;
        if (!selected && rangeStart >= 0) {
            selection.select(m_model->index(rangeStart, 0), m_model->index(row - 1, lastColumn));
            rangeStart = -1;
        }
    }
    QItemSelectionModel *model = m_tableView->selectionModel();
    if (currentRow >= 0)
        model->setCurrentIndex(m_model->index(currentRow, 0), QItemSelectionModel::NoUpdate);
    model->select(selection, QItemSelectionModel::ClearAndSelect);
}

void ReportWindowController::onSegmentClicked(int segment)
{
    // Previous and Next move the date by one period of the selected segment; with All, which has
    // no period, the date stays. The time of day is kept.
    if (segment == Previous || segment == Next) {
        if (const std::optional<ReportPeriod> period = periodOfSegment(m_periodControl->selectedSegment())) {
            const QDate date = moved(m_datePicker->date(), *period, segment == Previous ? -1 : 1);
            m_datePicker->updateDateValue(QDateTime(date, m_datePicker->time()));
        }
    }
    // Any click changes the period or the date, so the sidebar and the table are filtered again.
    filterSidebarItems();
    performQuery();
}

void ReportWindowController::onReportDateChanged()
{
    filterSidebarItems();
    performQuery();
}

void ReportWindowController::filterSidebarItems()
{
    if (!m_sidebarItemsManager)
        return;
    // With dynamic items on, the sidebar lists only entries of the current bounds. Off, or with no
    // bounds (bar hidden or All), it shows its usual lists.
    m_sidebarItemsManager->filterItemsByDate(m_settings.reportSidebarDynamicItems() ? filterBounds()
                                                                                    : std::nullopt);
}

void ReportWindowController::setFilterStatus(int status)
{
    // Values outside the three statuses are ignored.
    if (status < AllActivities || status > OnlyNotInvoiced)
        return;
    m_filterStatus = status;
    // The combo box shows the status, whether it came from the user, the shortcut or code.
    m_filterStatusButton->setCurrentIndex(m_filterStatusButton->findData(status));
    performQuery();
}

void ReportWindowController::cycleFilterStatus()
{
    // (m_filterStatus + 1) % 3 steps through 0, 1, 2 and back to 0.
    setFilterStatus((m_filterStatus + 1) % 3);
}

// ---- Selection and totals ----

QList<int> ReportWindowController::selectedRowIndexes() const
{
    QList<int> rows;
    // selectedRows gives only the rows whose every column is selected; the result is sorted
    // ascending.
    const QModelIndexList selected = m_tableView->selectionModel()->selectedRows();
    rows.reserve(selected.size());
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<int> ReportWindowController::selectedRows() const
{
    // A right-clicked row outside the selection is the only target. Inside the selection, the
    // whole selection is.
    if (m_clickedRow >= 0 && m_clickedRow < m_model->rowCount() &&
        !m_tableView->selectionModel()->isRowSelected(m_clickedRow, QModelIndex()))
        return {m_clickedRow};
    return selectedRowIndexes();
}

QList<Activity *> ReportWindowController::selectedActivities()
{
    ReportRows rows;
    for (int row : selectedRows())
        rows.append(m_model->rowAt(row));
    // Maps the rows back to the context's activity objects.
    return ReportQuery::activitiesOf(m_context, rows);
}

void ReportWindowController::updateTotals()
{
    // The total over all listed rows and the total over the selected ones; updateTotalsLabel
    // treats an empty total as none.
    m_totalSeconds = ReportTotals::totalSeconds(m_model->rows());
    QList<qsizetype> selected;
    for (int row : selectedRowIndexes())
        selected.append(row);
    m_totalSecondsSelected = ReportTotals::selectedSeconds(m_model->rows(), selected);
    updateTotalsLabel();
}

void ReportWindowController::updateChart()
{
    // Drawn only while shown: the table alone does not pay for it.
    if (!m_chartView || !m_chartButton->isChecked())
        return;
    // A segment without a period is charted as All.
    const ReportPeriod period =
        periodOfSegment(m_periodControl->selectedSegment()).value_or(ReportPeriod::All);
    m_chartView->setData(ReportChartData::aggregate(m_model->rows(), period, filterBounds()));
}

void ReportWindowController::narrowToProject(const QString &name)
{
    // In the preview the sidebar also exists, since buildSidebar runs in both modes.
    if (!m_sidebarView)
        return;
    ReportSidebarModel *sidebar = m_sidebarView->sidebarModel();
    const QModelIndex projects = sidebar->groupIndex(ReportSidebarItemsManager::Projects);
    for (int row = 0; row < sidebar->rowCount(projects); ++row) {
        const QModelIndex entry = sidebar->index(row, 0, projects);
        const bool ticked = entry.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // Leaves only the project of that title ticked, comparing by title; an empty name unticks
        // every project. Each change goes through toggle, as a click would.
        if (ticked != (!name.isEmpty() && entry.data().toString() == name))
            sidebar->toggle(entry);
    }
}

void ReportWindowController::updateTotalsLabel()
{
    // With no total the label shows a dash.
    if (!m_totalSeconds) {
        m_totalLabel->setText(tr("Total: -"));
        return;
    }
    const QString total = m_model->formattedDuration(qint64(*m_totalSeconds));
    // The selected total comes first, then the total of all rows, both in the current duration
    // format.
    if (m_totalSecondsSelected)
        m_totalLabel->setText(
            tr("Total: %1 / %2").arg(m_model->formattedDuration(qint64(*m_totalSecondsSelected)), total));
    else
        m_totalLabel->setText(tr("Total: %1").arg(total));
}

void ReportWindowController::updateActionsEnabling()
{
    // Export of the selection also counts the right-clicked row, while copy needs a real
    // selection.
    m_exportSelectedAction->setEnabled(!selectedRows().isEmpty());
    m_exportAllAction->setEnabled(m_model->rowCount() > 0);
    m_copyAction->setEnabled(!selectedRowIndexes().isEmpty());
    if (m_editing)
        m_editing->updateActions();
    // The import buttons follow the selection and the reading state.
    if (isImport())
        updateImportButtons();
}

void ReportWindowController::setActivityManager(ActivityManager *manager)
{
    if (m_editing)
        m_editing->setActivityManager(manager);
}

bool ReportWindowController::handleCMDEnter()
{
    // The preview has no editing, so the key is not taken.
    return m_editing && m_editing->handleCMDEnter();
}

// ---- Display ----

void ReportWindowController::setDurationFormat(int format)
{
    // Formats 0 to 2, the three items of the format menu.
    if (format < 0 || format > 2)
        return;
    // The model redraws its column and the setting is stored. The totals label is not model text,
    // so it is formatted again here.
    m_model->setDurationFormat(format);
    m_settings.setReportDurationFormat(format);
    updateHeaderMenu();
    updateTotalsLabel();
}

void ReportWindowController::onToggleActivityColumn(int tag)
{
    const std::optional<int> column = ReportColumns::columnForHeaderMenuTag(tag);
    if (!column)
        return;
    QHeaderView *header = m_tableView->horizontalHeader();
    // Each trigger flips whether the column is hidden.
    header->setSectionHidden(*column, !header->isSectionHidden(*column));
    updateHeaderMenu();
}

void ReportWindowController::updateHeaderMenu()
{
    const QHeaderView *header = m_tableView->horizontalHeader();
    for (QAction *item : m_headerMenu->actions()) {
        if (const std::optional<int> column = ReportColumns::columnForHeaderMenuTag(item->data().toInt()))
            item->setChecked(!header->isSectionHidden(*column));
    }
    // The format item whose tag belongs to the model's format is checked.
    for (QAction *item : m_durationFormatMenu->actions())
        item->setChecked(item->data().toInt() ==
                         ReportColumns::durationFormatItemTag(m_model->durationFormat()));
}

void ReportWindowController::setActivityTextCell(QAbstractItemDelegate *cell)
{
    m_textCell = cell;
    // The delegate draws every cell of the text column; the window also keeps it in m_textCell.
    m_tableView->setItemDelegateForColumn(ReportColumns::Text, cell);
}

void ReportWindowController::showTableMenu(const QPoint &viewportPos)
{
    const QModelIndex index = m_tableView->indexAt(viewportPos);
    // The row under the pointer, or -1 on empty space, decides selectedRows while the menu is
    // open.
    m_clickedRow = index.isValid() ? index.row() : -1;
    updateActionsEnabling();
    // The signal gives viewport coordinates, so the viewport maps them to the screen.
    m_tableMenu->popup(m_tableView->viewport()->mapToGlobal(viewportPos));
}

// ---- Keys ----

bool ReportWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the key, so the table never sees it.
    if (watched == m_tableView && event->type() == QEvent::KeyPress &&
        handleTableKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

bool ReportWindowController::handleTableKey(QKeyEvent *event)
{
    // The preview handles no table keys of its own.
    if (!m_editing)
        return false;
    if (m_editing->handleTableKey(event))
        return true;
    // Any modifier other than Shift or keypad leaves the key to the table.
    if (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return false;
    const QString text = event->text();
    if (text != u"j" && text != u"k")
        return false;
    // j and k move a single selection down and up, as in many list programs.
    const QList<int> rows = selectedRowIndexes();
    // With no row or several rows selected, the key is consumed but nothing moves.
    if (rows.size() != 1)
        return true;
    const int target = rows.first() + (text == u"j" ? 1 : -1);
    // k on the first row or j on the last is consumed without moving.
    if (target < 0 || target >= m_model->rowCount())
        return true;
    m_tableView->selectRow(target);
    m_tableView->scrollTo(m_model->index(target, 0));
    return true;
}

// ---- Copy and export ----

QList<int> ReportWindowController::columnsInTableOrder() const
{
    const QHeaderView *header = m_tableView->horizontalHeader();
    QList<int> columns;
    // Every section in the order the user arranged them, hidden ones included.
    for (int visual = 0; visual < header->count(); ++visual)
        columns.append(header->logicalIndex(visual));
    return columns;
}

void ReportWindowController::copy()
{
    // Copy takes the real selection only, not a right-clicked row.
    const QList<int> rows = selectedRowIndexes();
    if (rows.isEmpty())
        return;
    QGuiApplication::clipboard()->setMimeData(
        ReportClipboard::mimeData(*m_model, rows, columnsInTableOrder()));
}

void ReportWindowController::exportSelected()
{
    ReportRows captured;
    // The rows are captured now, because the dialog may leave time for the selection to change.
    for (int row : selectedRows())
        captured.append(m_model->rowAt(row));
    runExport(captured);
}

void ReportWindowController::exportAll()
{
    // No captured rows: finishExport takes the rows listed when the file is chosen.
    runExport(std::nullopt);
}

void ReportWindowController::runExport(std::optional<ReportRows> captured)
{
    // The rows are copied into the callback, since the dialog returns before the user has chosen.
    chooseExportFile([this, captured](const ExportTarget &target) { finishExport(target, captured); });
}

void ReportWindowController::chooseExportFile(std::function<void(const ExportTarget &)> done)
{
    const int initialFormat = m_settings.defaultActivityExportFormat();
    // A chooser function, when set, replaces the dialog and answers at once; no target means
    // cancelled.
    if (m_exportFileChooser) {
        if (const std::optional<ExportTarget> target = m_exportFileChooser(initialFormat))
            done(*target);
        return;
    }
    auto *panel = new QFileDialog(this, tr("Export Activities"));
    panel->setObjectName(QStringLiteral("exportSavePanel"));
    // The dialog deletes itself once closed.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // A Qt dialog, so that the format choice can sit in it.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilter(tr("All files (*)"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    panel->setDirectory(documents.isEmpty() ? QDir::homePath() : documents);
    auto *options = new PDFileExportOptionsViewController(panel);
    options->setSavePanel(panel);
    // The proposed name carries the extension of the stored default format.
    panel->selectFile(PDFileExportOptionsViewController::withExtension(tr("Activities"), initialFormat));
    options->setExportFormat(initialFormat);
    panel->setWindowModality(Qt::WindowModal);
    // fileSelected comes only on accept, so a cancelled dialog exports nothing.
    connect(panel, &QFileDialog::fileSelected, this, [options, done](const QString &file) {
        done({file, options->exportFormat()});
    });
    panel->open();
}

void ReportWindowController::finishExport(const ExportTarget &target,
                                          const std::optional<ReportRows> &captured)
{
    // The chosen format becomes the next default, even when the export then fails.
    m_settings.setDefaultActivityExportFormat(target.format);
    PdError error;
    // Any error mapping rows back to activities stops the export before a file is written.
    const QList<Activity *> activities =
        ReportQuery::activitiesOf(m_context, captured ? *captured : m_model->rows(), &error);
    if (error) {
        showExportError(error.description);
        return;
    }
    const ExportFormatSettings formats(m_settings);
    const QString message =
        ActivityExporter::exportActivities(activities, target.filePath, target.format, formats);
    // A null message means success; any other message, even an empty one, is shown.
    if (!message.isNull())
        showExportError(message);
}

void ReportWindowController::showExportError(const QString &message)
{
    // A window-modal sheet that deletes itself when closed.
    auto *alert = new QMessageBox(QMessageBox::Warning, tr("Export error!"), tr("Export error!"),
                                  QMessageBox::NoButton, this);
    alert->setObjectName(QStringLiteral("exportErrorAlert"));
    alert->setInformativeText(message);
    alert->addButton(tr("Ok"), QMessageBox::AcceptRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

// ---- Sidebar ----

void ReportWindowController::buildSidebar()
{
    // The manager reads the window's context, so in the preview it lists the import store's
    // projects and tasks.
    m_sidebarItemsManager = new ReportSidebarItemsManager(m_context, m_settings, this);
    m_sidebarModel = new ReportSidebarModel(*m_sidebarItemsManager, this);
    m_sidebarView = new ReportSidebarView(m_sidebarPane);
    m_sidebarView->setSidebarModel(m_sidebarModel);
    // Ticking or unticking an entry lists other activities.
    connect(m_sidebarItemsManager, &ReportSidebarItemsManager::selectionChanged, this,
            &ReportWindowController::performQuery);

    const QModelIndex projects = m_sidebarModel->groupIndex(ReportSidebarItemsManager::Projects);
    const QModelIndex tasks = m_sidebarModel->groupIndex(ReportSidebarItemsManager::Tasks);
    // The preview always opens both groups.
    m_sidebarView->setExpanded(projects, isImport() || m_settings.reportSidebarProjectsVisible());
    m_sidebarView->setExpanded(tasks, isImport() || m_settings.reportSidebarTasksVisible());
    if (!isImport()) {
        // Which groups are open is remembered for the next report window.
        const auto record = [this](const QModelIndex &group, bool expanded) {
            // Only group rows fold; anything else is ignored.
            if (!ReportSidebarModel::isGroup(group))
                return;
            if (group.row() == ReportSidebarItemsManager::Projects)
                m_settings.setReportSidebarProjectsVisible(expanded);
            else
                m_settings.setReportSidebarTasksVisible(expanded);
        };
        connect(m_sidebarView, &QTreeView::expanded, this,
                [record](const QModelIndex &i) { record(i, true); });
        connect(m_sidebarView, &QTreeView::collapsed, this,
                [record](const QModelIndex &i) { record(i, false); });
    }

    m_sidebarActionsButton = new QToolButton(m_sidebarPane);
    m_sidebarActionsButton->setObjectName(QStringLiteral("sidebarActionsButton"));
    m_sidebarActionsButton->setIcon(QIcon::fromTheme(QStringLiteral("configure"),
                                                     QIcon::fromTheme(QStringLiteral("preferences-system"))));
    if (m_sidebarActionsButton->icon().isNull())
        m_sidebarActionsButton->setText(tr("Sidebar"));
    m_sidebarActionsButton->setToolTip(tr("Sidebar actions"));
    m_sidebarActionsButton->setAccessibleName(tr("Sidebar actions"));
    m_sidebarActionsButton->setPopupMode(QToolButton::InstantPopup);
    m_sidebarActionsButton->setFocusPolicy(Qt::StrongFocus);

    if (isImport()) {
        // The preview is narrowed, not arranged: no actions, no context menu, no dragging.
        m_sidebarActionsButton->hide();
        m_sidebarView->setReorderingEnabled(false);
        m_sidebarView->setContextMenuPolicy(Qt::NoContextMenu);
    } else {
        buildSidebarMenu();
        // The sidebar button and the context menu share one menu.
        m_sidebarActionsButton->setMenu(m_sidebarMenu);
        m_sidebarView->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_sidebarView, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
            m_sidebarMenu->popup(m_sidebarView->viewport()->mapToGlobal(pos));
        });
    }

    auto *column = new QVBoxLayout(m_sidebarPane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_sidebarView, 1);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(m_sidebarActionsButton);
    row->addStretch(1);
    column->addLayout(row);
}

void ReportWindowController::buildSidebarMenu()
{
    m_sidebarMenu = new QMenu(this);
    m_sidebarMenu->setObjectName(QStringLiteral("sidebarMenu"));
    // onEditMode finds this item by its tag to change its text.
    QAction *editMode = tagged(m_sidebarMenu->addAction(tr("Change visible items")), editModeTag);
    editMode->setObjectName(QStringLiteral("sidebarEditMode"));
    connect(editMode, &QAction::triggered, this, &ReportWindowController::onEditMode);
    m_sidebarMenu->addSeparator();

    ReportSidebarItemsManager *manager = m_sidebarItemsManager;
    const struct
    {
        QString title;
        void (ReportSidebarItemsManager::*mark)();
    } marks[] = {
        {tr("Show all projects"), &ReportSidebarItemsManager::markProjectsVisible},
        {tr("Hide all projects"), &ReportSidebarItemsManager::markProjectsHidden},
        {tr("Show all tasks"), &ReportSidebarItemsManager::markTasksVisible},
        {tr("Hide all tasks"), &ReportSidebarItemsManager::markTasksHidden},
    };
    // Tags 21 to 24 in array order; the items stay disabled until edit mode.
    int tag = firstMarkTag;
    for (const auto &mark : marks) {
        QAction *item = tagged(m_sidebarMenu->addAction(mark.title), tag++);
        item->setEnabled(false);
        // The manager itself receives the trigger and runs the mark.
        connect(item, &QAction::triggered, manager, mark.mark);
    }
    m_sidebarMenu->addSeparator();
    QAction *resetProjects = m_sidebarMenu->addAction(tr("Reset projects order"));
    resetProjects->setObjectName(QStringLiteral("resetProjectsOrder"));
    connect(resetProjects, &QAction::triggered, manager, &ReportSidebarItemsManager::resetProjectsOrder);
    QAction *resetTasks = m_sidebarMenu->addAction(tr("Reset tasks order"));
    resetTasks->setObjectName(QStringLiteral("resetTasksOrder"));
    connect(resetTasks, &QAction::triggered, manager, &ReportSidebarItemsManager::resetTasksOrder);
    m_sidebarMenu->addSeparator();
    QAction *dynamic =
        tagged(m_sidebarMenu->addAction(tr("Only projects and tasks of the period")), dynamicItemsTag);
    dynamic->setObjectName(QStringLiteral("dynamicSidebarItems"));
    dynamic->setCheckable(true);
    // The check starts from the stored setting.
    dynamic->setChecked(m_settings.reportSidebarDynamicItems());
    connect(dynamic, &QAction::triggered, this, &ReportWindowController::onDynamicSidebarItems);
}

void ReportWindowController::onEditMode()
{
    m_sidebarItemsManager->toggleEditMode();
    const bool editing = m_sidebarItemsManager->isEditMode();
    // The preview has no sidebar menu to update.
    if (!m_sidebarMenu)
        return;
    for (QAction *item : m_sidebarMenu->actions()) {
        const int tag = item->data().toInt();
        if (tag == editModeTag)
            item->setText(editing ? tr("Done changing visible items") : tr("Change visible items"));
        else if (tag >= firstMarkTag && tag <= lastMarkTag)
            item->setEnabled(editing);
    }
    // Entries hidden meanwhile are no longer listed, and no longer ticked.
    if (!editing)
        performQuery();
}

void ReportWindowController::onDynamicSidebarItems()
{
    // The stored setting flips, and the menu item's check is set to match it.
    const bool dynamic = !m_settings.reportSidebarDynamicItems();
    m_settings.setReportSidebarDynamicItems(dynamic);
    if (m_sidebarMenu) {
        for (QAction *item : m_sidebarMenu->actions()) {
            if (item->data().toInt() == dynamicItemsTag)
                item->setChecked(dynamic);
        }
    }
    // Only the sidebar lists change; the table's query does not use this setting.
    filterSidebarItems();
}

// ---- Import preview ----

Context *ReportWindowController::importManagedObjectContext() const
{
    // Null outside the preview.
    return m_importStore ? m_importStore->importManagedObjectContext() : nullptr;
}

QString ReportWindowController::importStoreFilePath() const
{
    // Empty outside the preview.
    return m_importStore ? m_importStore->filePath() : QString();
}

void ReportWindowController::buildImportBar()
{
    m_importBar = barWidget(m_tablePane, QStringLiteral("importBar"), tr("Import file"));
    m_importMessage = new QLabel(m_importBar);
    m_importMessage->setObjectName(QStringLiteral("importMessage"));
    m_importMessage->setWordWrap(true);
    m_importMessage->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_importProgress = new QProgressBar(m_importBar);
    m_importProgress->setObjectName(QStringLiteral("importProgress"));
    m_importProgress->setAccessibleName(tr("Reading the file"));
    m_importProgress->setTextVisible(false);
    m_cancelReadButton = new QPushButton(tr("Cancel"), m_importBar);
    m_cancelReadButton->setObjectName(QStringLiteral("cancelImportRead"));
    m_cancelReadButton->setAccessibleName(tr("Cancel reading"));
    connect(m_cancelReadButton, &QPushButton::clicked, this, &ReportWindowController::cancelImportRead);
    auto *row = new QHBoxLayout(m_importBar);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(m_importMessage, 1);
    row->addWidget(m_importProgress);
    row->addWidget(m_cancelReadButton);
    // Shown when a read starts.
    m_importBar->hide();
}

void ReportWindowController::buildImportButtons(QWidget *bar, QLayout *row)
{
    m_importAllButton = new QPushButton(tr("Import all activities"), bar);
    m_importAllButton->setObjectName(QStringLiteral("importAllActivitiesButton"));
    m_importAllButton->setMinimumWidth(importButtonWidth);
    connect(m_importAllButton, &QPushButton::clicked, this, [this] { importOnlySelectedActivities(false); });
    m_importSelectedButton = new QPushButton(tr("Import selected activity"), bar);
    m_importSelectedButton->setObjectName(QStringLiteral("importSelectedActivitiesButton"));
    m_importSelectedButton->setMinimumWidth(importButtonWidth);
    connect(m_importSelectedButton, &QPushButton::clicked, this,
            [this] { importOnlySelectedActivities(true); });
    row->addWidget(m_importAllButton);
    row->addWidget(m_importSelectedButton);
    // Both stay disabled until a read has finished.
    m_importAllButton->setEnabled(false);
    m_importSelectedButton->setEnabled(false);
}

void ReportWindowController::updateImportButtons()
{
    if (!m_importAllButton)
        return;
    // Ready only after a read that succeeded, with no read running.
    const bool ready = !m_readThread && !m_importReadFailed;
    m_importAllButton->setEnabled(ready && m_model->rowCount() > 0);
    const qsizetype selected = selectedRowIndexes().size();
    m_importSelectedButton->setEnabled(ready && selected > 0);
    // The button's title follows the number of selected rows: one gives the singular.
    m_importSelectedButton->setText(selected == 1 ? tr("Import selected activity")
                                                  : tr("Import selected activities"));
}

void ReportWindowController::chooseImportFile()
{
    // A chooser function, when set, replaces the dialog. No file closes the window, as a cancelled
    // dialog does.
    if (m_importFileChooser) {
        const std::optional<QString> file = m_importFileChooser();
        if (file)
            importActivitiesFromURL(*file);
        else
            close();
        return;
    }
    auto *panel = new QFileDialog(this, tr("Import Activities"));
    panel->setObjectName(QStringLiteral("importOpenPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // A Qt dialog: it is a sheet of this window and reachable through the accessibility interface.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    // The first filter lets the content tell the format; the others name one.
    QStringList filters{tr("Activities files (*.xml *.json *.csv *.db *frames)")};
    // The formats run in step with the filters. Index 0 and the last (All files) are Unknown, and
    // each name in between has its own format. Example: the second filter maps to the first named
    // format.
    QList<ForeignImport::Format> formats{ForeignImport::Format::Unknown};
    for (const QString &name : ForeignImport::formatNames()) {
        const ForeignImport::Format format = ForeignImport::formatNamed(name);
        formats.append(format);
        filters.append(QStringLiteral("%1 (%2)").arg(ForeignImport::titleOf(format), fileGlobOf(format)));
    }
    filters.append(tr("All files (*)"));
    formats.append(ForeignImport::Format::Unknown);
    panel->setNameFilters(filters);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    panel->setDirectory(documents.isEmpty() ? QDir::homePath() : documents);
    panel->setWindowModality(Qt::WindowModal);
    connect(panel, &QFileDialog::fileSelected, this, [this, panel, filters, formats](const QString &file) {
        // The chosen filter's index picks the format; an unmatched filter reads as Unknown.
        const qsizetype chosen = filters.indexOf(panel->selectedNameFilter());
        importActivitiesFromURL(file, chosen < 0 ? ForeignImport::Format::Unknown : formats.at(chosen));
    });
    // No file, no preview.
    connect(panel, &QDialog::rejected, this, &QWidget::close);
    panel->open();
}

void ReportWindowController::importActivitiesFromURL(const QString &filePath, ForeignImport::Format format)
{
    // Only the preview reads files, and only one at a time.
    if (!isImport() || m_readThread)
        return;
    // A new read clears an earlier failure.
    m_importReadFailed = false;
    m_importBar->show();
    m_importMessage->setText(tr("Reading “%1”…").arg(QFileInfo(filePath).fileName()));
    m_importMessage->setForegroundRole(QPalette::WindowText);
    // A 0 to 0 range shows a busy indicator until the first progress arrives.
    m_importProgress->setRange(0, 0);
    m_importProgress->show();
    m_cancelReadButton->show();
    m_cancelReadButton->setEnabled(true);

    // The flag is shared between the window and the worker thread, so it lives as long as either
    // side uses it.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancelRead = cancel;
    // Filled on the worker thread and read on the window's thread only after the thread has
    // finished.
    auto result = std::make_shared<ActivityFileImport::Result>();
    ObjectStore *store = m_importStore->store();
    // The window waits for the thread before it goes, so it is there for every report.
    m_readThread = QThread::create([this, filePath, store, cancel, result, format] {
        *result = ActivityFileImport::readIntoStore(
            filePath, *store,
            [this, cancel](qint64 done, qint64 total) {
                // The callback runs on the worker thread, so the progress bar is updated through a
                // queued call on the window's thread.
                QMetaObject::invokeMethod(
                    this,
                    [this, done, total] {
                        // A read already stopped is ignored, and an unknown total keeps the busy
                        // indicator.
                        if (!m_readThread || total <= 0)
                            return;
                        // Lines can outnumber an int: shown in thousandths.
                        m_importProgress->setRange(0, 1000);
                        // Example: 2 500 000 of 10 000 000 lines gives 2 500 000 × 1000 / 10 000
                        // 000 = 250. The product is computed in qint64.
                        m_importProgress->setValue(int(done * 1000 / total));
                    },
                    Qt::QueuedConnection);
                // Returns false once a cancel was requested.
                return !cancel->load();
            },
            format);
    });
    connect(m_readThread, &QThread::finished, this, [this, filePath, result] {
        // stopReading has already waited for and deleted the thread, so nothing is left to finish
        // here.
        if (!m_readThread)
            return;
        // Deleted later, since this slot runs from the thread's own signal.
        m_readThread->deleteLater();
        m_readThread = nullptr;
        ActivityFileImport::Result read = *result;
        // finishImportRead takes the file name for its message from this property.
        m_importMessage->setProperty("filePath", filePath);
        finishImportRead(read);
    });
    m_readThread->start();
    // Reading has started, so both import buttons are disabled.
    updateImportButtons();
}

namespace {

// Another tracker's entries that did not come along (open intervals, entries without an end), by count
// and example, and the format the file was read as.
QString notCarriedText(const ActivityFileImport::Result &result)
{
    // Nothing is added for the native XML format or an unknown one. Otherwise the text names the
    // format and, if entries were left out, gives their count and examples. Example: 3 left out
    // with two examples gives " Read as X. 3 entries could not be carried over: a; b."
    if (result.format == ForeignImport::Format::PenduloXml || result.format == ForeignImport::Format::Unknown)
        return {};
    QString text = QLatin1Char(' ') +
                   ReportWindowController::tr("Read as %1.").arg(ForeignImport::titleOf(result.format));
    if (result.notCarried > 0) {
        text += QLatin1Char(' ') + ReportWindowController::tr("%n entries could not be carried over", nullptr,
                                                              result.notCarried);
        if (!result.notCarriedExamples.isEmpty())
            text += QStringLiteral(": ") + result.notCarriedExamples.join(QStringLiteral("; "));
        text += QLatin1Char('.');
    }
    return text;
}

QString readProblem(const ActivityFileImport::Result &result, const QString &fileName)
{
    using Status = ActivityXMLReader::Status;
    // Each failing status has its own message; Ok and NoActivities give an empty string.
    switch (result.status) {
    case Status::Unreadable:
        // A file of another format with a reason shows that reason.
        if (result.format != ForeignImport::Format::PenduloXml && !result.message.isEmpty())
            return ReportWindowController::tr("“%1” cannot be imported: %2").arg(fileName, result.message);
        return ReportWindowController::tr("“%1” cannot be read.").arg(fileName);
    case Status::NotXml:
        return ReportWindowController::tr("“%1” is not an activities file. %2.")
            .arg(fileName, result.message);
    case Status::WrongRoot:
        return ReportWindowController::tr("“%1” is not an activities file: its root element is not "
                                          "“activities”.")
            .arg(fileName);
    case Status::EntitiesRejected:
    case Status::TooDeep:
        return ReportWindowController::tr("“%1” cannot be imported: %2").arg(fileName, result.message);
    case Status::StoreFailed:
        return ReportWindowController::tr("The activities cannot be kept for the preview: %1")
            .arg(result.message);
    case Status::Ok:
    case Status::NoActivities:
        break;
    }
    return {};
}

QString readSummary(const ActivityFileImport::Result &result, const QString &fileName)
{
    // A file with no activities still gets the format note.
    if (result.activities == 0)
        return ReportWindowController::tr("“%1” holds no activities.").arg(fileName) + notCarriedText(result);
    QString text =
        ReportWindowController::tr("%n activities read from “%1”.", nullptr, result.activities).arg(fileName);
    // Skipped and merged elements are mentioned only when there are any.
    if (result.skipped > 0)
        text += QLatin1Char(' ') +
                ReportWindowController::tr("%n elements without a valid start or end were left out.", nullptr,
                                           result.skipped);
    if (result.merged > 0)
        text += QLatin1Char(' ') +
                ReportWindowController::tr("%n elements repeated an earlier uid and replaced it.", nullptr,
                                           result.merged);
    return text + notCarriedText(result);
}

} // namespace

void ReportWindowController::finishImportRead(const ActivityFileImport::Result &result)
{
    m_importProgress->hide();
    m_cancelReadButton->hide();
    // A cancelled read closes the preview once the result has been reported.
    if (result.cancelled) {
        Q_EMIT importReadFinished(result);
        close();
        return;
    }
    const QString fileName = QFileInfo(m_importMessage->property("filePath").toString()).fileName();
    // A successful read shows its summary. A failure shows the problem in red, and
    // m_importReadFailed then keeps the table empty and the import buttons disabled.
    if (result.ok()) {
        m_importMessage->setText(readSummary(result, fileName));
    } else {
        m_importReadFailed = true;
        m_importMessage->setText(readProblem(result, fileName));
        QPalette palette = m_importMessage->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        m_importMessage->setPalette(palette);
        qCWarning(lcReportWindow, "Import preview: %s", qUtf8Printable(m_importMessage->text()));
    }
    // The accessible name follows the text, so a screen reader reads what happened.
    m_importMessage->setAccessibleName(m_importMessage->text());
    // Store changes were ignored while the thread ran, so the sidebar lists are fetched again and
    // the query shows everything read.
    m_sidebarItemsManager->forceDataReload();
    performQuery();
    Q_EMIT importReadFinished(result);
}

void ReportWindowController::cancelImportRead()
{
    // This only asks the read to stop; the worker sees the flag at its next progress callback, and
    // the finished slot handles the rest.
    if (m_cancelRead)
        m_cancelRead->store(true);
    if (m_cancelReadButton)
        m_cancelReadButton->setEnabled(false);
}

// Used on close and in the destructor. It asks the read to stop, blocks until the thread has
// ended, and deletes it directly; a later finished call then finds no thread and returns.
void ReportWindowController::stopReading()
{
    if (!m_readThread)
        return;
    if (m_cancelRead)
        m_cancelRead->store(true);
    m_readThread->wait();
    delete m_readThread;
    m_readThread = nullptr;
}

void ReportWindowController::importOnlySelectedActivities(bool onlySelected)
{
    // Nothing is imported while a read runs or after one failed.
    if (!isImport() || m_readThread || m_importReadFailed)
        return;
    ReportRows rows;
    if (onlySelected) {
        for (int row : selectedRowIndexes())
            rows.append(m_model->rowAt(row));
    } else {
        rows = m_model->rows();
    }
    if (rows.isEmpty())
        return;

    ActivityImporter::Result result;
    // The number of activities in the import store, or -1 if counting fails.
    const qint64 stored = m_context.count(EntityType::Activity).valueOr(-1);
    // When all rows are imported and the table lists every stored activity, the whole store is
    // copied. Otherwise only the listed rows are. Example: with 500 stored, 500 listed means the
    // whole store; a search listing 120 imports those 120.
    if (!onlySelected && stored == m_model->rowCount()) {
        // Nothing narrows the preview: the whole store is copied a batch at a time.
        result = ActivityImporter::importStore(*m_importStore->store(), *m_mainStore);
    } else {
        PdError error;
        const QList<Activity *> activities = ReportQuery::activitiesOf(m_context, rows, &error);
        if (error)
            result.error = error;
        else
            result = ActivityImporter::importActivities(activities, *m_mainStore);
    }
    // The alert opens without blocking, so the result is kept and emitted right away.
    m_lastImportResult = result;
    showImportAlert(result);
    Q_EMIT activitiesImported(result);
}

void ReportWindowController::showImportAlert(const ActivityImporter::Result &result)
{
    auto *alert =
        new QMessageBox(result.ok() ? QMessageBox::Information : QMessageBox::Critical,
                        tr("Activity import!"), tr("Activity import!"), QMessageBox::NoButton, this);
    alert->setObjectName(QStringLiteral("importAlert"));
    if (result.ok()) {
        // Example: 10 imported with 3 overwritten reads "Imported 10 activities" and "7 new, 3
        // overwriting stored ones".
        alert->setInformativeText(tr("Imported %1 activities").arg(result.count) + QLatin1Char('\n') +
                                  tr("%1 new, %2 overwriting stored ones")
                                      .arg(result.count - result.overwritten)
                                      .arg(result.overwritten));
    } else {
        alert->setInformativeText(tr("Error occurred!"));
        alert->setDetailedText(result.error.description);
        qCWarning(lcReportWindow, "Import failed: %s", qUtf8Printable(result.error.toString()));
    }
    alert->addButton(tr("Ok"), QMessageBox::AcceptRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Modal to the whole application, unlike the export alert, which is modal to this window only.
    alert->setWindowModality(Qt::ApplicationModal);
    alert->open();
}
