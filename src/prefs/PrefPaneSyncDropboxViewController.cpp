/*
 * Shows whether a Dropbox account is connected and when it last synced, offers one button that
 * connects or disconnects, and holds the sync interval. The constructor builds the widgets and
 * wires them; loadSettings sets the interval choice and then calls refresh, which redraws the
 * labels and the button from the keychain and the settings and caches the result in m_connected.
 * onConnectButton branches on that cached value: connecting opens the authorisation page through
 * the openUrl service, and the connection only shows once the auth notifier announces a change and
 * refresh runs again. Settings changes to the interval or the sync date reload the pane.
 */
#include "prefs/PrefPaneSyncDropboxViewController.h"

#include "core/settings/PdSettings.h"
#include "sync/DropboxAuthorization.h"
#include "sync/PDDropboxSyncBackend.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The user's long date with a time that shows the seconds.
QString longDateMediumTime(const QDateTime &when)
{
    const QLocale locale;
    // Many locales' short time format has no seconds, so ":ss" is inserted after the minutes, e.g.
    // "HH:mm" becomes "HH:mm:ss"; a format without "mm" is left as it is.
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    if (!timeFormat.contains(QLatin1String("ss")))
        timeFormat.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    return QStringLiteral("%1 %2").arg(locale.toString(when.date(), QLocale::LongFormat),
                                       locale.toString(when.time(), timeFormat));
}

} // namespace

PrefPaneSyncDropboxViewController::PrefPaneSyncDropboxViewController(const Services &services,
                                                                     QWidget *parent)
    : PrefPane(parent)
    , m_services(services)
    , m_accountLabel(new QLabel(this))
    , m_dateLabel(new QLabel(this))
    , m_connectButton(new QPushButton(this))
    , m_intervalChoice(new QComboBox(this))
    , m_messageLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("dropboxPane"));
    m_accountLabel->setObjectName(QStringLiteral("dropboxAccountLabel"));
    m_dateLabel->setObjectName(QStringLiteral("dropboxSyncDateLabel"));
    m_connectButton->setObjectName(QStringLiteral("dropboxConnectButton"));
    m_intervalChoice->setObjectName(QStringLiteral("dropboxSyncInterval"));
    m_intervalChoice->setAccessibleName(tr("Sync interval"));
    m_messageLabel->setObjectName(QStringLiteral("dropboxMessageLabel"));
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_messageLabel->hide();
    for (QLabel *label : {m_accountLabel, m_dateLabel})
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    // Only real items take a number, so the separator gets none: Manually stores 0, every 15
    // minutes 1, every 30 minutes 2 and every hour 3, while their combo indexes are 0, 2, 3 and 4.
    int value = 0;
    for (const QString &title : intervalTitles()) {
        if (title == QLatin1String("---"))
            m_intervalChoice->insertSeparator(m_intervalChoice->count());
        else
            m_intervalChoice->addItem(title, value++);
    }

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto *intervalLabel = new QLabel(tr("Sync &automatically:"), this);
    intervalLabel->setBuddy(m_intervalChoice);
    form->addRow(intervalLabel, m_intervalChoice);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_accountLabel);
    layout->addWidget(m_dateLabel);
    layout->addWidget(m_connectButton, 0, Qt::AlignLeft);
    layout->addWidget(m_messageLabel);
    layout->addLayout(form);
    layout->addStretch();

    connect(m_connectButton, &QPushButton::clicked, this,
            &PrefPaneSyncDropboxViewController::onConnectButton);
    // The stored interval is read from the item data rather than the index, so the separator at
    // index 1 does not shift the values; activated fires only on a user's choice.
    connect(m_intervalChoice, &QComboBox::activated, this, [this](int index) {
        m_services.settings->setDropboxSyncInterval(m_intervalChoice->itemData(index).toInt());
    });
    connect(PdDropboxAuthNotifier::instance(), &PdDropboxAuthNotifier::pdDropboxAuthChanged, this,
            &PrefPaneSyncDropboxViewController::refresh);
    connect(PdDropboxAuthNotifier::instance(), &PdDropboxAuthNotifier::pdDropboxAuthorizationRefused, this,
            [this](const QString &message) {
                // The message is shown after the redraw so that refresh, which hides the message
                // when connected, cannot hide the refusal.
                refresh();
                showMessage(message, true);
            });
    // Only the interval and the sync date reload the pane; loadSettings blocks the combo's
    // signals, so this reload does not write the interval back.
    connect(m_services.settings, &PdSettings::changed, this, [this](const QString &key) {
        if (key == QLatin1String("dropboxSyncInterval") || key == QLatin1String("dropbox_sync_date"))
            loadSettings();
    });
}

