#pragma once

#include "core/tracking/ActivityEditing.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class ActivityManager;
class Clock;
class Context;
class QAction;
class QDialog;
class QKeyEvent;
class QUndoStack;
class ReportWindowController;

// The report window's corrections: adding, editing, merging, deleting and marking activities as
// invoiced, their menu items and keys, and the window's undo history of them (empty when the window
// opens).
class ReportEditing : public QObject
{
    Q_OBJECT

public:
    using Confirmation = std::function<bool(const QString &message, const QString &informativeText)>;

    ReportEditing(ReportWindowController &window, Context &context, Clock &clock);
    ~ReportEditing() override;

    // The running activity then follows the tracking rules (the manager must work on the same context).
    void setActivityManager(ActivityManager *manager);
    // Replaces the confirmation alerts (tests, scripted use).
    void setConfirmation(Confirmation confirmation) { m_confirmation = std::move(confirmation); }

    QUndoStack *undoStack() const { return m_undoStack; }
    QAction *undoAction() const { return m_undoAction; }
    QAction *redoAction() const { return m_redoAction; }
    // The open edit or merge sheet, if any.
    QDialog *sheet() const { return m_sheet; }

    void newActivity();
    void editSelectedActivity();
    void editRow(int row);
    void deleteSelectedActivity();
    void mergeSelectedActivities();
    // Marks the set as invoiced, or as not invoiced when the item's check mark is on.
    void setInvoicedSelected();
    void setInvoicedAll();
    // Flips the invoiced mark of the one selected activity.
    void toggleInvoiced();

    // Titles, check marks and enabling of the items, for the current selection and list.
    void updateActions();
    // Delete, Backspace, "i" and Return in the table; true when the key was used.
    bool handleTableKey(QKeyEvent *event);
    // Saves an open edit sheet (Ctrl+Return); false when none is open.
    bool handleCMDEnter();

private:
    QAction *action(const char *name) const;
    QStringList uidsOfRows(const QList<int> &rows) const;
    QStringList selectedUids() const;
    QStringList listedUids() const;
    QString runningUid() const;
    QStringList recentTexts() const;
    void setInvoiced(const QStringList &uids, QAction *item);
    void record(const ActivityEditing::Outcome &outcome, const QString &name);
    void showFailure(const QString &message);
    bool confirm(const QString &message, const QString &informativeText);
    void openSheet(QDialog *sheet);

    ReportWindowController &m_window;
    Context &m_context;
    Clock &m_clock;
    ActivityManager *m_manager = nullptr;
    std::unique_ptr<ActivityEditing> m_editing;
    QUndoStack *m_undoStack = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QPointer<QDialog> m_sheet;
    Confirmation m_confirmation;
};
