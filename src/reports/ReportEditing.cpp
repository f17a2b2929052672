/*
 * Carries out activity corrections in the report window. The constructor connects the window's
 * named actions to the command slots, and it connects double-clicks, selection changes and model
 * resets to editing and to updateActions. Each command gathers the uids of rows, passes them to
 * ActivityEditing, and hands the resulting Outcome to record. record either shows a failure alert
 * or pushes an ActivityUndoCommand onto the undo stack. Editing and merging open a sheet that
 * m_sheet tracks, and one only opens while m_sheet is empty; the sheet's accepted signal records
 * its changes. setActivityManager replaces the ActivityEditing and clears the undo history along
 * with it.
 */
#include "reports/ReportEditing.h"

#include "core/entities/Activity.h"
#include "core/settings/PdSettings.h"
#include "core/store/Context.h"
#include "core/tracking/ActivityManager.h"
#include "reports/ActivityUndoCommand.h"
#include "reports/EditActivityWindowController.h"
#include "reports/MergeActivitiesWindowController.h"
#include "reports/ReportTableModel.h"
#include "reports/ReportWindowController.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QUndoStack>

namespace {

// Both flags are set for a mixed set of rows, and both stay false for no rows.
struct InvoicedFacts
{
    bool someInvoiced = false;
    bool someNotInvoiced = false;
};

InvoicedFacts invoicedFacts(const ReportTableModel &model, const QList<int> &rows)
{
    InvoicedFacts facts;
    // Stops at the first row that makes both flags true, because later rows cannot change the
    // result.
    for (int row : rows) {
        (model.rowAt(row).invoiced ? facts.someInvoiced : facts.someNotInvoiced) = true;
        if (facts.someInvoiced && facts.someNotInvoiced)
            break;
    }
    return facts;
}

} // namespace

ReportEditing::ReportEditing(ReportWindowController &window, Context &context, Clock &clock)
    : QObject(&window)
    , m_window(window)
    , m_context(context)
    , m_clock(clock)
    , m_editing(std::make_unique<ActivityEditing>(context, clock))
{
    // Actions created by QUndoStack follow the stack's enabled state and command names by
    // themselves. Adding them to the window makes their shortcuts work anywhere in it.
    m_undoStack = new QUndoStack(this);
    m_undoAction = m_undoStack->createUndoAction(this, tr("&Undo"));
    m_undoAction->setObjectName(QStringLiteral("undo"));
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redoAction = m_undoStack->createRedoAction(this, tr("&Redo"));
    m_redoAction->setObjectName(QStringLiteral("redo"));
    m_redoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    m_window.addAction(m_undoAction);
    m_window.addAction(m_redoAction);

    // Each entry names a window action and the slot it triggers; the loop looks the action up,
    // shows it and connects it.
    const struct
    {
        const char *name;
        void (ReportEditing::*slot)();
    } commands[] = {
        {"newActivity", &ReportEditing::newActivity},
        {"editSelectedActivity", &ReportEditing::editSelectedActivity},
        {"mergeSelectedActivities", &ReportEditing::mergeSelectedActivities},
        {"deleteSelectedActivity", &ReportEditing::deleteSelectedActivity},
        {"setInvoicedSelected", &ReportEditing::setInvoicedSelected},
        {"setInvoicedAll", &ReportEditing::setInvoicedAll},
    };
    for (const auto &command : commands) {
        QAction *item = action(command.name);
        item->setVisible(true);
        connect(item, &QAction::triggered, this, command.slot);
    }
    // Made checkable so that the check mark can show the invoiced state; setInvoiced reads the
    // mark after triggering has flipped it.
    action("setInvoicedSelected")->setCheckable(true);
    action("setInvoicedAll")->setCheckable(true);
    connect(m_window.tableView(), &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { editRow(index.row()); });
    connect(m_window.tableView()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ReportEditing::updateActions);
    // A model reset replaces the rows, so the titles, marks and enabling are recomputed.
    connect(m_window.model(), &QAbstractItemModel::modelReset, this, &ReportEditing::updateActions);
    updateActions();
}

ReportEditing::~ReportEditing() = default;

void ReportEditing::setActivityManager(ActivityManager *manager)
{
    // A manager that works on a different context is treated as no manager at all.
    m_manager = manager && &manager->context() == &m_context ? manager : nullptr;
    m_editing = std::make_unique<ActivityEditing>(m_context, m_clock, m_manager);
    m_undoStack->clear();
}

QAction *ReportEditing::action(const char *name) const
{
    return m_window.action(QLatin1String(name));
}

QStringList ReportEditing::uidsOfRows(const QList<int> &rows) const
{
    QStringList uids;
    for (int row : rows)
        uids.append(m_window.model()->rowAt(row).uid);
    return uids;
}

QStringList ReportEditing::selectedUids() const
{
    return uidsOfRows(m_window.selectedRows());
}

QStringList ReportEditing::listedUids() const
{
    QStringList uids;
    for (const ReportRow &row : m_window.model()->rows())
        uids.append(row.uid);
    return uids;
}

