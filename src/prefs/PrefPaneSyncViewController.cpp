/*
 * Hosts the sync-method choice and, below it, a pane for the chosen method, replacing that pane
 * whenever the method changes. setCurrentSyncMethod is the single path for a change: it updates
 * the combo silently, saves and deletes the old pane, builds a new one through makePane, stores
 * the method if it differs, loads the new pane and emits currentSyncMethodChanged. The combo's
 * activation, loadSettings and the settings' syncMethodChanged announcement all lead into it.
 * saveSettings and canSwap pass through to whichever pane is hosted.
 */
#include "prefs/PrefPaneSyncViewController.h"

#include "core/settings/PdSettings.h"
#include "prefs/PrefPaneSyncNoneViewController.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The place of the Dropbox account pane while this build brings none.
class EmptyPrefPane : public PrefPane
{
public:
    using PrefPane::PrefPane;
    // Holds only a static hint label, so there is nothing to load or save.
    void loadSettings() override {}
    void saveSettings() override {}
};

} // namespace

PrefPaneSyncViewController::PrefPaneSyncViewController(PdSettings &settings,
                                                       const PreferencesServices &services, QWidget *parent)
    : PrefPane(parent)
    , m_settings(settings)
    , m_services(services)
    , m_methodChoice(new QComboBox(this))
    , m_syncOptionsContainer(new QWidget(this))
    , m_containerLayout(new QVBoxLayout(m_syncOptionsContainer))
{
    setObjectName(QStringLiteral("syncPane"));
    m_methodChoice->setObjectName(QStringLiteral("syncMethod"));
    m_methodChoice->addItem(tr("don't sync"), int(PdSettings::SyncNone));
    m_methodChoice->addItem(tr("Dropbox"), int(PdSettings::SyncDropbox));
    m_methodChoice->setAccessibleName(tr("Sync method"));
    m_syncOptionsContainer->setObjectName(QStringLiteral("syncOptionsContainer"));
    m_containerLayout->setContentsMargins(0, 0, 0, 0);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto *label = new QLabel(tr("&Sync method:"), this);
    label->setBuddy(m_methodChoice);
    form->addRow(label, m_methodChoice);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_syncOptionsContainer, 1);

    connect(m_methodChoice, &QComboBox::activated, this,
            [this](int index) { setCurrentSyncMethod(m_methodChoice->itemData(index).toInt()); });
    // No pane is hosted yet, so this call always goes through setCurrentSyncMethod and builds the
    // first pane.
    loadSettings();
    // A method chosen elsewhere (`pendulo settings`) shows here.
    connect(&m_settings, &PdSettings::syncMethodChanged, this, [this](int method) {
        // setCurrentSyncMethod assigns m_currentSyncMethod before it calls setSyncMethod, so an
        // announcement echoed back from that call matches here and does not rebuild the pane a
        // second time.
        if (method != m_currentSyncMethod)
            setCurrentSyncMethod(method);
    });
}

void PrefPaneSyncViewController::loadSettings()
{
    const int method = m_settings.syncMethod();
    // The same method with a pane still hosted only reloads it; a changed method, or an unknown
    // one whose pane is null, rebuilds through setCurrentSyncMethod.
    if (m_hostedPane && method == m_currentSyncMethod) {
        m_hostedPane->loadSettings();
        return;
    }
    setCurrentSyncMethod(method);
}

void PrefPaneSyncViewController::saveSettings()
{
    if (m_hostedPane)
        m_hostedPane->saveSettings();
}

bool PrefPaneSyncViewController::canSwap()
{
    // With no pane hosted, as for an unknown method, swapping is always allowed.
    return !m_hostedPane || m_hostedPane->canSwap();
}

void PrefPaneSyncViewController::setCurrentSyncMethod(int method)
{
    m_currentSyncMethod = method;
    {
        const QSignalBlocker blocker(m_methodChoice);
        // An unknown method gives findData -1, which clears the combo's selection.
        m_methodChoice->setCurrentIndex(m_methodChoice->findData(method));
    }
    if (m_hostedPane) {
        // The old pane saves first, so its edits are stored before it is removed from the layout
        // and deleted.
        m_hostedPane->saveSettings();
        m_containerLayout->removeWidget(m_hostedPane);
        delete m_hostedPane;
    }
    m_hostedPane = makePane(method);
    // Writing only on a difference avoids storing the same method again when the change came from
    // the settings themselves.
    if (m_settings.syncMethod() != method)
        m_settings.setSyncMethod(method);
    if (m_hostedPane) {
        m_containerLayout->addWidget(m_hostedPane);
        m_hostedPane->loadSettings();
    }
    Q_EMIT currentSyncMethodChanged(method);
}

PrefPane *PrefPaneSyncViewController::makePane(int method)
{
    if (method == PdSettings::SyncNone)
        return new PrefPaneSyncNoneViewController(m_syncOptionsContainer);
    if (method != PdSettings::SyncDropbox)
        return nullptr;
    // A supplied factory decides the Dropbox pane; otherwise a hint pane pointing to the command
    // line is built below.
    if (m_services.makeDropboxPane)
        return m_services.makeDropboxPane(m_syncOptionsContainer);
    // Until this build has a Dropbox pane the account is connected on the command line.
    auto *slot = new EmptyPrefPane(m_syncOptionsContainer);
    slot->setObjectName(QStringLiteral("dropboxPaneSlot"));
    auto *layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *hint = new QLabel(tr("Connect your Dropbox account on the command line with\n\n"
                               "    pendulo dropbox connect\n\n"
                               "Pendulo then syncs on its own and whenever you choose the sync command."),
                            slot);
    hint->setObjectName(QStringLiteral("dropboxConnectHint"));
    hint->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addStretch();
    return slot;
}
