/*
 * A sync progress dialog that deletes itself when closed. setSyncService attaches a service and
 * observe forwards its progress, finish, error and cancel signals. showProgress sets the running
 * look: spinner, status text and a Cancel button. endDisplay sets the ended look: a Close button,
 * the log and the details button. A single push button does both jobs, choosing Cancel or Close by
 * m_ended.
 */
#include "app/window/PDSyncStatusWindowController.h"

#include "sync/PDSyncService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int DetailsExtraHeight = 100;

} // namespace

PDSyncStatusWindowController::PDSyncStatusWindowController(QWidget *parent)
    : QDialog(parent)
    , m_spinner(new QProgressBar(this))
    , m_statusLabel(new QLabel(this))
    , m_button(new QPushButton(this))
    , m_detailsButton(new QPushButton(tr("Show &Details"), this))
    , m_details(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("syncStatusWindow"));
    setWindowTitle(tr("Sync"));
    // The dialog is deleted once closed, so holders of its pointer must not use it after close.
    setAttribute(Qt::WA_DeleteOnClose);
    m_spinner->setObjectName(QStringLiteral("syncSpinner"));
    m_spinner->setRange(0, 0); // busy: no known end
    m_spinner->setTextVisible(false);
    m_spinner->setAccessibleName(tr("Sync in progress"));
    m_statusLabel->setObjectName(QStringLiteral("syncStatusLabel"));
    m_statusLabel->setWordWrap(true);
    m_statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_statusLabel->setMinimumWidth(320);
    m_button->setObjectName(QStringLiteral("syncCancelButton"));
    m_button->setDefault(true);
    m_detailsButton->setObjectName(QStringLiteral("syncDetailsButton"));
    m_detailsButton->setAccessibleName(tr("Show Details"));
    m_detailsButton->hide();
    m_details->setObjectName(QStringLiteral("syncDetails"));
    m_details->setReadOnly(true);
    m_details->setAccessibleName(tr("Sync log"));
    m_details->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_detailsButton);
    buttons->addStretch();
    buttons->addWidget(m_button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_statusLabel);
    layout->addWidget(m_spinner);
    layout->addWidget(m_details, 1);
    layout->addLayout(buttons);

    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_ended)
            onCloseButton();
        else
            onCancelButton();
    });
    connect(m_detailsButton, &QPushButton::clicked, this, &PDSyncStatusWindowController::onDetailsButton);
    // With no service yet, showProgress leaves the Cancel button disabled.
    showProgress(tr("Initializing sync service..."));
}

PDSyncStatusWindowController::~PDSyncStatusWindowController()
{
    if (m_service)
        disconnect(m_service.get(), nullptr, this, nullptr);
}

void PDSyncStatusWindowController::setSyncService(std::shared_ptr<PDSyncService> service)
{
    // Drops the old service's connections, so its late signals no longer change this dialog.
    if (m_service)
        disconnect(m_service.get(), nullptr, this, nullptr);
    m_service = std::move(service);
    // A newly attached run starts out as not ended, so its progress is shown again.
    m_ended = false;
    if (!m_service) {
        showProgress(tr("Initializing sync service..."));
        return;
    }
    observe();
    const QString message = m_service->currentProgressMessage();
    // A run just handed to its queue has not started yet; it will.
    const PDSyncService::SyncStatus status = m_service->syncStatus();
    // Any other status is shown as ended, with the service's message or a fallback text.
    if (status == PDSyncService::Running || status == PDSyncService::NotStarted)
        showProgress(message.isEmpty() ? tr("Initializing sync service...") : message);
    else
        endDisplay(message.isEmpty() ? tr("Sync operation is not running.") : message);
}

void PDSyncStatusWindowController::observe()
{
    PDSyncService *service = m_service.get();
    connect(service, &PDSyncService::syncServiceProgress, this,
            [this](PDSyncService *, const QString &message) {
                // Ignored once the run has ended or Cancel was pressed, which disables the button,
                // so "Cancelling..." stays on screen until the cancel signal ends the display.
                if (!m_ended && m_button->isEnabled())
                    showProgress(message);
            });
    connect(service, &PDSyncService::syncServiceFinish, this,
            [this](PDSyncService *, const QString &message) { endDisplay(message); });
    connect(service, &PDSyncService::syncServiceError, this,
            [this](PDSyncService *, const QString &title) { endDisplay(tr("Failure. %1").arg(title)); });
    connect(service, &PDSyncService::syncServiceCancelled, this,
            [this](PDSyncService *) { endDisplay(tr("Operation cancelled.")); });
}

void PDSyncStatusWindowController::showProgress(const QString &message)
{
    m_statusLabel->setText(message);
    m_spinner->show();
    m_button->setText(tr("Cancel"));
    m_button->setAccessibleName(tr("Cancel"));
    // Cancel works only when there is a service to cancel.
    m_button->setEnabled(m_service != nullptr);
}

void PDSyncStatusWindowController::onCancelButton()
{
    if (m_ended || !m_service)
        return;
    m_statusLabel->setText(tr("Cancelling sync operation..."));
    // Disabling blocks a second cancel and also stops progress messages from replacing the status
    // text.
    m_button->setEnabled(false);
    m_service->cancel();
}

void PDSyncStatusWindowController::endDisplay(const QString &message)
{
    m_ended = true;
    m_spinner->hide();
    m_statusLabel->setText(message);
    m_button->setText(tr("Close"));
    m_button->setAccessibleName(tr("Close"));
    m_button->setEnabled(true);
    // Offered only while the details are hidden. Once opened, they stay open and the button stays
    // away.
    m_detailsButton->setVisible(m_details->isHidden());
    // The log is taken once, at the end, and written straight into the details if they are already
    // open.
    m_log = m_service ? m_service->activityLog() : QString();
    if (m_details->isVisible())
        m_details->setPlainText(m_log);
}

void PDSyncStatusWindowController::onCloseButton()
{
    close();
}

void PDSyncStatusWindowController::onDetailsButton()
{
    // Shows the log captured in endDisplay, not the service's current log.
    m_details->setPlainText(m_log);
    m_details->show();
    m_detailsButton->hide();
    // Grows downward: a resize keeps the top edge in place.
    resize(width(), height() + DetailsExtraHeight);
}

QString PDSyncStatusWindowController::statusText() const
{
    return m_statusLabel->text();
}

bool PDSyncStatusWindowController::isSpinning() const
{
    // Uses the spinner's own hidden flag, so the answer is right even while the dialog itself is
    // not shown.
    return !m_spinner->isHidden();
}

QString PDSyncStatusWindowController::detailsText() const
{
    // Empty until the details have been opened.
    return m_details->isHidden() ? QString() : m_details->toPlainText();
}
