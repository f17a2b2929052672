#pragma once

#include <QDateTime>
#include <QDialog>

class Clock;
class PdSettings;
class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

// Asks what to do with the time the user was away: "Subtract idle time and stop", "Subtract idle time
// and continue" (the confirming button), or "Continue" (keep it). The choice is preselected from the
// `defaultIdleAction` setting and remembered there when confirmed. The label counts the idle minutes
// from the idle start, once a minute, for as long as the question waits. Finishes with the action code:
// 0 keep, 1 subtract and stop, 2 subtract and continue.
class IdleTimePromptWindowController : public QDialog
{
    Q_OBJECT

public:
    static constexpr int counterIntervalMs = 60000;

    IdleTimePromptWindowController(const QDateTime &idleFromDate, PdSettings &settings, Clock &clock,
                                   QWidget *parent = nullptr);

    QDateTime idleFromDate() const { return m_idleFromDate; }
    int selectedIdleAction() const { return m_selectedIdleAction; }
    void setSelectedIdleAction(int action);
    // The confirming button's title for the action: "Continue", "Subtract and stop", "Subtract and continue".
    static QString titleForAction(int action);
    static QString idleTimeText(qint64 minutes); // "You have been idle for %ld minutes"

    QString idleTimeLabelText() const;
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QRadioButton *actionButton(int action) const;
    QTimer *idleCounterTimer() const { return m_idleCounterTimer; }

public Q_SLOTS:
    void onOkButton();
    void onCancelButton();
    void updateIdleTime();

private:
    void notifyDelegateAction(int action);

    QDateTime m_idleFromDate;
    PdSettings &m_settings;
    Clock &m_clock;
    int m_selectedIdleAction = 1;
    QLabel *m_idleTimeLabel = nullptr;
    QButtonGroup *m_actions = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QTimer *m_idleCounterTimer = nullptr;
};