QString ReportEditing::runningUid() const
{
    return m_manager && m_manager->currentActivity() ? m_manager->currentActivity()->uid() : QString();
}

QStringList ReportEditing::recentTexts() const
{
    QStringList texts;
    if (m_manager) {
        for (const RecentActivityItem &item : m_manager->recentActivities())
            texts.append(item.text());
    }
    return texts;
}

// ---- Commands ----

void ReportEditing::newActivity()
{
    // One sheet at a time. m_sheet is a QPointer, so it becomes null once the dialog object is
    // destroyed.
    if (m_sheet)
        return;
    const QStringList recent = recentTexts();
    auto *sheet = new EditActivityWindowController(*m_editing, std::nullopt, recent, &m_window);
    sheet->setConfirmation(m_confirmation);
    openSheet(sheet);
}

void ReportEditing::editSelectedActivity()
{
    const QList<int> rows = m_window.selectedRows();
    if (rows.size() == 1)
        editRow(rows.first());
}

void ReportEditing::editRow(int row)
{
    if (m_sheet || row < 0 || row >= m_window.model()->rowCount())
        return;
    // The state is loaded again by uid, so an activity removed after the list was drawn produces
    // an alert instead of a sheet.
    const std::optional<ActivityState> original = m_editing->state(m_window.model()->rowAt(row).uid);
    if (!original) {
        showFailure(ActivityEditing::translated(ActivityEditing::deletedMeanwhileMessage));
        return;
    }
    const QStringList recent = recentTexts();
    auto *sheet = new EditActivityWindowController(*m_editing, original, recent, &m_window);
    sheet->setConfirmation(m_confirmation);
    openSheet(sheet);
}

void ReportEditing::mergeSelectedActivities()
{
    const QStringList uids = selectedUids();
    if (m_sheet || uids.size() < 2)
        return;
    QList<ActivityState> states;
    // Every state must load. A single missing one cancels the whole merge with an alert.
    for (const QString &uid : uids) {
        const std::optional<ActivityState> state = m_editing->state(uid);
        if (!state) {
            showFailure(tr("Failed to load data ..."));
            return;
        }
        states.append(*state);
    }
    openSheet(new MergeActivitiesWindowController(*m_editing, states, m_window.model()->durationFormat(),
                                                  &m_window));
}

void ReportEditing::openSheet(QDialog *sheet)
{
    m_sheet = sheet;
    // Recording depends on the sheet's type: an edit sheet supplies its own change name, while a
    // merge uses a fixed one.
    connect(sheet, &QDialog::accepted, this, [this, sheet] {
        if (auto *edit = qobject_cast<EditActivityWindowController *>(sheet))
            record({QString(), edit->savedChanges()}, edit->savedChangeName());
        else if (auto *merge = qobject_cast<MergeActivitiesWindowController *>(sheet))
            record({QString(), merge->savedChanges()}, tr("Merge Activities"));
    });
    sheet->open();
}

void ReportEditing::deleteSelectedActivity()
{
    const QList<int> rows = m_window.selectedRows();
    if (rows.isEmpty())
        return;
    // The user is asked before anything is removed.
    if (!confirm(tr("Delete selected activities?"), tr("Deleted activities cannot be restored.")))
        return;
    // The running activity is dropped from the list silently. If it was the only one selected,
    // nothing happens.
    QStringList uids = uidsOfRows(m_window.selectedRows());
    uids.removeAll(runningUid()); // the running activity stays, without a message
    if (uids.isEmpty())
        return;
    // The first selected row is remembered so that a neighbour can be selected after the query
    // reruns. For example, with the first selected row at 4 and 8 rows left, row 3 is selected;
    // with the first at 9 and 8 rows left, the last row, 7, is selected; with the first at 0, row
    // 0 is selected.
    const int first = rows.first();
    record(m_editing->remove(uids), uids.size() == 1 ? tr("Delete Activity") : tr("Delete Activities"));
    m_window.performQuery();
    const int count = m_window.model()->rowCount();
    if (count > 0)
        m_window.tableView()->selectRow(first < count ? std::max(first - 1, 0) : count - 1);
}

void ReportEditing::setInvoicedSelected()
{
    setInvoiced(selectedUids(), action("setInvoicedSelected"));
}

void ReportEditing::setInvoicedAll()
{
    setInvoiced(listedUids(), action("setInvoicedAll"));
}

void ReportEditing::setInvoiced(const QStringList &uids, QAction *item)
{
    if (uids.isEmpty())
        return;
    // The action toggled its own mark on the way here: its state before was the opposite.
    const bool wasChecked = !item->isChecked();
    const bool invoiced = !wasChecked;
    record(m_editing->setInvoiced(uids, invoiced),
           invoiced ? tr("Mark as Invoiced") : tr("Mark as Not Invoiced"));
    updateActions();
}

void ReportEditing::toggleInvoiced()
{
    const QList<int> rows = m_window.selectedRows();
    if (rows.size() != 1)
        return;
    const ReportRow &row = m_window.model()->rowAt(rows.first());
    // The new value and the undo name both come from the row's current flag.
    record(m_editing->setInvoiced({row.uid}, !row.invoiced),
           row.invoiced ? tr("Mark as Not Invoiced") : tr("Mark as Invoiced"));
}

