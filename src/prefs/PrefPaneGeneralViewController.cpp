/*
 * Builds the General page as groups of controls in two columns, and each control writes to
 * PdSettings as soon as the user changes it. Small helpers create the controls and give them
 * object names, accessible names and ranges. loadSettings pushes the settings back into the
 * controls with their signals blocked, so filling a control never writes to the settings again.
 * Reminders and computer events each show one of several settings objects, picked by a combo box
 * and held in m_currentNotification and m_currentEvent; the check boxes and spin box below each
 * combo edit whichever object is current. The page reloads whenever the settings emit changed, and
 * after each appearance or notification choice.
 */
#include "prefs/PrefPaneGeneralViewController.h"

#include "core/settings/ComputerEventSettings.h"
#include "core/settings/NotificationSettings.h"
#include "core/settings/PdSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Each item carries an int as data, and loadSettings selects items by that data, so the order on
// screen does not affect the stored value.
QComboBox *choice(QWidget *parent, const char *objectName, const QString &accessibleName,
                  const QList<std::pair<int, QString>> &entries)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setAccessibleName(accessibleName);
    for (const auto &[value, title] : entries)
        box->addItem(title, value);
    return box;
}

// The accessible name is the text without its mnemonic marks, so "Sto&p tracking" becomes "Stop
// tracking"; remove works on a copy, leaving the visible text intact.
QCheckBox *checkBox(QWidget *parent, const char *objectName, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(objectName));
    QString name = text;
    box->setAccessibleName(name.remove(QLatin1Char('&')));
    return box;
}

// The helper sits outside the class and has no tr(), so the suffix is translated in the pane's
// context explicitly.
QSpinBox *minutes(QWidget *parent, const char *objectName, const QString &accessibleName, int min, int max)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setAccessibleName(accessibleName);
    box->setRange(min, max);
    box->setSuffix(QCoreApplication::translate("PrefPaneGeneralViewController", " min"));
    return box;
}

// The label is parented to the field's widget, and the buddy link lets the label's mnemonic move
// focus to the field.
void addRow(QFormLayout *form, const QString &text, QWidget *field)
{
    auto *label = new QLabel(text, field->parentWidget());
    label->setBuddy(field);
    form->addRow(label, field);
}

void selectData(QComboBox *box, const QVariant &value)
{
    // Signals are blocked while selecting. A value with no matching item makes findData return -1,
    // which leaves the box with no selection.
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(box->findData(value));
}

void setChecked(QCheckBox *box, bool on)
{
    // setChecked emits toggled even when the program calls it, so without the blocker each load
    // would write the value back into the settings.
    const QSignalBlocker blocker(box);
    box->setChecked(on);
}

void setValue(QSpinBox *box, int value)
{
    // Left alone while equal, so a number being typed keeps its cursor.
    if (box->value() == value)
        return;
    // Blocks valueChanged, whose handlers write straight into the settings.
    const QSignalBlocker blocker(box);
    box->setValue(value);
}

QFormLayout *formIn(QGroupBox *group)
{
    auto *form = new QFormLayout(group);
    // Fields keep their size hint instead of stretching across the group.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    return form;
}

} // namespace

// The current reminder and event objects start at the reminder and computer sleep settings, the
// first item of each combo box.
PrefPaneGeneralViewController::PrefPaneGeneralViewController(PdSettings &settings,
                                                             const PreferencesServices &services,
                                                             QWidget *parent)
    : PrefPane(parent)
    , m_settings(settings)
    , m_services(services)
    , m_currentNotification(settings.reminderNotification())
    , m_currentEvent(settings.eventSleepSettings())
{
    setObjectName(QStringLiteral("generalPane"));
    auto *left = new QVBoxLayout;
    left->addWidget(makeAppearanceGroup());
    left->addWidget(makeRemindersGroup());
    left->addWidget(makeEventsGroup());
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(makeIdleGroup());
    right->addWidget(makeRecentGroup());
    right->addWidget(makeBehaviourGroup());
    right->addStretch();
    // A QBoxLayout is used so that its direction can be switched below.
    auto *columns = new QBoxLayout(QBoxLayout::LeftToRight, this);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    // One column where two would not fit the screen (large fonts, small screens).
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Measured after all the groups are in place. With an available width of 1920 the limit is
    // 1440, so a two-column hint wider than that stacks the groups into one column.
    if (screen && sizeHint().width() > screen->availableGeometry().width() * 3 / 4)
        columns->setDirection(QBoxLayout::TopToBottom);

    // Filled before any control is connected. After that, any change of the settings, including
    // one made elsewhere, reloads the whole page.
    loadSettings();
    connectControls();
    connect(&m_settings, &PdSettings::changed, this, [this] { loadSettings(); });
}

