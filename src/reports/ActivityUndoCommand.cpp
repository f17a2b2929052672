/*
 * Makes one applied activity change set undoable. m_changes always holds the set as last applied
 * forwards: undo applies its inverse, and redo applies it again. Each time, what ActivityEditing
 * actually applied is kept.
 */
#include "reports/ActivityUndoCommand.h"

ActivityUndoCommand::ActivityUndoCommand(ActivityEditing &editing, const ActivityChangeSet &saved,
                                         const QString &text, FailureReport reportFailure)
    : QUndoCommand(text)
    , m_editing(editing)
    , m_changes(saved)
    , m_reportFailure(std::move(reportFailure))
{}

void ActivityUndoCommand::undo()
{
    if (const std::optional<ActivityChangeSet> applied = apply(inverseOf(m_changes)))
        m_changes = inverseOf(*applied);
}

void ActivityUndoCommand::redo()
{
    if (m_saved) {
        m_saved = false;
        return;
    }
    if (const std::optional<ActivityChangeSet> applied = apply(m_changes))
        m_changes = *applied;
}

std::optional<ActivityChangeSet> ActivityUndoCommand::apply(const ActivityChangeSet &changes)
{
    ActivityEditing::Outcome outcome = m_editing.apply(changes);
    if (outcome.ok())
        return std::move(outcome.changes);
    setObsolete(true);
    if (m_reportFailure)
        m_reportFailure(outcome.message);
    return std::nullopt;
}
