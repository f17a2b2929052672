/*
 * Builds the main window's widgets, toolbar and menu bar, and turns their clicks and shortcuts
 * into signals for its owner. The constructor's order matters: the central area, toolbar and menu
 * bar must exist before setTrackingState and setSyncCommand touch their actions. Enabling rests on
 * three stored flags, m_tracking, m_endCurrentActivityOnTrack and m_commandsEnabled.
 * setTrackingState and setCommandsEnabled both reapply all three, so either may be called at any
 * time. The two recent-activity menus are filled from the provider function each time they open.
 * Palette, style and activation changes refresh the toolbar icons and the Main Window item's check
 * mark.
 */
#include "app/window/MainWindow.h"

#include "app/AppResources.h"
#include "app/window/KeyboardAwareAction.h"
#include "app/window/MessageLine.h"
#include "app/window/PDMainWindowStatusbarView.h"
#include "app/window/RecentActivitiesMenu.h"
#include "widgets/ActivityTextView.h"
#include "widgets/PaletteIcon.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Pendulo"));
    setWindowIcon(AppResources::icon(QStringLiteral("com.penduloapp.Pendulo")));
    buildCentralArea();
    buildToolBar();
    buildMenuBar();
    // Starts as not tracking: Start is enabled, and Update, Stop and the menu bar's matching items
    // are disabled.
    setTrackingState(false, false);
    // Method 0 hides the sync command, and the empty title keeps its menu text.
    setSyncCommand(0, QString());
    resize(540, 240);
    setMinimumSize(400, 220);
}

MainWindow::~MainWindow() = default;

// The action is parented to the window, which owns it, but it is not placed in any menu here. The
// shortcut set here is the action's only one until a caller replaces it.
KeyboardAwareAction *MainWindow::makeAction(const QString &text, const QKeySequence &shortcut)
{
    auto *action = new KeyboardAwareAction(text, this);
    action->setShortcut(shortcut);
    return action;
}

void MainWindow::buildCentralArea()
{
    auto *central = new QWidget(this);
    auto *layout = new QGridLayout(central);
    layout->setContentsMargins(12, 10, 12, 4);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(6);

    m_textView = new ActivityTextView(central);
    m_textView->setPlaceholderText(tr("What are you working on? Use @project and #task"));
    m_textView->setAccessibleName(tr("Activity text"));
    // Room for three lines; an activity text is usually one.
    const int lines = 3 * m_textView->fontMetrics().lineSpacing();
    // Three text lines plus the frame on both sides plus 8 pixels of padding. For example, a line
    // spacing of 17 and a frame width of 1 give 51 + 2 + 8 = 61.
    m_textView->setMinimumHeight(lines + 2 * m_textView->frameWidth() + 8);
    connect(m_textView, &ActivityTextView::textEditedByUser, this, &MainWindow::activityTextEdited);

    m_earlierActivitiesButton = new QToolButton(central);
    m_earlierActivitiesButton->setArrowType(Qt::DownArrow);
    m_earlierActivitiesButton->setToolTip(tr("Previous activities"));
    m_earlierActivitiesButton->setAccessibleName(tr("Previous activities"));
    m_earlierActivitiesButton->setAutoRaise(true);
    m_earlierActivitiesButton->setFixedSize(24, 24);
    connect(m_earlierActivitiesButton, &QToolButton::clicked, this, &MainWindow::showEarlierActivities);

    // Not in the menu bar: it is only popped up by showEarlierActivities, either from the button
    // or from the menu item.
    m_previousMenu = new QMenu(tr("Previous activities"), this);

    m_errorLabel = new MessageLine(central);

    m_statusbarView = new PDMainWindowStatusbarView(central);
    connect(m_statusbarView, &PDMainWindowStatusbarView::onEditStartTimeButton, this,
            &MainWindow::editStartTimeRequested);
    connect(m_statusbarView, &PDMainWindowStatusbarView::onSyncStatusButton, this,
            &MainWindow::syncStatusClicked);

    auto *prompt = new QLabel(tr("What are you working on?"), central);
    prompt->setBuddy(m_textView);
    auto *separator = new QFrame(central);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    // Row 0 holds the prompt across both columns. Row 1 holds the text view and, at its top, the
    // arrow button. Rows 2 to 4 hold the message line, the separator and the status strip, each
    // across both columns.
    layout->addWidget(prompt, 0, 0, 1, 2);
    layout->addWidget(m_textView, 1, 0);
    layout->addWidget(m_earlierActivitiesButton, 1, 1, Qt::AlignTop);
    layout->addWidget(m_errorLabel, 2, 0, 1, 2);
    layout->addWidget(separator, 3, 0, 1, 2);
    layout->addWidget(m_statusbarView, 4, 0, 1, 2);
    // Only the text view's row takes extra height when the window grows.
    layout->setRowStretch(1, 1);
    setCentralWidget(central);
}

