/*
 * Builds the CSV tab from a field table editor, seeded with the default CSV format, and an
 * editable separator box, and fills both from the settings during construction. Edits stay in the
 * widgets until saveSettings, which first ends any open cell edit and then writes the fields and
 * the separator only where they differ from what ExportFormatSettings holds. canSwap hands over to
 * the editor's validation.
 */
#include "prefs/PrefPaneCSVViewController.h"

#include "core/settings/PdSettings.h"
#include "export/ExportFormatSettings.h"
#include "prefs/ExportFieldTableEditor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

PrefPaneCSVViewController::PrefPaneCSVViewController(PdSettings &settings, QWidget *parent)
    : PrefPane(parent)
    , m_settings(settings)
    , m_fields(new ExportFieldTableEditor(CSVTokenField::CSVMode, ExportFormatSettings::getDefaultCSVFormat(),
                                          this))
    , m_separator(new QComboBox(this))
{
    setObjectName(QStringLiteral("csvPane"));
    m_separator->setObjectName(QStringLiteral("csvSeparator"));
    m_separator->setAccessibleName(tr("Field separator"));
    // Editable with NoInsert: a typed separator is read back through currentText but is never
    // added to the list.
    m_separator->setEditable(true);
    m_separator->setInsertPolicy(QComboBox::NoInsert);
    m_separator->addItems(
        {QStringLiteral(";"), QStringLiteral(","), QStringLiteral("{TAB}"), QStringLiteral("|")});
    m_separator->setToolTip(tr("Any text; {TAB} stands for a tab."));

    auto *intro = new QLabel(tr("Each row below is one column of the exported file, in this order."), this);
    intro->setWordWrap(true);
    auto *separatorLabel = new QLabel(tr("Field &separator:"), this);
    separatorLabel->setBuddy(m_separator);
    auto *form = new QFormLayout;
    form->addRow(separatorLabel, m_separator);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_fields, 1);
    layout->addLayout(form);
    // Runs last, after the editor and the separator box exist.
    loadSettings();
}

void PrefPaneCSVViewController::loadSettings()
{
    ExportFormatSettings formats(m_settings);
    m_fields->setFields(formats.getCSVFormat());
    m_separator->setEditText(formats.csvSeparatorText());
}

void PrefPaneCSVViewController::saveSettings()
{
    // Without this, text still open in a cell editor would be missing from fields() and would not
    // be saved.
    m_fields->commitEdit();
    ExportFormatSettings formats(m_settings);
    const QList<CSVTokenField> fields = m_fields->fields();
    // Compared before writing, so an unchanged format is not written again.
    if (fields != formats.getCSVFormat())
        formats.setCSVFormat(fields);
    const QString separator = m_separator->currentText();
    // The comparison uses the same text form that loadSettings put into the box, so an unchanged
    // separator is not rewritten.
    if (separator != formats.csvSeparatorText())
        m_settings.setCsvFieldSeparator(separator);
}

bool PrefPaneCSVViewController::canSwap()
{
    return m_fields->validate();
}

void PrefPaneCSVViewController::restoreCSVFormat()
{
    m_fields->restoreDefaultFields();
}
