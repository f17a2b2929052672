#pragma once

#include "prefs/PrefPane.h"

class ExportFieldTableEditor;
class PdSettings;
class QComboBox;

// The CSV format: the columns of a row and the separator between them. Edits are kept until the pane
// is saved; a row that cannot be saved keeps the user on the pane.
class PrefPaneCSVViewController : public PrefPane
{
    Q_OBJECT

public:
    explicit PrefPaneCSVViewController(PdSettings &settings, QWidget *parent = nullptr);

    ExportFieldTableEditor *fieldEditor() const { return m_fields; }
    QComboBox *separatorChoice() const { return m_separator; }

    void loadSettings() override;
    void saveSettings() override;
    bool canSwap() override;
    void restoreCSVFormat();

private:
    PdSettings &m_settings;
    ExportFieldTableEditor *m_fields;
    QComboBox *m_separator;
};
