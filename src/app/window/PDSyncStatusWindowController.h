#pragma once

#include <QDialog>

#include <memory>

class PDSyncService;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The sync status window: a busy indicator and the run's progress while it goes, a button that cancels
// it and then closes the window, and after the end the run's log behind "Show Details". The window keeps
// the run it shows alive and stops observing it when it goes away (it deletes itself when closed).
class PDSyncStatusWindowController : public QDialog
{
    Q_OBJECT

public:
    explicit PDSyncStatusWindowController(QWidget *parent = nullptr);
    ~PDSyncStatusWindowController() override;

    // Shows this run: its progress while it runs, its outcome once it has ended. Without a run the
    // window waits with "Initializing sync service...".
    void setSyncService(std::shared_ptr<PDSyncService> service);
    PDSyncService *syncService() const { return m_service.get(); }

    void onCancelButton();
    void onCloseButton();
    void onDetailsButton();

    // What the window shows, for tests and assistive technology.
    QString statusText() const;
    bool isSpinning() const;
    QString detailsText() const;

private:
    void showProgress(const QString &message);
    void endDisplay(const QString &message);
    void observe();

    std::shared_ptr<PDSyncService> m_service;
    QProgressBar *m_spinner;
    QLabel *m_statusLabel;
    QPushButton *m_button;
    QPushButton *m_detailsButton;
    QPlainTextEdit *m_details;
    QString m_log;
    bool m_ended = false;
};
