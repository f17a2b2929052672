#pragma once

#include "core/PdError.h"
#include "core/report/ReportRow.h"
#include "export/ActivityFileImport.h"
#include "export/ActivityImporter.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class Context;
class ImportStore;
class ObjectStore;
class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QThread;
class QWidget;
class ReportWindowController;

// The import preview of a report window: an activities file read into a temporary store of its own
// ("pendulo.*" in the temporary folder, removed with the session), shown by the window, from which all or
// the selected activities are copied into the main store. The window asks for the file when it first comes
// to the front; the reading runs on a worker thread with its progress and a Cancel button above the list.
class ReportImportSession : public QObject
{
    Q_OBJECT

public:
    // A chosen file, or none when cancelled (replaces the open dialog: tests, scripted use).
    using ImportFileChooser = std::function<std::optional<QString>()>;

    // The temporary store the file is read into, removed when it goes; null (with the reason in `error`)
    // when it cannot be made.
    static std::unique_ptr<ImportStore> makeImportStore(Clock &clock, PdError *error);

    // `window` shows the preview's context and is the parent of the dialogs and alerts.
    ReportImportSession(std::unique_ptr<ImportStore> importStore, ObjectStore &mainStore,
                        ReportWindowController &window);
    ~ReportImportSession() override;

    // ---- Parts of the window, made while it builds its panes ----
    // The line above the list telling how the reading goes, with the progress and Cancel.
    QWidget *buildMessageBar(QWidget *parent);
    // "Import all activities" and "Import selected activity" in the window's bottom row.
    void buildImportButtons(QWidget *bar, QLayout *row);
    // Enables the buttons by what is read and selected.
    void updateImportButtons();
    // The window became the active one: the open dialog comes up the first time.
    void windowActivated();

    // ---- Reading ----
    void setImportFileChooser(ImportFileChooser chooser) { m_importFileChooser = std::move(chooser); }
    // Reads the file into the temporary store on a worker thread; importReadFinished() follows.
    // The format is told from the file's content unless one is named (a file-type choice in the dialog).
    void importActivitiesFromURL(const QString &filePath,
                                 ForeignImport::Format format = ForeignImport::Format::Unknown);
    bool isReading() const { return m_readThread != nullptr; }
    // The file could not be read: the preview lists nothing and imports nothing.
    bool readFailed() const { return m_importReadFailed; }
    // Stops the reading and closes the window.
    void cancelImportRead();
    // Waits for the worker thread after telling it to stop.
    void stopReading();

    // ---- Importing ----
    // Copies the selected, or all listed, activities into the main store and tells the result.
    void importOnlySelectedActivities(bool onlySelected);
    std::optional<ActivityImporter::Result> lastImportResult() const { return m_lastImportResult; }

    Context *importManagedObjectContext() const;
    QString importStoreFilePath() const;
    QPushButton *importAllButton() const { return m_importAllButton; }
    QPushButton *importSelectedButton() const { return m_importSelectedButton; }
    QLabel *importMessageLabel() const { return m_importMessage; }

Q_SIGNALS:
    // The file has been read (or failed, or the reading was cancelled).
    void importReadFinished(const ActivityFileImport::Result &result);
    // Activities were copied into the main store (or the copy failed).
    void activitiesImported(const ActivityImporter::Result &result);

private:
    void chooseImportFile();
    void openFileDialog();
    void showReading(const QString &filePath);
    void startReadThread(const QString &filePath, ForeignImport::Format format);
    void showReadProgress(qint64 done, qint64 total);
    void finishImportRead(const QString &filePath, const ActivityFileImport::Result &result);
    void showReadProblem(const QString &text);
    ActivityImporter::Result copyIntoMainStore(bool onlySelected, const ReportRows &rows);
    void showImportAlert(const ActivityImporter::Result &result);

    std::unique_ptr<ImportStore> m_importStore;
    ObjectStore &m_mainStore;
    ReportWindowController &m_window;

    bool m_showOpenPanel = true;
    ImportFileChooser m_importFileChooser;
    QThread *m_readThread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancelRead;
    bool m_importReadFailed = false;
    QWidget *m_importBar = nullptr;
    QLabel *m_importMessage = nullptr;
    QProgressBar *m_importProgress = nullptr;
    QPushButton *m_cancelReadButton = nullptr;
    QPushButton *m_importAllButton = nullptr;
    QPushButton *m_importSelectedButton = nullptr;
    std::optional<ActivityImporter::Result> m_lastImportResult;
};