QStringList PrefPaneSyncDropboxViewController::intervalTitles()
{
    return {tr("Manually"), QStringLiteral("---"), tr("Every 15 minutes"), tr("Every 30 minutes"),
            tr("Every hour")};
}

void PrefPaneSyncDropboxViewController::loadSettings()
{
    {
        const QSignalBlocker blocker(m_intervalChoice);
        // A stored interval that is not in the list gives findData -1, which leaves the combo with
        // no selection.
        m_intervalChoice->setCurrentIndex(
            m_intervalChoice->findData(m_services.settings->dropboxSyncInterval()));
    }
    refresh();
}

void PrefPaneSyncDropboxViewController::refresh()
{
    PdSettings &settings = *m_services.settings;
    // Without a keychain the pane always counts as not connected; onConnectButton acts on this
    // value as of the last refresh.
    m_connected = m_services.keychain && PDDropboxSyncBackend::isDropboxConnected(*m_services.keychain);
    const QString name = settings.dropboxAccountName();
    const QDateTime date = settings.dropboxSyncDate();
    if (!m_connected)
        m_accountLabel->setText(tr("Dropbox status: not connected"));
    else if (name.isEmpty())
        m_accountLabel->setText(tr("Dropbox status: connected"));
    else
        m_accountLabel->setText(tr("Dropbox status: connected with %1").arg(name));
    // The date is shown only while connected and valid; otherwise the "not synced yet" text
    // appears even if a date is stored.
    m_dateLabel->setText(m_connected && date.isValid()
                             ? tr("Last sync date: %1").arg(longDateMediumTime(date))
                             : tr("Last sync date: not synced yet"));
    m_connectButton->setText(m_connected ? tr("Disconnect from Dropbox") : tr("Connect with Dropbox"));
    m_connectButton->setAccessibleName(m_connectButton->text());
    // Enabled while connected so a disconnect is possible, or while an authorisation exists to
    // connect with; with neither the button is disabled.
    m_connectButton->setEnabled(m_connected || m_services.authorization);
    // Messages stay visible while disconnected, so an error or the browser hint remains until the
    // account connects.
    if (m_connected)
        m_messageLabel->hide();
}

void PrefPaneSyncDropboxViewController::onConnectButton()
{
    if (m_connected)
        disconnectFromDropbox();
    else
        connectWithDropbox();
}

void PrefPaneSyncDropboxViewController::connectWithDropbox()
{
    if (!m_services.authorization)
        return;
    PdError error;
    const std::optional<QUrl> page = m_services.authorization->authorizationUrl(&error);
    // A failed authorisation address shows the error's description as an error message and nothing
    // is opened.
    if (!page) {
        showMessage(error.description, true);
        return;
    }
    // An unset opener or one that returns false falls back to showing the address so the user can
    // open it by hand.
    if (!m_services.openUrl || !m_services.openUrl(*page)) {
        showMessage(tr("No web browser could be opened. Open this address to allow Pendulo access to your "
                       "Dropbox:\n%1")
                        .arg(page->toString()),
                    true);
        return;
    }
    // Success only shows a hint; the actual connection arrives later through the auth notifier's
    // change signal.
    showMessage(tr("Allow Pendulo access to your Dropbox in the web browser; Pendulo connects when Dropbox "
                   "sends you back."),
                false);
}

void PrefPaneSyncDropboxViewController::disconnectFromDropbox()
{
    // Only reached while m_connected is true, which requires a keychain, so dereferencing it here
    // follows from refresh's check.
    PDDropboxSyncBackend(*m_services.settings, *m_services.keychain).disconnectDropbox();
    refresh();
}

void PrefPaneSyncDropboxViewController::showMessage(const QString &text, bool isError)
{
    m_messageLabel->setText(text);
    // An empty style sheet for non-errors clears any error colour left by an earlier message.
    m_messageLabel->setStyleSheet(isError ? QStringLiteral("color: #c01c28;") : QString());
    m_messageLabel->show();
}
