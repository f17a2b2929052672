/*
 * Runs the import preview. A temporary ImportStore holds the activities read from a file, the
 * report window lists them, and the user copies all of them or the selected ones into the main
 * store. The first activation of the window calls chooseImportFile, which uses an injected chooser
 * or a file dialog. importActivitiesFromURL then shows the message bar and starts a QThread that
 * reads into the import store; the thread posts progress back through queued calls and polls a
 * shared cancel flag. When the thread finishes, finishImportRead shows a summary or a problem,
 * reloads the sidebar and reruns the query. The import buttons stay disabled while a read runs or
 * after a failed one. buildMessageBar must come before a read, because showReading uses its
 * widgets.
 */
#include "reports/ReportImportSession.h"
#include "platform/Logging.h"

#include "core/entities/Activity.h"
#include "core/report/ReportQuery.h"
#include "core/store/Context.h"
#include "core/store/ObjectStore.h"
#include "export/ImportStore.h"
#include "reports/ReportSidebarItemsManager.h"
#include "reports/ReportTableModel.h"
#include "reports/ReportWindowController.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

// The texts are the report window's: they keep its translation context.

namespace {

// The minimum width of both import buttons.
constexpr int importButtonWidth = 190;

// The file name pattern for each format's dialog filter; an unknown format gets "*". The Watson
// frames pattern matches a file named frames, or one whose name ends in frames.
QString fileGlobOf(ForeignImport::Format format)
{
    switch (format) {
    case ForeignImport::Format::PenduloXml:
        return QStringLiteral("*.xml");
    case ForeignImport::Format::Timewarrior:
    case ForeignImport::Format::WatsonLog:
        return QStringLiteral("*.json");
    case ForeignImport::Format::Toggl:
        return QStringLiteral("*.csv");
    case ForeignImport::Format::Hamster:
        return QStringLiteral("*.db");
    case ForeignImport::Format::WatsonFrames:
        return QStringLiteral("frames *frames");
    case ForeignImport::Format::Unknown:
        break;
    }
    return QStringLiteral("*");
}

// Another tracker's entries that did not come along (open intervals, entries without an end), by count
// and example, and the format the file was read as.
QString notCarriedText(const ActivityFileImport::Result &result)
{
    // Nothing is added for the native XML format or for an unknown one.
    if (result.format == ForeignImport::Format::PenduloXml || result.format == ForeignImport::Format::Unknown)
        return {};
    QString text = QLatin1Char(' ') +
                   ReportWindowController::tr("Read as %1.").arg(ForeignImport::titleOf(result.format));
    if (result.notCarried > 0) {
        text += QLatin1Char(' ') + ReportWindowController::tr("%n entries could not be carried over", nullptr,
                                                              result.notCarried);
        if (!result.notCarriedExamples.isEmpty())
            text += QStringLiteral(": ") + result.notCarriedExamples.join(QStringLiteral("; "));
        text += QLatin1Char('.');
    }
    return text;
}

QString readProblem(const ActivityFileImport::Result &result, const QString &fileName)
{
    using Status = ActivityXMLReader::Status;
    switch (result.status) {
    // A foreign format with its own message passes that message on; otherwise the generic "cannot
    // be read" text is used.
    case Status::Unreadable:
        if (result.format != ForeignImport::Format::PenduloXml && !result.message.isEmpty())
            return ReportWindowController::tr("“%1” cannot be imported: %2").arg(fileName, result.message);
        return ReportWindowController::tr("“%1” cannot be read.").arg(fileName);
    case Status::NotXml:
        return ReportWindowController::tr("“%1” is not an activities file. %2.")
            .arg(fileName, result.message);
    case Status::WrongRoot:
        return ReportWindowController::tr("“%1” is not an activities file: its root element is not "
                                          "“activities”.")
            .arg(fileName);
    case Status::EntitiesRejected:
    case Status::TooDeep:
        return ReportWindowController::tr("“%1” cannot be imported: %2").arg(fileName, result.message);
    case Status::StoreFailed:
        return ReportWindowController::tr("The activities cannot be kept for the preview: %1")
            .arg(result.message);
    case Status::Ok:
    case Status::NoActivities:
        break;
    }
    return {};
}

QString readSummary(const ActivityFileImport::Result &result, const QString &fileName)
{
    // An empty file gets a short text, still followed by what was not carried over.
    if (result.activities == 0)
        return ReportWindowController::tr("“%1” holds no activities.").arg(fileName) + notCarriedText(result);
    QString text =
        ReportWindowController::tr("%n activities read from “%1”.", nullptr, result.activities).arg(fileName);
    if (result.skipped > 0)
        text += QLatin1Char(' ') +
                ReportWindowController::tr("%n elements without a valid start or end were left out.", nullptr,
                                           result.skipped);
    if (result.merged > 0)
        text += QLatin1Char(' ') +
                ReportWindowController::tr("%n elements repeated an earlier uid and replaced it.", nullptr,
                                           result.merged);
    return text + notCarriedText(result);
}

QPushButton *importButton(const QString &title, const QString &objectName, QWidget *bar)
{
    auto *button = new QPushButton(title, bar);
    button->setObjectName(objectName);
    button->setMinimumWidth(importButtonWidth);
    button->setEnabled(false);
    return button;
}

} // namespace