QWidget *PrefPaneGeneralViewController::makeAppearanceGroup()
{
    auto *group = new QGroupBox(tr("Appearance"), this);
    auto *form = formIn(group);
    m_appearance = choice(group, "appearance", tr("Show Pendulo as"),
                          {{PdSettings::AppearanceDock, tr("Window in the taskbar")},
                           {PdSettings::AppearanceDockAndStatusbar, tr("Window and tray icon")},
                           {PdSettings::AppearanceStatusbar, tr("Tray icon only")}});
    m_statusbarType = choice(group, "statusbarType", tr("Tray icon shows"),
                             {{PdSettings::StatusbarIconAndTimer, tr("Icon and timer")},
                              {PdSettings::StatusbarTimer, tr("Timer")},
                              {PdSettings::StatusbarIcon, tr("Icon")}});
    QList<std::pair<int, QString>> notificationTypes{{PdSettings::NotificationsDisabled, tr("Disabled")}};
    // A missing availability check counts as available; otherwise "Enabled" is offered only when
    // the check says yes, and "Disabled" is always offered.
    if (!m_services.notificationsAvailable || m_services.notificationsAvailable())
        notificationTypes.append({PdSettings::NotificationsEnabled, tr("Enabled")});
    m_notificationType = choice(group, "notificationType", tr("Desktop notifications"), notificationTypes);
    m_preview = new QPushButton(tr("Pre&view"), group);
    m_preview->setObjectName(QStringLiteral("previewNotification"));
    m_preview->setAccessibleName(tr("Preview notification"));
    // The combo and the Preview button share one row widget, while the label's buddy stays the
    // combo box.
    auto *notificationRow = new QWidget(group);
    auto *notificationLayout = new QHBoxLayout(notificationRow);
    notificationLayout->setContentsMargins(0, 0, 0, 0);
    notificationLayout->addWidget(m_notificationType);
    notificationLayout->addWidget(m_preview);
    notificationLayout->addStretch();

    addRow(form, tr("&Show Pendulo as:"), m_appearance);
    addRow(form, tr("Tray &icon shows:"), m_statusbarType);
    auto *notificationLabel = new QLabel(tr("&Notifications:"), group);
    notificationLabel->setBuddy(m_notificationType);
    form->addRow(notificationLabel, notificationRow);
    return group;
}

QWidget *PrefPaneGeneralViewController::makeRemindersGroup()
{
    auto *group = new QGroupBox(tr("Reminders"), this);
    auto *form = formIn(group);
    m_reminderChoice = choice(group, "reminderChoice", tr("Reminder"),
                              {{0, tr("Reminder of activity")}, {1, tr("When not tracking")}});
    m_reminderInterval = minutes(group, "reminderInterval", tr("Reminder interval"),
                                 NotificationSettings::MinInterval, NotificationSettings::MaxInterval);
    m_reminderNotification = checkBox(group, "reminderNotification", tr("Show a no&tification"));
    m_reminderAttention = checkBox(group, "reminderAttention", tr("Ask for attention in the &taskbar"));
    m_reminderRepeat = checkBox(group, "reminderRepeat", tr("Repeat until Pendulo is in the &front"));
    addRow(form, tr("&Reminder:"), m_reminderChoice);
    addRow(form, tr("&Every:"), m_reminderInterval);
    // Rows with an empty label place the check boxes in the field column, under the controls above
    // them.
    form->addRow(QString(), m_reminderNotification);
    form->addRow(QString(), m_reminderAttention);
    form->addRow(QString(), m_reminderRepeat);
    return group;
}

QWidget *PrefPaneGeneralViewController::makeEventsGroup()
{
    auto *group = new QGroupBox(tr("Computer events"), this);
    auto *form = formIn(group);
    m_eventChoice = choice(group, "computerEvent", tr("Computer event"),
                           {{ComputerEventSettings::ComputerSleep, tr("Computer sleep")},
                            {ComputerEventSettings::ScreenSleep, tr("Screen sleep")},
                            {ComputerEventSettings::Screensaver, tr("Screensaver")},
                            {ComputerEventSettings::ScreenLocked, tr("Screen locked")}});
    m_eventStop = checkBox(group, "eventStopTracking", tr("Sto&p tracking"));
    m_eventResume = checkBox(group, "eventResumeTracking", tr("Res&ume tracking when it ends"));
    addRow(form, tr("E&vent:"), m_eventChoice);
    form->addRow(QString(), m_eventStop);
    form->addRow(QString(), m_eventResume);
    return group;
}

