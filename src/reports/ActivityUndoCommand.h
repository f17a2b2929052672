#pragma once

#include "core/tracking/ActivityEditing.h"

#include <QUndoCommand>

#include <functional>
#include <optional>

// One saved change of activities on the report window's undo stack. It is pushed after the change was
// saved, so its first redo does nothing; later undos and redos apply the change set backwards and
// forwards. A step that cannot be applied any more (the activities changed meanwhile) is reported and
// dropped from the stack.
class ActivityUndoCommand : public QUndoCommand
{
public:
    using FailureReport = std::function<void(const QString &message)>;

    ActivityUndoCommand(ActivityEditing &editing, const ActivityChangeSet &saved, const QString &text,
                        FailureReport reportFailure);

    void undo() override;
    void redo() override;

private:
    // The change set as applied, or none when it cannot be applied (reported, and the step dropped).
    std::optional<ActivityChangeSet> apply(const ActivityChangeSet &changes);

    ActivityEditing &m_editing;
    ActivityChangeSet m_changes;
    FailureReport m_reportFailure;
    bool m_saved = true;
};