void ReportEditing::record(const ActivityEditing::Outcome &outcome, const QString &name)
{
    // A failed outcome pushes nothing. An outcome with no changes also pushes nothing, so the undo
    // history never receives an empty step.
    if (!outcome.ok()) {
        showFailure(outcome.message);
        return;
    }
    if (outcome.changes.isEmpty())
        return;
    // Any failure reported later through the command is shown with the same alert as here.
    m_undoStack->push(new ActivityUndoCommand(*m_editing, outcome.changes, name,
                                              [this](const QString &message) { showFailure(message); }));
}

void ReportEditing::showFailure(const QString &message)
{
    // Window-modal and non-blocking. The box deletes itself when it closes.
    auto *alert = new QMessageBox(QMessageBox::Warning, tr("The change could not be made"), message,
                                  QMessageBox::Ok, &m_window);
    alert->setObjectName(QStringLiteral("editingFailureAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

bool ReportEditing::confirm(const QString &message, const QString &informativeText)
{
    // An injected confirmation replaces the alert entirely.
    if (m_confirmation)
        return m_confirmation(message, informativeText);
    QMessageBox alert(QMessageBox::Warning, message, message, QMessageBox::NoButton, &m_window);
    alert.setObjectName(QStringLiteral("deleteActivitiesAlert"));
    alert.setInformativeText(informativeText);
    QPushButton *ok = alert.addButton(tr("OK"), QMessageBox::AcceptRole);
    alert.addButton(tr("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(ok);
    alert.setWindowModality(Qt::WindowModal);
    alert.exec();
    // The result is true only when OK was clicked; closing the alert any other way gives false.
    return alert.clickedButton() == ok;
}

// ---- Items and keys ----

void ReportEditing::updateActions()
{
    const ReportTableModel &model = *m_window.model();
    const QList<int> selected = m_window.selectedRows();
    const qsizetype n = selected.size();
    // Indexes of every listed row, used for the facts behind the "all activities" item.
    QList<int> all(model.rowCount());
    for (int row = 0; row < model.rowCount(); ++row)
        all[row] = row;

    action("newActivity")->setEnabled(true);
    action("editSelectedActivity")->setEnabled(n == 1);
    action("deleteSelectedActivity")->setEnabled(n >= 1);
    QAction *merge = action("mergeSelectedActivities");
    merge->setEnabled(n >= 2);
    merge->setText(n >= 2 ? tr("Merge %1 activities").arg(n) : tr("Merge (select at least 2 activities)"));

    QAction *selection = action("setInvoicedSelected");
    selection->setEnabled(n >= 1);
    selection->setChecked(false);
    const InvoicedFacts selectedFacts = invoicedFacts(model, selected);
    // For one selected activity, the mark shows its flag. For several with some invoiced, the item
    // is checked only when all of them are; in that case triggering it clears the mark and so
    // marks them as not invoiced. In every other case the item stays unchecked and triggering
    // marks them as invoiced. For example, with 3 selected and 2 of them invoiced, the text reads
    // "Is Invoiced" and the item is unchecked.
    if (n == 1) {
        selection->setText(selectedFacts.someInvoiced ? tr("Is invoiced (selected activity)")
                                                      : tr("Mark as invoiced (selected activity)"));
        selection->setChecked(selectedFacts.someInvoiced);
    } else if (n >= 2 && selectedFacts.someInvoiced) {
        selection->setText(tr("Is Invoiced (selected activities)"));
        selection->setChecked(!selectedFacts.someNotInvoiced);
    } else {
        selection->setText(tr("Mark as invoiced (selected activities)"));
    }

    QAction *listed = action("setInvoicedAll");
    listed->setEnabled(!all.isEmpty());
    listed->setChecked(false);
    const InvoicedFacts listedFacts = invoicedFacts(model, all);
    // Follows the same rule as the selection item, but over every listed row.
    if (listedFacts.someInvoiced) {
        listed->setText(tr("Is Invoiced (all activities)"));
        listed->setChecked(!listedFacts.someNotInvoiced);
    } else {
        listed->setText(tr("Mark as invoiced (all activities)"));
    }
}

bool ReportEditing::handleTableKey(QKeyEvent *event)
{
    // Any modifier other than Shift or the keypad flag leaves the key alone, so combinations such
    // as Ctrl+Z reach their shortcuts.
    if (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        deleteSelectedActivity();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        editSelectedActivity();
        return true;
    default:
        break;
    }
    // Compared by text, so Shift+I, which yields "I", does not match.
    if (event->text() == u"i") {
        toggleInvoiced();
        return true;
    }
    return false;
}

bool ReportEditing::handleCMDEnter()
{
    // Only an edit sheet that is visible and is the active window counts. A merge sheet, or no
    // sheet, gives false.
    auto *edit = qobject_cast<EditActivityWindowController *>(m_sheet.data());
    if (!edit || !edit->isVisible() || !edit->isActiveWindow())
        return false;
    edit->saveActivity();
    return true;
}
