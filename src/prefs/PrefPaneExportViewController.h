#pragma once

#include "prefs/PrefPane.h"

class PdSettings;
class PrefPaneCSVViewController;
class PrefPaneXMLViewController;
class QTabWidget;

// The Export page: the CSV and the XML format, each on a tab of its own.
class PrefPaneExportViewController : public PrefPane
{
    Q_OBJECT

public:
    explicit PrefPaneExportViewController(PdSettings &settings, QWidget *parent = nullptr);

    PrefPaneCSVViewController *csvPane() const { return m_csv; }
    PrefPaneXMLViewController *xmlPane() const { return m_xml; }
    QTabWidget *tabs() const { return m_tabs; }

    void loadSettings() override;
    void saveSettings() override;
    // Shows the format that holds a row that cannot be saved.
    bool canSwap() override;

private:
    QTabWidget *m_tabs;
    PrefPaneXMLViewController *m_xml;
    PrefPaneCSVViewController *m_csv;
};
