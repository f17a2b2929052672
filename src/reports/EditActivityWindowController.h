#pragma once

#include "core/tracking/ActivityEditing.h"

#include <QDialog>

#include <functional>
#include <optional>

class Clock;
class PdDatePicker;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The sheet that adds an activity or edits one: start and end, text, invoiced mark, and for an
// existing activity a delete button. The values stay in the sheet until Save; Save and delete go
// through the editing operations, and a refusal (the rules, or a change made meanwhile elsewhere) shows
// in the sheet's error line and keeps the sheet open.
class EditActivityWindowController : public QDialog
{
    Q_OBJECT

public:
    // Asks the user to confirm a deletion; true to delete.
    using Confirmation = std::function<bool(const QString &message, const QString &informativeText)>;

    // Without `original` the sheet adds a new activity from now to now.
    EditActivityWindowController(ActivityEditing &editing, Clock &clock,
                                 const std::optional<ActivityState> &original, const QStringList &recentTexts,
                                 QWidget *parent = nullptr);

    bool isNewActivity() const { return !m_original; }
    // What Save or delete stored, for undo; empty before.
    const ActivityChangeSet &savedChanges() const { return m_saved; }
    // What the saved change was ("Add Activity", "Edit Activity", "Delete Activity").
    QString savedChangeName() const { return m_savedChangeName; }
    void setConfirmation(Confirmation confirmation) { m_confirmation = std::move(confirmation); }

    void saveActivity();
    void cancelAction();
    void deleteActivity();
    void setPreviousActivity(const QString &text);

    PdDatePicker *startPicker() const { return m_startPicker; }
    PdDatePicker *endPicker() const { return m_endPicker; }
    QPlainTextEdit *textView() const { return m_textView; }
    QCheckBox *invoicedCheckBox() const { return m_invoicedCheckBox; }
    QLabel *errorLine() const { return m_errorLine; }
    QPushButton *deleteButton() const { return m_deleteButton; }

private:
    void showRecentActivities();
    void finishWith(const ActivityEditing::Outcome &outcome, const QString &changeName);

    ActivityEditing &m_editing;
    std::optional<ActivityState> m_original;
    QStringList m_recentTexts;
    Confirmation m_confirmation;
    ActivityChangeSet m_saved;
    QString m_savedChangeName;

    PdDatePicker *m_startPicker = nullptr;
    PdDatePicker *m_endPicker = nullptr;
    QPlainTextEdit *m_textView = nullptr;
    QToolButton *m_recentButton = nullptr;
    QCheckBox *m_invoicedCheckBox = nullptr;
    QLabel *m_errorLine = nullptr;
    QPushButton *m_deleteButton = nullptr;
};