// The import files are removed when the store is destroyed. If the persistent store cannot be set
// up, the result is nullptr and the cause is written to error.
std::unique_ptr<ImportStore> ReportImportSession::makeImportStore(Clock &clock, PdError *error)
{
    auto importStore = std::make_unique<ImportStore>(clock);
    importStore->setRemoveFilesOnDestruction(true);
    if (!importStore->ensurePersistentStore(error))
        return nullptr;
    return importStore;
}

ReportImportSession::ReportImportSession(std::unique_ptr<ImportStore> importStore, ObjectStore &mainStore,
                                         ReportWindowController &window)
    : m_importStore(std::move(importStore))
    , m_mainStore(mainStore)
    , m_window(window)
{}

ReportImportSession::~ReportImportSession()
{
    // Waits for any read thread, because the thread's work captures this.
    stopReading();
}

Context *ReportImportSession::importManagedObjectContext() const
{
    return m_importStore->importManagedObjectContext();
}

QString ReportImportSession::importStoreFilePath() const
{
    return m_importStore->filePath();
}

// ---- Parts of the window ----

QWidget *ReportImportSession::buildMessageBar(QWidget *parent)
{
    // Hidden until a read starts.
    m_importBar = new QWidget(parent);
    m_importBar->setObjectName(QStringLiteral("importBar"));
    m_importBar->setAccessibleName(ReportWindowController::tr("Import file"));
    m_importMessage = new QLabel(m_importBar);
    m_importMessage->setObjectName(QStringLiteral("importMessage"));
    m_importMessage->setWordWrap(true);
    m_importMessage->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_importProgress = new QProgressBar(m_importBar);
    m_importProgress->setObjectName(QStringLiteral("importProgress"));
    m_importProgress->setAccessibleName(ReportWindowController::tr("Reading the file"));
    m_importProgress->setTextVisible(false);
    m_cancelReadButton = new QPushButton(ReportWindowController::tr("Cancel"), m_importBar);
    m_cancelReadButton->setObjectName(QStringLiteral("cancelImportRead"));
    m_cancelReadButton->setAccessibleName(ReportWindowController::tr("Cancel reading"));
    connect(m_cancelReadButton, &QPushButton::clicked, this, &ReportImportSession::cancelImportRead);
    auto *row = new QHBoxLayout(m_importBar);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(m_importMessage, 1);
    row->addWidget(m_importProgress);
    row->addWidget(m_cancelReadButton);
    m_importBar->hide();
    return m_importBar;
}

void ReportImportSession::buildImportButtons(QWidget *bar, QLayout *row)
{
    m_importAllButton = importButton(ReportWindowController::tr("Import all activities"),
                                     QStringLiteral("importAllActivitiesButton"), bar);
    connect(m_importAllButton, &QPushButton::clicked, this, [this] { importOnlySelectedActivities(false); });
    m_importSelectedButton = importButton(ReportWindowController::tr("Import selected activity"),
                                          QStringLiteral("importSelectedActivitiesButton"), bar);
    connect(m_importSelectedButton, &QPushButton::clicked, this,
            [this] { importOnlySelectedActivities(true); });
    row->addWidget(m_importAllButton);
    row->addWidget(m_importSelectedButton);
}

void ReportImportSession::updateImportButtons()
{
    // Does nothing until buildImportButtons has run.
    if (!m_importAllButton)
        return;
    // Ready means no read is running and the last read did not fail.
    const bool ready = !m_readThread && !m_importReadFailed;
    m_importAllButton->setEnabled(ready && m_window.model()->rowCount() > 0);
    const qsizetype selected = m_window.selectedRowIndexes().size();
    m_importSelectedButton->setEnabled(ready && selected > 0);
    m_importSelectedButton->setText(selected == 1 ? ReportWindowController::tr("Import selected activity")
                                                  : ReportWindowController::tr("Import selected activities"));
}

void ReportImportSession::windowActivated()
{
    if (!m_showOpenPanel)
        return;
    // Once, when the preview first comes to the front.
    m_showOpenPanel = false;
    QTimer::singleShot(0, this, &ReportImportSession::chooseImportFile);
}

// ---- Reading ----

