#pragma once

#include "prefs/PrefPane.h"

class ExportFieldTableEditor;
class PdSettings;

// The XML format: the attributes of each activity element. The four fixed ones come first and cannot
// be changed; the user adds, names and removes the others. Edits are kept until the pane is saved.
class PrefPaneXMLViewController : public PrefPane
{
    Q_OBJECT

public:
    explicit PrefPaneXMLViewController(PdSettings &settings, QWidget *parent = nullptr);

    ExportFieldTableEditor *fieldEditor() const { return m_fields; }

    void loadSettings() override;
    void saveSettings() override;
    bool canSwap() override;
    void restoreXMLFormat();

private:
    PdSettings &m_settings;
    ExportFieldTableEditor *m_fields;
};