QWidget *PrefPaneGeneralViewController::makeIdleGroup()
{
    auto *group = new QGroupBox(tr("Idle time"), this);
    auto *form = formIn(group);
    m_idleEnabled = checkBox(group, "idleDetection", tr("As&k what to do after idle time"));
    // The idle time can be set from 1 to 60 minutes.
    m_idleInterval = minutes(group, "idleInterval", tr("Idle time before asking"), 1, 60);
    m_idleAction = choice(group, "idleAction", tr("Preselected answer"),
                          {{PdSettings::IdleSubtractAndStop, tr("Subtract idle time and stop")},
                           {PdSettings::IdleSubtractAndContinue, tr("Subtract idle time and continue")}});
    form->addRow(m_idleEnabled);
    addRow(form, tr("&After:"), m_idleInterval);
    addRow(form, tr("Pre&selected:"), m_idleAction);
    return group;
}

QWidget *PrefPaneGeneralViewController::makeRecentGroup()
{
    auto *group = new QGroupBox(tr("Recent activities"), this);
    auto *form = formIn(group);
    m_recentCount = new QSpinBox(group);
    m_recentCount->setObjectName(QStringLiteral("recentItemsCount"));
    m_recentCount->setAccessibleName(tr("Number of recent activities"));
    // From 0 to 50 recent activities; 0 is allowed.
    m_recentCount->setRange(0, 50);
    m_recentOrder = choice(group, "recentItemsOrder", tr("Order of recent activities"),
                           {{1, tr("By date")}, {0, tr("By text")}});
    m_recentExcludeInvoiced =
        checkBox(group, "recentItemsExcludeInvoiced", tr("Leave out &invoiced activities"));
    addRow(form, tr("&Number:"), m_recentCount);
    addRow(form, tr("&Order:"), m_recentOrder);
    form->addRow(QString(), m_recentExcludeInvoiced);
    return group;
}

