#pragma once

#include "core/tracking/ActivityEditing.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class Activity;
class ActivityTextView;
class Context;
class PdDatePicker;
class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

// The sheet that adds an activity or edits one: start and end, text (with "@project" and "#task"
// completion), invoiced mark, and for an existing activity a delete button.
//
// The sheet edits the activity in a store context of its own, so nothing of it reaches the editing
// context (the report's, the main one) before Save; Cancel drops that context. Save checks the rules
// and that the stored activity is still the one the sheet opened (a sync run or the command line may
// have changed or deleted it meanwhile), then saves the sheet's context in one transaction, and the
// store merges that save into the other contexts. The running activity is the exception: it belongs
// to the activity manager, so its edit is applied there under the tracking rules. A refusal shows in
// the sheet's error line and keeps the sheet open.
class EditActivityWindowController : public QDialog
{
    Q_OBJECT

public:
    // Asks the user to confirm a deletion; true to delete.
    using Confirmation = std::function<bool(const QString &message, const QString &informativeText)>;

    // Without `original` the sheet adds a new activity from now to now.
    EditActivityWindowController(ActivityEditing &editing, const std::optional<ActivityState> &original,
                                 const QStringList &recentTexts, QWidget *parent = nullptr);
    ~EditActivityWindowController() override;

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
    ActivityTextView *textView() const { return m_textView; }
    QCheckBox *invoicedCheckBox() const { return m_invoicedCheckBox; }
    QLabel *errorLine() const { return m_errorLine; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    // The sheet's own context and the activity edited in it (null when it could not be loaded).
    Context &context() const { return *m_context; }
    Activity *activity() const { return m_activity; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Activity *loadActivity();
    void buildControls(const QStringList &recentTexts);
    void bindControls();
    QString checkStoredActivity() const;
    ActivityEditing::Outcome saveOwnContext();
    void showRecentActivities();
    void finishWith(const ActivityEditing::Outcome &outcome, const QString &changeName);

    ActivityEditing &m_editing;
    std::unique_ptr<Context> m_context;
    std::optional<ActivityState> m_original;
    Activity *m_activity = nullptr;
    QStringList m_recentTexts;
    Confirmation m_confirmation;
    ActivityChangeSet m_saved;
    QString m_savedChangeName;

    PdDatePicker *m_startPicker = nullptr;
    PdDatePicker *m_endPicker = nullptr;
    ActivityTextView *m_textView = nullptr;
    QToolButton *m_recentButton = nullptr;
    QCheckBox *m_invoicedCheckBox = nullptr;
    QLabel *m_errorLine = nullptr;
    QPushButton *m_deleteButton = nullptr;
};
