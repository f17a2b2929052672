#pragma once

#include "prefs/PreferencesServices.h"

#include <QList>
#include <QMainWindow>

class PdSettings;
class PrefPane;
class PrefPaneExportViewController;
class PrefPaneGeneralViewController;
class PrefPaneSyncViewController;
class QListWidget;
class QStackedWidget;

// The preferences window: General, Export and Sync, one page at a time, chosen from the list at its
// side. Pending edits of the pages are saved when the window loses the focus and when it closes; the
// window deletes itself on closing, so every opening reads the settings afresh.
class PreferencesWindowController : public QMainWindow
{
    Q_OBJECT

public:
    enum Pane
    {
        GeneralPane = 0,
        ExportPane = 1,
        SyncPane = 2
    };

    PreferencesWindowController(PdSettings &settings, const PreferencesServices &services = {},
                                QWidget *parent = nullptr);

    // Shows the window on page `tabIndex`; an index outside the pages leaves the page as it is.
    void showPreferencesWithTabIdx(int tabIndex);
    // Switches to page `index` unless the page shown holds input that cannot be saved. Returns whether
    // `index` is shown now.
    bool showTabAtIndex(int index);
    int selectedTabIdx() const { return m_selectedTabIdx; }

    void saveAllSettings();

    PrefPaneGeneralViewController *generalPane() const { return m_general; }
    PrefPaneExportViewController *exportPane() const { return m_export; }
    PrefPaneSyncViewController *syncPane() const { return m_sync; }
    QListWidget *paneList() const { return m_paneList; }

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void addPane(PrefPane *pane, const QString &title, const QString &iconName);
    QSize initialSize() const;

    PdSettings &m_settings;
    QListWidget *m_paneList;
    QStackedWidget *m_pages;
    PrefPaneGeneralViewController *m_general;
    PrefPaneExportViewController *m_export;
    PrefPaneSyncViewController *m_sync;
    QList<PrefPane *> m_prefPanes;
    int m_selectedTabIdx = -1;
};