QWidget *PrefPaneGeneralViewController::makeBehaviourGroup()
{
    auto *group = new QGroupBox(tr("Behaviour"), this);
    auto *form = formIn(group);
    m_startAtLogin = checkBox(group, "startAtLogin", tr("Start Pendulo at &login"));
    m_hideWindow = checkBox(group, "hideMainWindowOnStartTracking", tr("&Hide the window after starting"));
    m_keepWindow =
        checkBox(group, "dontHideMainWindowOnStartTracking", tr("&Keep the window after starting"));
    m_endCurrentActivity =
        checkBox(group, "endCurrentActivityOnTrack", tr("&End the current activity on a new start"));
    m_hotKeyHost = new QWidget(group);
    m_hotKeyHost->setObjectName(QStringLiteral("hotKeyRecorderHost"));
    m_hotKeyHost->setAccessibleName(tr("Global shortcut"));
    auto *hostLayout = new QHBoxLayout(m_hotKeyHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    // The recorder is optional. When the service is missing or returns null, the label and the
    // host are hidden below.
    QWidget *recorder = m_services.makeHotKeyRecorder ? m_services.makeHotKeyRecorder(m_hotKeyHost) : nullptr;
    if (recorder)
        hostLayout->addWidget(recorder);
    form->addRow(m_startAtLogin);
    form->addRow(m_hideWindow);
    form->addRow(m_keepWindow);
    form->addRow(m_endCurrentActivity);
    auto *shortcutLabel = new QLabel(tr("Global shortc&ut:"), group);
    // The mnemonic focuses the recorder itself when there is one; otherwise it points to the
    // hidden host.
    shortcutLabel->setBuddy(recorder ? recorder : m_hotKeyHost);
    form->addRow(shortcutLabel, m_hotKeyHost);
    shortcutLabel->setVisible(recorder != nullptr);
    m_hotKeyHost->setVisible(recorder != nullptr);
    return group;
}

void PrefPaneGeneralViewController::connectControls()
{
    // activated fires only when the user picks an item, unlike currentIndexChanged, so selections
    // made by loadSettings never write to the settings.
    connect(m_appearance, &QComboBox::activated, this,
            [this](int index) { setAppearance(m_appearance->itemData(index).toInt()); });
    connect(m_statusbarType, &QComboBox::activated, this,
            [this](int index) { setStatusbarType(m_statusbarType->itemData(index).toInt()); });
    connect(m_notificationType, &QComboBox::activated, this,
            [this](int index) { setNotificationType(m_notificationType->itemData(index).toInt()); });
    connect(m_preview, &QPushButton::clicked, this, &PrefPaneGeneralViewController::previewNotification);

    connect(m_reminderChoice, &QComboBox::activated, this, &PrefPaneGeneralViewController::chooseReminder);
    // valueChanged fires on every step or keystroke and writes straight into whichever reminder
    // object is current, so there is nothing pending when the pane is left.
    connect(m_reminderInterval, &QSpinBox::valueChanged, this,
            [this](int value) { m_currentNotification->setInterval(value); });
    connect(m_reminderNotification, &QCheckBox::toggled, this,
            [this](bool on) { m_currentNotification->setDisplayNotification(on); });
    connect(m_reminderAttention, &QCheckBox::toggled, this,
            [this](bool on) { m_currentNotification->setBounceDock(on); });
    connect(m_reminderRepeat, &QCheckBox::toggled, this,
            [this](bool on) { m_currentNotification->setBounceDockRepeat(on); });

    connect(m_eventChoice, &QComboBox::activated, this, &PrefPaneGeneralViewController::chooseComputerEvent);
    connect(m_eventStop, &QCheckBox::toggled, this, [this](bool on) { m_currentEvent->setStopTracking(on); });
    connect(m_eventResume, &QCheckBox::toggled, this,
            [this](bool on) { m_currentEvent->setResumeTracking(on); });

    connect(m_idleEnabled, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.setIdleTimeoutDetection(on); });
    connect(m_idleInterval, &QSpinBox::valueChanged, this,
            [this](int value) { m_settings.setIdleTimeoutInterval(value); });
    connect(m_idleAction, &QComboBox::activated, this,
            [this](int index) { m_settings.setDefaultIdleAction(m_idleAction->itemData(index).toInt()); });

    connect(m_recentCount, &QSpinBox::valueChanged, this,
            [this](int value) { m_settings.setRecentItemsCount(value); });
    connect(m_recentOrder, &QComboBox::activated, this, [this](int index) {
        m_settings.setRecentItemsOrderedByDate(m_recentOrder->itemData(index).toInt() == 1);
    });
    connect(m_recentExcludeInvoiced, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.setRecentItemsExcludeInvoiced(on); });

    // The box is set again from the stored value with signals blocked, so the handler does not run
    // again.
    connect(m_startAtLogin, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.setStartAtLogin(on);
        // The desktop may have refused.
        setChecked(m_startAtLogin, m_settings.startAtLogin());
    });
    // Hide and keep are two separate settings, and each box writes only its own.
    connect(m_hideWindow, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.setHideMainWindowOnStartTracking(on); });
    connect(m_keepWindow, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.setDontHideMainWindowOnStartTracking(on); });
    connect(m_endCurrentActivity, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.setEndCurrentActivityOnTrack(on); });
}

// Reads every setting and changes the controls only through the signal-blocking helpers, so
// running it never writes to the settings.
void PrefPaneGeneralViewController::loadSettings()
{
    const int appearance = m_settings.appAppearance();
    selectData(m_appearance, appearance);
    // The tray icon content can be chosen only while the tray icon is shown, in the modes that
    // include it.
    m_statusbarType->setEnabled(appearance == PdSettings::AppearanceDockAndStatusbar ||
                                appearance == PdSettings::AppearanceStatusbar);
    selectData(m_statusbarType, m_settings.appStatusbarType());
    const int notificationType = m_settings.appNotificationType();
    selectData(m_notificationType, notificationType);
    // A stored "Enabled" that is not offered, because notifications are unavailable, shows as
    // "Disabled" without changing the setting.
    if (m_notificationType->currentIndex() < 0)
        selectData(m_notificationType, int(PdSettings::NotificationsDisabled));
    // Preview works only when the setting is "Enabled" and that choice is offered in the box.
    m_preview->setEnabled(notificationType == PdSettings::NotificationsEnabled &&
                          m_notificationType->findData(notificationType) >= 0);

    // These show the objects already current; they do not pick new ones from the combo boxes.
    showReminder();
    showComputerEvent();

    setChecked(m_idleEnabled, m_settings.idleTimeoutDetection());
    setValue(m_idleInterval, m_settings.idleTimeoutInterval());
    selectData(m_idleAction, m_settings.defaultIdleAction());

    setValue(m_recentCount, m_settings.recentItemsCount());
    selectData(m_recentOrder, m_settings.recentItemsOrderedByDate() ? 1 : 0);
    setChecked(m_recentExcludeInvoiced, m_settings.recentItemsExcludeInvoiced());

    setChecked(m_startAtLogin, m_settings.startAtLogin());
    setChecked(m_hideWindow, m_settings.hideMainWindowOnStartTracking());
    setChecked(m_keepWindow, m_settings.dontHideMainWindowOnStartTracking());
    setChecked(m_endCurrentActivity, m_settings.endCurrentActivityOnTrack());
}

