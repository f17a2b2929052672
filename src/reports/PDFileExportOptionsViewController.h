#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

class QComboBox;

// The format choice below the export save dialog: XML or CSV. The dialog's file name keeps the
// extension of the chosen format ("report.csv" becomes "report.xml" when XML is chosen).
class PDFileExportOptionsViewController : public QWidget
{
    Q_OBJECT

public:
    explicit PDFileExportOptionsViewController(QWidget *parent = nullptr);

    // 0 CSV, 1 XML. Other values change nothing.
    int exportFormat() const { return m_exportFormat; }
    void setExportFormat(int format);
    // The dialog whose file name follows the format; the widget is placed in it when it is a Qt dialog.
    void setSavePanel(QFileDialog *panel);
    QFileDialog *savePanel() const { return m_savePanel; }

    QComboBox *formatChoice() const { return m_formatChoice; }

    // `fileName` with its extension replaced by (or, without one, extended by) the format's.
    static QString withExtension(const QString &fileName, int format);

Q_SIGNALS:
    void exportFormatChanged(int format);

private:
    void updatePanel();

    QComboBox *m_formatChoice = nullptr;
    QPointer<QFileDialog> m_savePanel;
    int m_exportFormat = 1;
};