void MainWindow::buildToolBar()
{
    QToolBar *toolbar = addToolBar(tr("Tracking"));
    toolbar->setObjectName(QStringLiteral("trackingToolBar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // No context menu, so the toolbar cannot be hidden through the main window's default toolbar
    // menu.
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);

    // The toolbar actions have no shortcuts of their own; their tooltips name the menu bar's keys.
    // So they always report viaKeyboard as false.
    m_toolbarStart = toolbar->addAction(QIcon(), tr("Start"));
    m_toolbarStart->setObjectName(QStringLiteral("tbitem-start"));
    m_toolbarStart->setToolTip(tr("Start tracking (Ctrl+Return)"));
    m_toolbarUpdate = toolbar->addAction(QIcon(), tr("Update"));
    m_toolbarUpdate->setObjectName(QStringLiteral("tbitem-update"));
    m_toolbarUpdate->setToolTip(tr("Update the running activity's text (Ctrl+Shift+Return)"));
    m_toolbarStop = toolbar->addAction(QIcon(), tr("Stop"));
    m_toolbarStop->setObjectName(QStringLiteral("tbitem-stop"));
    m_toolbarStop->setToolTip(tr("Stop tracking (Ctrl+.)"));

    connect(m_toolbarStart, &QAction::triggered, this, [this] { Q_EMIT startRequested(false); });
    connect(m_toolbarUpdate, &QAction::triggered, this, [this] { Q_EMIT updateRequested(false); });
    connect(m_toolbarStop, &QAction::triggered, this, &MainWindow::stopRequested);
    // Run only after all three toolbar actions exist, because it sets an icon on each of them.
    updateToolbarIcons();
}

void MainWindow::updateToolbarIcons()
{
    // Palette or style changes can arrive before buildToolBar has run. m_toolbarStop is the last
    // of the three to be assigned, so checking it covers all of them.
    if (!m_toolbarStop)
        return;
    // Icons are rebuilt from the current palette, so changeEvent calls this again whenever the
    // palette or style changes.
    const QPalette colours = palette();
    m_toolbarStart->setIcon(
        PaletteIcon::standard(QStyle::SP_MediaPlay, QStringLiteral("media-playback-start"), colours));
    m_toolbarUpdate->setIcon(
        PaletteIcon::standard(QStyle::SP_BrowserReload, QStringLiteral("view-refresh"), colours));
    m_toolbarStop->setIcon(
        PaletteIcon::standard(QStyle::SP_MediaStop, QStringLiteral("media-playback-stop"), colours));
}

void MainWindow::buildMenuBar()
{
    QMenu *fileMenu = menuBar()->addMenu(tr("&Pendulo"));
    QAction *import = fileMenu->addAction(tr("&Import Activities..."), QKeySequence(tr("Ctrl+I")), this,
                                          &MainWindow::importRequested);
    m_syncAction = fileMenu->addAction(tr("Sync to Dropbox"), QKeySequence(tr("Ctrl+Shift+S")), this,
                                       &MainWindow::syncRequested);
    fileMenu->addSeparator();
    QAction *preferences = fileMenu->addAction(tr("P&references..."), QKeySequence(tr("Ctrl+,")), this,
                                               &MainWindow::preferencesRequested);
    preferences->setMenuRole(QAction::PreferencesRole);
    fileMenu->addSeparator();
    QAction *quit = fileMenu->addAction(tr("&Quit"), QKeySequence::Quit, this, &MainWindow::quitRequested);
    quit->setMenuRole(QAction::QuitRole);

    m_trackingMenu = menuBar()->addMenu(tr("&Tracking"));
    // makeAction's single Ctrl+Return is replaced on the next line by a list that holds both keys.
    auto *start = makeAction(tr("&Start Tracking"), QKeySequence(tr("Ctrl+Return")));
    // The keypad's Enter starts too.
    start->setShortcuts({QKeySequence(tr("Ctrl+Return")), QKeySequence(tr("Ctrl+Enter"))});
    // The start command is the program's, not this window's: the key works from every window of the
    // program, and an open edit sheet of the report saves on it instead (TrackingCommands).
    start->setShortcutContext(Qt::ApplicationShortcut);
    // Reads the flag while the action is triggering. It is true only when the trigger came through
    // a shortcut event handled by KeyboardAwareAction.
    connect(start, &QAction::triggered, this,
            [this, start] { Q_EMIT startRequested(start->isTriggeredByKeyboard()); });
    m_startAction = start;
    m_trackingMenu->addAction(start);

    // Filled when it is about to open, so it always lists the provider's current texts.
    m_recentMenu = m_trackingMenu->addMenu(tr("&Recent Activities"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);

    auto *update = makeAction(tr("&Update Activity"), QKeySequence(tr("Ctrl+Shift+Return")));
    connect(update, &QAction::triggered, this,
            [this, update] { Q_EMIT updateRequested(update->isTriggeredByKeyboard()); });
    m_updateAction = update;
    m_trackingMenu->addAction(update);

    auto *stop = makeAction(tr("S&top Tracking"), QKeySequence(tr("Ctrl+.")));
    connect(stop, &QAction::triggered, this, &MainWindow::stopRequested);
    m_stopAction = stop;
    m_trackingMenu->addAction(stop);

    m_trackingMenu->addSeparator();
    // Opens the same popup as the arrow button next to the text view.
    QAction *previous =
        m_trackingMenu->addAction(tr("&Previous Activities..."), QKeySequence(tr("Ctrl+Down")), this,
                                  &MainWindow::showEarlierActivities);

    QMenu *windowMenu = menuBar()->addMenu(tr("&Window"));
    // Brings the window forward even if it was hidden. Its check mark is not set here; changeEvent
    // keeps it matched to whether the window is active.
    m_mainWindowAction = windowMenu->addAction(tr("&Main Window"), QKeySequence(tr("Ctrl+1")), this, [this] {
        show();
        raise();
        activateWindow();
    });
    m_mainWindowAction->setCheckable(true);
    m_reportWindowAction =
        windowMenu->addAction(tr("&Report"), QKeySequence(tr("Ctrl+2")), this, &MainWindow::reportRequested);
    m_reportWindowAction->setCheckable(true);
    windowMenu->addSeparator();
    // Closes whichever window this is, through QWidget::close.
    windowMenu->addAction(tr("&Close Window"), QKeySequence::Close, this, &QWidget::close);

    QMenu *helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->addAction(tr("Pendulo &Help"), QKeySequence::HelpContents, this, &MainWindow::helpRequested);
    helpMenu->addAction(tr("&Privacy Policy"), this, &MainWindow::privacyPolicyRequested);
    helpMenu->addSeparator();
    QAction *about = helpMenu->addAction(tr("&About Pendulo"), this, &MainWindow::aboutRequested);
    about->setMenuRole(QAction::AboutRole);

    // Both enums start at 1001, so a tag is unique only within its own menu. trackingAction and
    // windowAction look tags up separately: 1001 gives the start action in one and the Main Window
    // item in the other.
    m_startAction->setData(int(StartTag));
    m_recentMenu->menuAction()->setData(int(RecentTag));
    m_updateAction->setData(int(UpdateTag));
    m_stopAction->setData(int(StopTag));
    m_mainWindowAction->setData(int(MainWindowTag));
    m_reportWindowAction->setData(int(ReportWindowTag));

    // These ten commands are switched together by setCommandsEnabled. The Main Window item, Close
    // Window and the Help menu's items are left out, so they stay usable while a prompt waits.
    m_commands = {import,         m_syncAction,
                  preferences,    quit,
                  m_startAction,  m_recentMenu->menuAction(),
                  m_updateAction, m_stopAction,
                  previous,       m_reportWindowAction};
}

// Maps a tag to its action. Any other value gives nullptr, and RecentTag gives the submenu's own
// action.
QAction *MainWindow::trackingAction(int tag) const
{
    switch (tag) {
    case StartTag:
        return m_startAction;
    case RecentTag:
        return m_recentMenu->menuAction();
    case UpdateTag:
        return m_updateAction;
    case StopTag:
        return m_stopAction;
    default:
        return nullptr;
    }
}

QAction *MainWindow::windowAction(int tag) const
{
    if (tag == MainWindowTag)
        return m_mainWindowAction;
    if (tag == ReportWindowTag)
        return m_reportWindowAction;
    return nullptr;
}

// Matches the object names set in buildToolBar; an unknown identifier gives nullptr.
QAction *MainWindow::toolbarAction(const QString &identifier) const
{
    for (QAction *action : {m_toolbarStart, m_toolbarUpdate, m_toolbarStop}) {
        if (action->objectName() == identifier)
            return action;
    }
    return nullptr;
}

void MainWindow::setTrackingState(bool tracking, bool endCurrentActivityOnTrack)
{
    m_tracking = tracking;
    m_endCurrentActivityOnTrack = endCurrentActivityOnTrack;
    // Start is allowed while idle, or while tracking when starting ends the current activity. For
    // example, tracking with the flag false disables Start, while tracking with it true enables
    // Start, Update and Stop together.
    const bool canStart = !tracking || endCurrentActivityOnTrack;

    // Menu-bar items also depend on m_commandsEnabled. The toolbar items below do not, so they
    // follow the tracking state even while a prompt waits.
    m_startAction->setEnabled(m_commandsEnabled && canStart);
    m_recentMenu->menuAction()->setEnabled(m_commandsEnabled && !tracking);
    m_updateAction->setEnabled(m_commandsEnabled && tracking);
    m_stopAction->setEnabled(m_commandsEnabled && tracking);

    m_toolbarStart->setEnabled(canStart);
    m_toolbarUpdate->setEnabled(tracking);
    m_toolbarStop->setEnabled(tracking);
}

void MainWindow::setCommandsEnabled(bool enabled)
{
    m_commandsEnabled = enabled;
    for (QAction *action : std::as_const(m_commands))
        action->setEnabled(enabled);
    // The blanket enabling above would also switch on Update and Stop while idle. Reapplying the
    // tracking rules afterwards puts back the per-state enabling, so this call must come after the
    // loop.
    setTrackingState(m_tracking, m_endCurrentActivityOnTrack);
}

void MainWindow::setSyncCommand(int syncMethod, const QString &title)
{
    // Visible only for method 1. An empty title leaves the current text in place.
    m_syncAction->setVisible(syncMethod == 1);
    if (!title.isEmpty())
        m_syncAction->setText(title);
}

void MainWindow::setReportWindowMarked(bool marked)
{
    m_reportWindowAction->setChecked(marked);
}

void MainWindow::setRecentActivitiesProvider(std::function<RecentActivityList()> provider)
{
    m_recentProvider = std::move(provider);
}

void MainWindow::fillRecentMenu()
{
    // The provider is asked on every open. With no provider set, the menu is filled from an empty
    // list.
    const RecentActivityList recent = m_recentProvider ? m_recentProvider() : RecentActivityList();
    RecentActivitiesMenu::fill(m_recentMenu, recent, true,
                               [this](const QString &text) { Q_EMIT recentActivityChosen(text); });
}

void MainWindow::fillPreviousMenu()
{
    const RecentActivityList recent = m_recentProvider ? m_recentProvider() : RecentActivityList();
    // The chosen text is put into the text view before the signal, so receivers already find it
    // there.
    RecentActivitiesMenu::fill(m_previousMenu, recent, false, [this](const QString &text) {
        m_textView->setActivityText(text);
        Q_EMIT previousActivityChosen(text);
    });
}

void MainWindow::showEarlierActivities()
{
    fillPreviousMenu();
    const QRect button = m_earlierActivitiesButton->rect();
    // Opens at the button's right edge and vertical centre, mapped to screen coordinates.
    m_previousMenu->popup(
        m_earlierActivitiesButton->mapToGlobal(QPoint(button.right(), button.center().y())));
}

void MainWindow::changeEvent(QEvent *event)
{
    // The base class handles the event first; the extra work below only adds to it.
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        updateToolbarIcons();
    }
    if (event->type() == QEvent::ActivationChange) {
        // Keeps the Main Window item checked exactly while this window is the active window.
        m_mainWindowAction->setChecked(isActiveWindow());
        Q_EMIT activeChanged(isActiveWindow());
    }
}