void PrefPaneGeneralViewController::setAppearance(int appearance)
{
    // Reloads after writing so dependent states follow. Choosing "Window in the taskbar", for
    // example, disables the tray icon box.
    m_settings.setAppAppearance(appearance);
    loadSettings();
}

void PrefPaneGeneralViewController::setStatusbarType(int type)
{
    m_settings.setAppStatusbarType(type);
    loadSettings();
}

void PrefPaneGeneralViewController::setNotificationType(int type)
{
    m_settings.setAppNotificationType(type);
    loadSettings();
}

void PrefPaneGeneralViewController::previewNotification()
{
    // Uses the stored type instead of the combo box, and needs the preview service to be set.
    const int type = m_settings.appNotificationType();
    if (type == PdSettings::NotificationsEnabled && m_services.showPreviewNotification)
        m_services.showPreviewNotification(type);
}

bool PrefPaneGeneralViewController::statusbarTypeEnabled() const
{
    return m_statusbarType->isEnabled();
}

bool PrefPaneGeneralViewController::notificationPreviewEnabled() const
{
    return m_preview->isEnabled();
}

bool PrefPaneGeneralViewController::canSwap()
{
    // A number being typed is already stored: spin boxes write on every change.
    return true;
}

void PrefPaneGeneralViewController::chooseReminder(int index)
{
    // Data 0 picks the reminder object, and any other value picks the not-tracking one.
    m_currentNotification = m_reminderChoice->itemData(index).toInt() == 0
                                ? m_settings.reminderNotification()
                                : m_settings.notTrackingNotification();
    showReminder();
}

void PrefPaneGeneralViewController::chooseComputerEvent(int index)
{
    // Any value not listed, including computer sleep, falls back to the sleep settings.
    switch (m_eventChoice->itemData(index).toInt()) {
    case ComputerEventSettings::ScreenSleep:
        m_currentEvent = m_settings.eventScreenSleepSettings();
        break;
    case ComputerEventSettings::Screensaver:
        m_currentEvent = m_settings.eventScreensaverSettings();
        break;
    case ComputerEventSettings::ScreenLocked:
        m_currentEvent = m_settings.eventScreenLockedSettings();
        break;
    default:
        m_currentEvent = m_settings.eventSleepSettings();
        break;
    }
    showComputerEvent();
}

void PrefPaneGeneralViewController::showReminder()
{
    // Item 0 is shown only when the current object equals the one that reminderNotification()
    // returns now; any other object shows as item 1.
    selectData(m_reminderChoice, m_currentNotification == m_settings.reminderNotification() ? 0 : 1);
    setValue(m_reminderInterval, m_currentNotification->interval());
    setChecked(m_reminderNotification, m_currentNotification->displayNotification());
    setChecked(m_reminderAttention, m_currentNotification->bounceDock());
    setChecked(m_reminderRepeat, m_currentNotification->bounceDockRepeat());
    // Repeat can be changed only while taskbar attention is stored as on, as read at the time of
    // this call.
    m_reminderRepeat->setEnabled(m_currentNotification->bounceDock());
}

void PrefPaneGeneralViewController::showComputerEvent()
{
    // The event box follows the current object's own event value; the two check boxes below it
    // show that object's flags.
    selectData(m_eventChoice, m_currentEvent->computerEvent());
    setChecked(m_eventStop, m_currentEvent->stopTracking());
    setChecked(m_eventResume, m_currentEvent->resumeTracking());
}
