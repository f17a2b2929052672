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
    const ActivityEditing::Outcome outcome = m_editing.apply(inverseOf(m_changes));
    if (!outcome.ok()) {
        setObsolete(true);
        if (m_reportFailure)
            m_reportFailure(outcome.message);
        return;
    }
    m_changes = inverseOf(outcome.changes);
}

void ActivityUndoCommand::redo()
{
    if (m_saved) {
        m_saved = false;
        return;
    }
    const ActivityEditing::Outcome outcome = m_editing.apply(m_changes);
    if (!outcome.ok()) {
        setObsolete(true);
        if (m_reportFailure)
            m_reportFailure(outcome.message);
        return;
    }
    m_changes = outcome.changes;
}
