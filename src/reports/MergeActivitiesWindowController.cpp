/*
 * Prepares and saves a merge of several activities. The constructor orders them by start, newest
 * first, and records their uids in that order. It sums their durations to whole seconds, proposes
 * a merged text and sets the invoiced box from their marks. saveActivity hands
 * ActivityEditing::merge the uids, an invoiced choice only when one was made, and a text only when
 * the user changed the proposal. A refusal stays in the error line; success keeps the change set
 * for undo and accepts.
 */
#include "reports/MergeActivitiesWindowController.h"

#include "core/time/DateHelpers.h"
#include "core/time/PDDurationTransformer.h"
#include "core/tracking/ActivityManager.h"
#include "widgets/ActivityTextView.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

MergeActivitiesWindowController::MergeActivitiesWindowController(ActivityEditing &editing,
                                                                 const QList<ActivityState> &activities,
                                                                 int durationFormat, QWidget *parent)
    : QDialog(parent)
    , m_editing(editing)
{
    setObjectName(QStringLiteral("MergeActivitiesWindowController"));
    setWindowTitle(tr("Merge Activities"));
    setAccessibleName(windowTitle());
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);

    QList<ActivityState> newestFirst = activities;
    // Stable sort, descending by start: m_uids begins with the latest start, and activities with
    // equal starts keep the order they were given in.
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const ActivityState &a, const ActivityState &b) { return a.timeFrom > b.timeFrom; });
    qint64 totalSecs = 0;
    QStringList texts;
    bool someInvoiced = false;
    bool someNotInvoiced = false;
    for (const ActivityState &activity : std::as_const(newestFirst)) {
        m_uids.append(activity.uid);
        // Both ends are floored to whole seconds before subtracting. For example, a start at
        // second 100.9 and an end at 400.2 count 400 − 100 = 300.
        totalSecs +=
            DateHelpers::flooredSeconds(activity.timeTo) - DateHelpers::flooredSeconds(activity.timeFrom);
        texts.append(activity.text);
        (activity.invoiced ? someInvoiced : someNotInvoiced) = true;
    }

    // The proposal is kept so that saveActivity can tell whether the user changed it.
    m_proposedText = ActivityEditing::mergedText(texts);
    m_textView = new ActivityTextView(this);
    m_textView->setObjectName(QStringLiteral("activityTextView"));
    m_textView->setAccessibleName(tr("Merged activity"));
    m_textView->setDefaultFont();
    m_textView->setActivityText(m_proposedText);
    // Unlike the edit sheet, completions here search the editing context itself.
    Context *context = &editing.context();
    m_textView->setProjectNameProvider([context](const QString &prefix, bool changeCase) {
        return ActivityManager::findProjectNames(*context, prefix, changeCase);
    });
    m_textView->setTaskNameProvider([context](const QString &prefix, bool changeCase) {
        return ActivityManager::findTaskNames(*context, prefix, changeCase);
    });
    m_durationLabel = new QLabel(
        PDDurationTransformer(durationFormat, tr("Total duration: ")).transformedValue(totalSecs), this);
    m_durationLabel->setObjectName(QStringLiteral("durationLabel"));
    m_invoicedCheckBox = new QCheckBox(tr("Invoiced"), this);
    m_invoicedCheckBox->setObjectName(QStringLiteral("invoicedCheckBox"));
    const bool mixed = someInvoiced && someNotInvoiced;
    // The third state exists only when the marks disagree. For example, two invoiced activities
    // and one not invoiced start partially checked.
    m_invoicedCheckBox->setTristate(mixed);
    m_invoicedCheckBox->setCheckState(mixed          ? Qt::PartiallyChecked
                                      : someInvoiced ? Qt::Checked
                                                     : Qt::Unchecked);
    // Once chosen, the mixed state cannot be chosen again.
    connect(m_invoicedCheckBox, &QCheckBox::stateChanged, this, [this](int state) {
        // Leaving the mixed state turns off the third state, so clicks then cycle between checked
        // and unchecked only.
        if (state != Qt::PartiallyChecked)
            m_invoicedCheckBox->setTristate(false);
    });
    m_errorLine = new QLabel(this);
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    m_errorLine->setAccessibleName(tr("Error"));
    m_errorLine->setStyleSheet(QStringLiteral("color: red"));

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *save = buttons->addButton(tr("Merge"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("saveButton"));
    QPushButton *cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(save, &QPushButton::clicked, this, &MergeActivitiesWindowController::saveActivity);
    connect(cancel, &QPushButton::clicked, this, &MergeActivitiesWindowController::cancelAction);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_textView);
    layout->addWidget(m_durationLabel);
    layout->addWidget(m_invoicedCheckBox);
    layout->addWidget(m_errorLine);
    layout->addWidget(buttons);
}

void MergeActivitiesWindowController::saveActivity()
{
    m_errorLine->clear();
    std::optional<bool> invoiced;
    // While the box shows the mixed state, merge receives no invoiced choice.
    if (m_invoicedCheckBox->checkState() != Qt::PartiallyChecked)
        invoiced = m_invoicedCheckBox->checkState() == Qt::Checked;
    // Left as proposed, the text is merged from the activities as they are at this moment.
    const QString text = m_textView->toPlainText();
    const ActivityEditing::Outcome outcome = m_editing.merge(
        m_uids, invoiced, text == m_proposedText ? std::nullopt : std::optional<QString>(text));
    // A refusal leaves m_saved empty and keeps the sheet open for another try.
    if (!outcome.ok()) {
        m_errorLine->setText(outcome.message);
        return;
    }
    // The change set is stored before accept, so the caller can read it when the sheet finishes.
    m_saved = outcome.changes;
    accept();
}

void MergeActivitiesWindowController::cancelAction()
{
    // Cancel only rejects, because this sheet writes nothing before merge.
    reject();
}