void ReportImportSession::chooseImportFile()
{
    if (!m_importFileChooser) {
        openFileDialog();
        return;
    }
    // An injected chooser takes the dialog's place. When no file is chosen, the window closes,
    // since there is nothing to preview.
    const std::optional<QString> file = m_importFileChooser();
    if (file)
        importActivitiesFromURL(*file);
    else
        m_window.close();
}

void ReportImportSession::openFileDialog()
{
    auto *panel = new QFileDialog(&m_window, ReportWindowController::tr("Import Activities"));
    panel->setObjectName(QStringLiteral("importOpenPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // A Qt dialog: it is a sheet of the window and reachable through the accessibility interface.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    // The first filter lets the content tell the format; the others name one.
    QStringList filters{ReportWindowController::tr("Activities files (*.xml *.json *.csv *.db *frames)")};
    // formats runs parallel to filters: the filter at index i reads as formats[i]. The first and
    // last entries are Unknown, so the format is left to the file's content; the second filter
    // maps to the first named format.
    QList<ForeignImport::Format> formats{ForeignImport::Format::Unknown};
    for (const QString &name : ForeignImport::formatNames()) {
        const ForeignImport::Format format = ForeignImport::formatNamed(name);
        formats.append(format);
        filters.append(QStringLiteral("%1 (%2)").arg(ForeignImport::titleOf(format), fileGlobOf(format)));
    }
    filters.append(ReportWindowController::tr("All files (*)"));
    formats.append(ForeignImport::Format::Unknown);
    panel->setNameFilters(filters);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    panel->setDirectory(documents.isEmpty() ? QDir::homePath() : documents);
    panel->setWindowModality(Qt::WindowModal);
    connect(panel, &QFileDialog::fileSelected, this, [this, panel, filters, formats](const QString &file) {
        // A filter that cannot be found falls back to Unknown.
        const qsizetype chosen = filters.indexOf(panel->selectedNameFilter());
        importActivitiesFromURL(file, chosen < 0 ? ForeignImport::Format::Unknown : formats.at(chosen));
    });
    // No file, no preview.
    connect(panel, &QDialog::rejected, &m_window, &QWidget::close);
    panel->open();
}

void ReportImportSession::importActivitiesFromURL(const QString &filePath, ForeignImport::Format format)
{
    // A second file is ignored while a read is running.
    if (m_readThread)
        return;
    m_importReadFailed = false;
    showReading(filePath);
    startReadThread(filePath, format);
    updateImportButtons();
}

void ReportImportSession::showReading(const QString &filePath)
{
    m_importBar->show();
    m_importMessage->setText(ReportWindowController::tr("Reading “%1”…").arg(QFileInfo(filePath).fileName()));
    m_importMessage->setForegroundRole(QPalette::WindowText);
    // A 0–0 range shows a busy bar until the first progress report arrives.
    m_importProgress->setRange(0, 0);
    m_importProgress->show();
    m_cancelReadButton->show();
    m_cancelReadButton->setEnabled(true);
}

void ReportImportSession::startReadThread(const QString &filePath, ForeignImport::Format format)
{
    // Shared by the GUI and the reader thread. Once the flag is set, the progress callback returns
    // false.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancelRead = cancel;
    // The thread fills in the result; the finished handler reads it only after the thread has
    // ended.
    auto result = std::make_shared<ActivityFileImport::Result>();
    ObjectStore *store = m_importStore->store();
    // The session waits for the thread before it goes, so it is there for every report.
    m_readThread = QThread::create([this, filePath, store, cancel, result, format] {
        const auto progress = [this, cancel](qint64 done, qint64 total) {
            // Widgets may only be touched from the session's thread, so each progress report is
            // queued to it.
            QMetaObject::invokeMethod(
                this, [this, done, total] { showReadProgress(done, total); }, Qt::QueuedConnection);
            return !cancel->load();
        };
        *result = ActivityFileImport::readIntoStore(filePath, *store, progress, format);
    });
    connect(m_readThread, &QThread::finished, this, [this, filePath, result] {
        // After stopReading has already deleted and cleared the thread, a late finished signal is
        // ignored.
        if (!m_readThread)
            return;
        // deleteLater is used because this code runs inside the thread's own finished signal.
        m_readThread->deleteLater();
        m_readThread = nullptr;
        finishImportRead(filePath, *result);
    });
    m_readThread->start();
}

void ReportImportSession::showReadProgress(qint64 done, qint64 total)
{
    // Ignores reports that arrive after the thread is gone, and reports with an unknown total.
    if (!m_readThread || total <= 0)
        return;
    // Lines can outnumber an int: shown in thousandths.
    m_importProgress->setRange(0, 1000);
    // The product is computed as qint64: for example, 2,500,000 done of 10,000,000 gives 250.
    m_importProgress->setValue(int(done * 1000 / total));
}

void ReportImportSession::finishImportRead(const QString &filePath, const ActivityFileImport::Result &result)
{
    m_importProgress->hide();
    m_cancelReadButton->hide();
    // A cancelled read tells listeners and closes the preview without a message.
    if (result.cancelled) {
        Q_EMIT importReadFinished(result);
        m_window.close();
        return;
    }
    const QString fileName = QFileInfo(filePath).fileName();
    if (result.ok())
        m_importMessage->setText(readSummary(result, fileName));
    else
        showReadProblem(readProblem(result, fileName));
    // The accessible name follows the text, so a screen reader reads what happened.
    m_importMessage->setAccessibleName(m_importMessage->text());
    // The sidebar and the list are refreshed so the preview shows what was read.
    m_window.sidebarItemsManager()->forceDataReload();
    m_window.performQuery();
    Q_EMIT importReadFinished(result);
}

void ReportImportSession::showReadProblem(const QString &text)
{
    // This flag keeps the import buttons disabled until the next read starts.
    m_importReadFailed = true;
    m_importMessage->setText(text);
    QPalette palette = m_importMessage->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    m_importMessage->setPalette(palette);
    qCWarning(lcReportWindow, "Import preview: %s", qUtf8Printable(text));
}

void ReportImportSession::cancelImportRead()
{
    // Only sets the flag. The thread ends on its own, and finishImportRead handles
    // result.cancelled.
    if (m_cancelRead)
        m_cancelRead->store(true);
    if (m_cancelReadButton)
        m_cancelReadButton->setEnabled(false);
}

void ReportImportSession::stopReading()
{
    if (!m_readThread)
        return;
    if (m_cancelRead)
        m_cancelRead->store(true);
    // Blocks until the thread ends. The thread is then deleted directly, and the finished handler,
    // finding the pointer null, does nothing.
    m_readThread->wait();
    delete m_readThread;
    m_readThread = nullptr;
}

// ---- Importing ----

void ReportImportSession::importOnlySelectedActivities(bool onlySelected)
{
    // Nothing is copied while a read runs or after a failed read.
    if (m_readThread || m_importReadFailed)
        return;
    const ReportTableModel &model = *m_window.model();
    ReportRows rows;
    if (onlySelected) {
        for (int row : m_window.selectedRowIndexes())
            rows.append(model.rowAt(row));
    } else {
        rows = model.rows();
    }
    if (rows.isEmpty())
        return;
    const ActivityImporter::Result result = copyIntoMainStore(onlySelected, rows);
    m_lastImportResult = result;
    showImportAlert(result);
    Q_EMIT activitiesImported(result);
}

ActivityImporter::Result ReportImportSession::copyIntoMainStore(bool onlySelected, const ReportRows &rows)
{
    Context &context = *importManagedObjectContext();
    // Nothing narrows the preview: the whole store is copied a batch at a time.
    if (!onlySelected && context.count(EntityType::Activity).valueOr(-1) == m_window.model()->rowCount())
        return ActivityImporter::importStore(*m_importStore->store(), m_mainStore);
    PdError error;
    // Otherwise the rows are mapped back to their activities. An error here produces a result that
    // carries only that error.
    const QList<Activity *> activities = ReportQuery::activitiesOf(context, rows, &error);
    if (!error)
        return ActivityImporter::importActivities(activities, m_mainStore);
    ActivityImporter::Result result;
    result.error = error;
    return result;
}

void ReportImportSession::showImportAlert(const ActivityImporter::Result &result)
{
    auto *alert =
        new QMessageBox(result.ok() ? QMessageBox::Information : QMessageBox::Critical,
                        ReportWindowController::tr("Activity import!"),
                        ReportWindowController::tr("Activity import!"), QMessageBox::NoButton, &m_window);
    alert->setObjectName(QStringLiteral("importAlert"));
    if (result.ok()) {
        // For example, 12 imported with 5 overwritten reads "7 new, 5 overwriting stored ones".
        alert->setInformativeText(ReportWindowController::tr("Imported %1 activities").arg(result.count) +
                                  QLatin1Char('\n') +
                                  ReportWindowController::tr("%1 new, %2 overwriting stored ones")
                                      .arg(result.count - result.overwritten)
                                      .arg(result.overwritten));
    } else {
        alert->setInformativeText(ReportWindowController::tr("Error occurred!"));
        alert->setDetailedText(result.error.description);
        qCWarning(lcReportWindow, "Import failed: %s", qUtf8Printable(result.error.toString()));
    }
    alert->addButton(ReportWindowController::tr("Ok"), QMessageBox::AcceptRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Application-modal, so it blocks every window until it is dismissed. It deletes itself when
    // closed.
    alert->setWindowModality(Qt::ApplicationModal);
    alert->open();
}
