/*
 * Edits the attributes of the XML export through an ExportFieldTableEditor in XML mode.
 * loadSettings fills the editor from the stored XML format, saveSettings writes the editor's
 * fields back only when they differ, and canSwap lets the pane be left only when the editor
 * validates. Edits stay in the editor until saveSettings runs.
 */
#include "prefs/PrefPaneXMLViewController.h"

#include "core/settings/PdSettings.h"
#include "export/ExportFormatSettings.h"
#include "prefs/ExportFieldTableEditor.h"

#include <QLabel>
#include <QVBoxLayout>

PrefPaneXMLViewController::PrefPaneXMLViewController(PdSettings &settings, QWidget *parent)
    : PrefPane(parent)
    , m_settings(settings)
    , m_fields(new ExportFieldTableEditor(CSVTokenField::XMLMode, ExportFormatSettings::getDefaultXMLFormat(),
                                          this))
{
    setObjectName(QStringLiteral("xmlPane"));
    auto *intro = new QLabel(tr("Each row is one attribute of every exported activity. Names are trimmed, "
                                "inner spaces become \"-\", and \"uid\", \"from\" and \"to\" are taken."),
                             this);
    intro->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_fields, 1);
    // Fills the table with the stored format as soon as the pane exists.
    loadSettings();
}

void PrefPaneXMLViewController::loadSettings()
{
    m_fields->setFields(ExportFormatSettings(m_settings).getXMLFormat());
}

void PrefPaneXMLViewController::saveSettings()
{
    // Called before fields() is read, so the fields taken reflect the editor's latest state.
    m_fields->commitEdit();
    ExportFormatSettings formats(m_settings);
    const QList<CSVTokenField> fields = m_fields->fields();
    // Unchanged fields are not written, so an untouched pane stores nothing.
    if (fields != formats.getXMLFormat())
        formats.setXMLFormat(fields);
}

bool PrefPaneXMLViewController::canSwap()
{
    // Leaving the pane is refused while the editor's validation fails.
    return m_fields->validate();
}

void PrefPaneXMLViewController::restoreXMLFormat()
{
    // Only the editor is reset; nothing is stored until saveSettings runs.
    m_fields->restoreDefaultFields();
}
