/*
 * Hosts the CSV and XML panes as tabs and passes load and save on to both, XML first. canSwap asks
 * CSV and then XML, and switches to the first tab that refuses, so the user sees the row that this
 * pane has just flagged.
 */
#include "prefs/PrefPaneExportViewController.h"

#include "prefs/PrefPaneCSVViewController.h"
#include "prefs/PrefPaneXMLViewController.h"

#include <QTabWidget>
#include <QVBoxLayout>

PrefPaneExportViewController::PrefPaneExportViewController(PdSettings &settings, QWidget *parent)
    : PrefPane(parent)
    , m_tabs(new QTabWidget(this))
    , m_xml(new PrefPaneXMLViewController(settings, m_tabs))
    , m_csv(new PrefPaneCSVViewController(settings, m_tabs))
{
    setObjectName(QStringLiteral("exportPane"));
    m_tabs->setObjectName(QStringLiteral("exportFormats"));
    m_tabs->setAccessibleName(tr("Export formats"));
    m_tabs->addTab(m_csv, tr("&CSV"));
    m_tabs->addTab(m_xml, tr("&XML"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
}

void PrefPaneExportViewController::loadSettings()
{
    m_xml->loadSettings();
    m_csv->loadSettings();
}

void PrefPaneExportViewController::saveSettings()
{
    m_xml->saveSettings();
    m_csv->saveSettings();
}

bool PrefPaneExportViewController::canSwap()
{
    // Checks in tab order and stops at the first refusal, so the XML pane is not validated while
    // the CSV pane refuses.
    for (PrefPane *pane : {static_cast<PrefPane *>(m_csv), static_cast<PrefPane *>(m_xml)}) {
        if (!pane->canSwap()) {
            m_tabs->setCurrentWidget(pane);
            return false;
        }
    }
    return true;
}
