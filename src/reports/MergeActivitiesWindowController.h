#pragma once

#include "core/tracking/ActivityEditing.h"

#include <QDialog>

class ActivityTextView;
class QCheckBox;
class QLabel;

// The sheet that merges several activities into the one that starts last: it shows the merged text
// (which the user may change, with "@project" and "#task" completion), the "Total duration: " of all
// of them and the invoiced choice, which must be made when their marks disagree.
class MergeActivitiesWindowController : public QDialog
{
    Q_OBJECT

public:
    MergeActivitiesWindowController(ActivityEditing &editing, const QList<ActivityState> &activities,
                                    int durationFormat, QWidget *parent = nullptr);

    const ActivityChangeSet &savedChanges() const { return m_saved; }

    void saveActivity();
    void cancelAction();

    ActivityTextView *textView() const { return m_textView; }
    QLabel *durationLabel() const { return m_durationLabel; }
    QCheckBox *invoicedCheckBox() const { return m_invoicedCheckBox; }
    QLabel *errorLine() const { return m_errorLine; }

private:
    ActivityEditing &m_editing;
    QStringList m_uids;
    ActivityChangeSet m_saved;

    ActivityTextView *m_textView = nullptr;
    QString m_proposedText;
    QLabel *m_durationLabel = nullptr;
    QCheckBox *m_invoicedCheckBox = nullptr;
    QLabel *m_errorLine = nullptr;
};
