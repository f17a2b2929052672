/*
 * Builds the preferences window from a list of page names at the side and a stack of scrolled
 * pages, one per pane. addPane keeps the list rows, the stacked pages and m_prefPanes in the same
 * order, so one index addresses all three and matches the Pane enum. A click in the list goes to
 * showTabAtIndex, which asks the page on screen whether it may be left before switching, and then
 * puts the list back in step with the page shown. saveAllSettings runs on every pane when the
 * window is deactivated or closed.
 */
#include "prefs/PreferencesWindowController.h"

#include "core/settings/PdSettings.h"
#include "prefs/PrefPaneExportViewController.h"
#include "prefs/PrefPaneGeneralViewController.h"
#include "prefs/PrefPaneSyncViewController.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

// The panes are created without a parent; addPane hands each one to a scroll area, which takes
// ownership of it.
PreferencesWindowController::PreferencesWindowController(PdSettings &settings,
                                                         const PreferencesServices &services, QWidget *parent)
    : QMainWindow(parent)
    , m_settings(settings)
    , m_paneList(new QListWidget(this))
    , m_pages(new QStackedWidget(this))
    , m_general(new PrefPaneGeneralViewController(settings, services))
    , m_export(new PrefPaneExportViewController(settings))
    , m_sync(new PrefPaneSyncViewController(settings, services))
{
    setObjectName(QStringLiteral("preferencesWindow"));
    setWindowTitle(tr("Pendulo Preferences"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_paneList->setObjectName(QStringLiteral("preferencesPages"));
    m_paneList->setAccessibleName(tr("Pages"));
    m_paneList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_paneList->setIconSize(QSize(24, 24));
    m_paneList->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_paneList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_paneList->setSpacing(3);
    m_pages->setObjectName(QStringLiteral("preferencesPage"));

    // The order of these calls gives each pane its index, and it must match the Pane enum, because
    // showTabAtIndex(GeneralPane) and showPreferencesWithTabIdx use the enum values as indices.
    addPane(m_general, tr("General"), QStringLiteral("preferences-system"));
    addPane(m_export, tr("Export"), QStringLiteral("document-export"));
    addPane(m_sync, tr("Sync"), QStringLiteral("emblem-synchronizing"));
    // This runs after all rows exist, because sizeHintForColumn measures the items present. It
    // adds the frame on both sides plus 24 px of slack; for example, a widest row of 90 px and a
    // frame of 1 px give 90 + 2 + 24 = 116.
    m_paneList->setFixedWidth(m_paneList->sizeHintForColumn(0) + 2 * m_paneList->frameWidth() + 24);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(tr("Close preferences"));
    // The Close button and Escape both go through close(), so closeEvent saves the panes whichever
    // way the window is closed.
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    // Unlike a QDialog, a QMainWindow has no built-in Escape handling, so the shortcut supplies
    // it.
    auto *escape = new QShortcut(QKeySequence::Cancel, this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto *body = new QHBoxLayout;
    body->addWidget(m_paneList);
    body->addWidget(m_pages, 1);
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);

    connect(m_paneList, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row of -1 means nothing is selected and is ignored. Re-selecting the row already shown
        // is skipped as well.
        if (row >= 0 && row != m_selectedTabIdx)
            showTabAtIndex(row);
    });
    // m_selectedTabIdx is still -1 here, so there is no page to refuse the switch and the General
    // page is always shown first.
    showTabAtIndex(GeneralPane);
    // This must come after the panes are added, since initialSize measures them.
    resize(initialSize());
}

QSize PreferencesWindowController::initialSize() const
{
    // Every page whole without scrolling where the screen allows it; the pages scroll on smaller
    // screens and in large fonts.
    QSize pages;
    // The result covers every pane; for example, 400×300 and 350×500 give 400×500.
    for (const PrefPane *pane : m_prefPanes)
        pages = pages.expandedTo(pane->sizeHint());
    // The window's hint minus the stack's hint is what surrounds the pages: the list, the buttons
    // and the margins.
    const QSize frame = sizeHint() - m_pages->sizeHint();
    // The width of a scroll bar is reserved, so a vertical bar that appears does not also force
    // horizontal scrolling.
    QSize wanted = pages + frame + QSize(style()->pixelMetric(QStyle::PM_ScrollBarExtent), 0);
    const QScreen *shown = screen();
    if (shown)
        wanted = wanted.boundedTo(shown->availableGeometry().size() * 9 / 10);
    return wanted;
}

void PreferencesWindowController::addPane(PrefPane *pane, const QString &title, const QString &iconName)
{
    auto *scroll = new QScrollArea(m_pages);
    // A resizable widget lets the pane stretch to the page's width, while initialSize still reads
    // its own sizeHint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(pane);
    m_pages->addWidget(scroll);
    m_prefPanes.append(pane);
    auto *item = new QListWidgetItem(QIcon::fromTheme(iconName), title, m_paneList);
    // Screen readers are given the title as the item's accessible text.
    item->setData(Qt::AccessibleTextRole, title);
}

void PreferencesWindowController::showPreferencesWithTabIdx(int tabIndex)
{
    // An out-of-range index, or a switch the current page refuses, still shows the window on its
    // current page.
    if (tabIndex >= 0 && tabIndex < m_prefPanes.size())
        showTabAtIndex(tabIndex);
    show();
    // raise and activateWindow bring a window that is already open to the front.
    raise();
    activateWindow();
}

bool PreferencesWindowController::showTabAtIndex(int index)
{
    if (index < 0 || index >= m_prefPanes.size())
        return false;
    // Only a switch away from a page already on screen can be refused; choosing the page that is
    // shown, or the first page shown, never is.
    const bool refused =
        m_selectedTabIdx >= 0 && index != m_selectedTabIdx && !m_prefPanes.at(m_selectedTabIdx)->canSwap();
    if (!refused) {
        m_selectedTabIdx = index;
        m_pages->setCurrentIndex(index);
    }
    // The list always names the page on screen.
    const QSignalBlocker blocker(m_paneList);
    // After a refusal, this moves the row the user clicked back to the page still shown. The
    // blocker keeps currentRowChanged from calling showTabAtIndex again.
    m_paneList->setCurrentRow(m_selectedTabIdx);
    return !refused;
}

void PreferencesWindowController::saveAllSettings()
{
    // Every pane is saved, not only the one on screen.
    for (PrefPane *pane : std::as_const(m_prefPanes))
        pane->saveSettings();
}

void PreferencesWindowController::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // ActivationChange also fires when the window gains focus, so saving happens only when it has
    // lost it.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        saveAllSettings();
}

void PreferencesWindowController::closeEvent(QCloseEvent *event)
{
    // This runs before the window deletes itself (WA_DeleteOnClose), so no pane's pending edits
    // are lost.
    saveAllSettings();
    event->accept();
}
