#pragma once

#include "prefs/PrefPane.h"
#include "prefs/PreferencesServices.h"

#include <QPointer>

class PdSettings;
class QComboBox;
class QVBoxLayout;

// The Sync page: the sync method and, below it, the pane of the chosen method. A change of method is
// stored at once.
class PrefPaneSyncViewController : public PrefPane
{
    Q_OBJECT

public:
    PrefPaneSyncViewController(PdSettings &settings, const PreferencesServices &services,
                               QWidget *parent = nullptr);

    int currentSyncMethod() const { return m_currentSyncMethod; }
    // Stores the method and hosts its pane (none for an unknown method).
    void setCurrentSyncMethod(int method);
    PrefPane *hostedPane() const { return m_hostedPane; }

    void loadSettings() override;
    void saveSettings() override;
    bool canSwap() override;

Q_SIGNALS:
    void currentSyncMethodChanged(int method);

private:
    PrefPane *makePane(int method);

    PdSettings &m_settings;
    PreferencesServices m_services;
    int m_currentSyncMethod = 0;
    QComboBox *m_methodChoice;
    QWidget *m_syncOptionsContainer;
    QVBoxLayout *m_containerLayout;
    QPointer<PrefPane> m_hostedPane;
};
