/*
 * Keeps an export format choice and a save dialog's file name in step. The combo box lists the
 * formats from PDFileExportFormatCollection. Picking one, or calling setExportFormat, stores the
 * format, selects it in the box, sets the dialog's default suffix and swaps the extension of the
 * name typed so far. setSavePanel attaches the dialog and places this widget under its grid when
 * its layout is one; it can be called before or after the format is set. Formats whose extension
 * is null are ignored.
 */
#include "reports/PDFileExportOptionsViewController.h"

#include "export/PDFileExportFormatCollection.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

PDFileExportOptionsViewController::PDFileExportOptionsViewController(QWidget *parent)
    : QWidget(parent)
{
    auto *label = new QLabel(tr("&Format:"), this);
    m_formatChoice = new QComboBox(this);
    m_formatChoice->setAccessibleName(tr("Export format"));
    label->setBuddy(m_formatChoice);
    for (const PDFixedCollectionItem &item : PDFileExportFormatCollection::displayItems())
        m_formatChoice->addItem(item.title(), int(item.value()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label);
    row->addWidget(m_formatChoice);
    row->addStretch();
    connect(m_formatChoice, &QComboBox::currentIndexChanged, this,
            [this](int index) { setExportFormat(m_formatChoice->itemData(index).toInt()); });
    // Shows the initial format; if its index differs from the first item's, the connection above
    // calls setExportFormat with the value already held, which emits nothing.
    m_formatChoice->setCurrentIndex(m_formatChoice->findData(m_exportFormat));
}

void PDFileExportOptionsViewController::setExportFormat(int format)
{
    if (PDFileExportFormatCollection::fileExtension(format).isNull())
        return;
    const bool changed = format != m_exportFormat;
    // Stored before the box is moved, so the nested call made through currentIndexChanged sees no
    // change and the signal is emitted once, by this outer call.
    m_exportFormat = format;
    m_formatChoice->setCurrentIndex(m_formatChoice->findData(format));
    updatePanel();
    if (changed)
        Q_EMIT exportFormatChanged(format);
}

void PDFileExportOptionsViewController::setSavePanel(QFileDialog *panel)
{
    m_savePanel = panel;
    if (!panel)
        return;
    // A Qt file dialog lays out its parts in a grid: the choice goes below them.
    if (auto *grid = qobject_cast<QGridLayout *>(panel->layout()))
        grid->addWidget(this, grid->rowCount(), 0, 1, grid->columnCount());
    updatePanel();
}

QString PDFileExportOptionsViewController::withExtension(const QString &fileName, int format)
{
    const QString extension = PDFileExportFormatCollection::fileExtension(format);
    if (extension.isNull() || fileName.isEmpty())
        return fileName;
    const QFileInfo info(fileName);
    // Only the last suffix goes: "archive.tar.gz" keeps "archive.tar", and "notes", having none,
    // keeps its whole name.
    const QString stem = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return stem + QLatin1Char('.') + extension;
}

void PDFileExportOptionsViewController::updatePanel()
{
    if (!m_savePanel)
        return;
    const QString extension = PDFileExportFormatCollection::fileExtension(m_exportFormat);
    m_savePanel->setDefaultSuffix(extension);
    // The name typed so far, if any, keeps its stem and takes the new extension.
    const QString typed = m_savePanel->selectedFiles().value(0);
    const QFileInfo typedInfo(typed);
    // A selected directory is left alone; only the bare file name is passed, so the dialog stays
    // in its folder.
    if (!typed.isEmpty() && !typedInfo.isDir())
        m_savePanel->selectFile(withExtension(typedInfo.fileName(), m_exportFormat));
}
