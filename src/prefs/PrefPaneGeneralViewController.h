#pragma once

#include "prefs/PrefPane.h"
#include "prefs/PreferencesServices.h"

class ComputerEventSettings;
class NotificationSettings;
class PdSettings;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

// The General page. Every choice is written to the settings at once, so the running program follows it
// through the settings' change announcements; a change made elsewhere (`pendulo settings`) shows here.
class PrefPaneGeneralViewController : public PrefPane
{
    Q_OBJECT

public:
    PrefPaneGeneralViewController(PdSettings &settings, const PreferencesServices &services,
                                  QWidget *parent = nullptr);

    void setAppearance(int appearance);
    void setStatusbarType(int type);
    void setNotificationType(int type);
    void previewNotification();
    bool statusbarTypeEnabled() const;
    bool notificationPreviewEnabled() const;

    // The reminder and the computer event whose options the controls below their choice show.
    NotificationSettings *currentNotificationSettings() const { return m_currentNotification; }
    ComputerEventSettings *currentComputerEventSettings() const { return m_currentEvent; }
    // The place of the global shortcut recorder.
    QWidget *hotKeyRecorderHost() const { return m_hotKeyHost; }

    void loadSettings() override;
    void saveSettings() override {}
    bool canSwap() override;

private:
    QWidget *makeAppearanceGroup();
    QWidget *makeRemindersGroup();
    QWidget *makeEventsGroup();
    QWidget *makeIdleGroup();
    QWidget *makeRecentGroup();
    QWidget *makeBehaviourGroup();
    void chooseReminder(int index);
    void chooseComputerEvent(int index);
    void showReminder();
    void showComputerEvent();
    void connectControls();

    PdSettings &m_settings;
    PreferencesServices m_services;
    NotificationSettings *m_currentNotification;
    ComputerEventSettings *m_currentEvent;

    QComboBox *m_appearance = nullptr;
    QComboBox *m_statusbarType = nullptr;
    QComboBox *m_notificationType = nullptr;
    QPushButton *m_preview = nullptr;

    QComboBox *m_reminderChoice = nullptr;
    QSpinBox *m_reminderInterval = nullptr;
    QCheckBox *m_reminderNotification = nullptr;
    QCheckBox *m_reminderAttention = nullptr;
    QCheckBox *m_reminderRepeat = nullptr;

    QComboBox *m_eventChoice = nullptr;
    QCheckBox *m_eventStop = nullptr;
    QCheckBox *m_eventResume = nullptr;

    QCheckBox *m_idleEnabled = nullptr;
    QSpinBox *m_idleInterval = nullptr;
    QComboBox *m_idleAction = nullptr;

    QSpinBox *m_recentCount = nullptr;
    QComboBox *m_recentOrder = nullptr;
    QCheckBox *m_recentExcludeInvoiced = nullptr;

    QCheckBox *m_startAtLogin = nullptr;
    QCheckBox *m_hideWindow = nullptr;
    QCheckBox *m_keepWindow = nullptr;
    QCheckBox *m_endCurrentActivity = nullptr;
    QWidget *m_hotKeyHost = nullptr;
};
