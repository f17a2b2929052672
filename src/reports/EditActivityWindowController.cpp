/*
 * Runs the add/edit sheet. loadActivity puts the activity into the sheet's private context,
 * buildControls fills the controls from it, and bindControls then writes every control change back
 * to it. saveActivity sends the running activity through ActivityEditing::edit; otherwise
 * saveOwnContext checks the rules and checks for changes made meanwhile, then saves the private
 * context. deleteActivity rolls the context back and removes the activity by uid. Both paths end
 * in finishWith, which either records the change set and its name and accepts, or shows the error
 * and keeps the sheet open.
 */
#include "reports/EditActivityWindowController.h"

#include "core/entities/Activity.h"
#include "core/store/Context.h"
#include "core/store/ObjectStore.h"
#include "core/tracking/ActivityManager.h"
#include "platform/Clock.h"
#include "platform/Logging.h"
#include "reports/PdDatePicker.h"
#include "widgets/ActivityTextView.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The pickers show and edit the time down to seconds.
const QString pickerFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// A longer text is shown as 47 characters plus "...", which keeps the title at 50 characters.
constexpr qsizetype recentTitleLength = 50;

PdDatePicker *makePicker(Clock &clock, const QString &name, const QString &accessibleName,
                         const QDateTime &value, QWidget *parent)
{
    auto *picker = new PdDatePicker(clock, parent);
    picker->setObjectName(name);
    picker->setAccessibleName(accessibleName);
    picker->setDisplayFormat(pickerFormat);
    // The value is set before bindControls connects dateTimeChanged, so filling the picker does
    // not write to the activity.
    picker->updateDateValue(value);
    return picker;
}

bool isSaveKey(const QKeyEvent *event)
{
    // The keypad flag is removed so that Ctrl+Enter on the keypad counts. Any other extra
    // modifier, such as Ctrl+Shift+Return, does not count as save.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::ControlModifier &&
           (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
}

bool confirmWithAlert(QWidget *parent, const QString &message, const QString &informativeText)
{
    // The message serves as both the title and the main text.
    QMessageBox alert(QMessageBox::Warning, message, message, QMessageBox::NoButton, parent);
    alert.setObjectName(QStringLiteral("deleteActivityAlert"));
    alert.setInformativeText(informativeText);
    QPushButton *yes = alert.addButton(QObject::tr("Yes"), QMessageBox::AcceptRole);
    alert.addButton(QObject::tr("No"), QMessageBox::RejectRole);
    alert.setDefaultButton(yes);
    // Window modality blocks only the sheet while exec runs its own event loop. Any answer other
    // than Yes returns false.
    alert.setWindowModality(Qt::WindowModal);
    alert.exec();
    return alert.clickedButton() == yes;
}

} // namespace

EditActivityWindowController::EditActivityWindowController(ActivityEditing &editing,
                                                           const std::optional<ActivityState> &original,
                                                           const QStringList &recentTexts, QWidget *parent)
    : QDialog(parent)
    , m_editing(editing)
    , m_context(editing.context().store().newContext(false))
    , m_original(original)
{
    setObjectName(QStringLiteral("EditActivityWindowController"));
    setWindowTitle(original ? tr("Edit Activity") : tr("Add Activity"));
    setAccessibleName(windowTitle());
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);

    // The order matters: the activity must be loaded before the controls show its values, and the
    // bindings come after the controls are filled so the initial values are not written back.
    m_activity = loadActivity();
    buildControls(recentTexts);
    bindControls();
    // The sheet still opens, showing the original's values with unbound controls, and Save repeats
    // this message.
    if (!m_activity)
        m_errorLine->setText(ActivityEditing::translated(ActivityEditing::deletedMeanwhileMessage));
    if (original)
        m_textView->setFocus();
}

EditActivityWindowController::~EditActivityWindowController() = default;

// The activity as this sheet's context sees it: the stored record, or a new one from now to now.
Activity *EditActivityWindowController::loadActivity()
{
    // The new activity exists only in the private context until Save, so a rollback or closing the
    // sheet discards it. Its start and end are both now, so its length is zero.
    if (!m_original) {
        Activity *added = m_context->insertActivity();
        const QDateTime now = m_editing.clock().now();
        added->setTimeFrom(now);
        added->setTimeTo(now);
        return added;
    }
    Activity *stored = m_context->activityWithUid(m_original->uid);
    // The result is null when the uid is no longer in the store or the record is not valid; the
    // rest of the sheet checks m_activity for this.
    return stored && stored->isValid() ? stored : nullptr;
}

void EditActivityWindowController::buildControls(const QStringList &recentTexts)
{
    Clock &clock = m_editing.clock();
    const QDateTime now = clock.now();
    // The controls show the loaded activity, or else the state the sheet was opened with, or else
    // an empty state. Invalid times are replaced by now.
    const ActivityState shown =
        m_activity ? ActivityState::of(*m_activity) : m_original.value_or(ActivityState{});
    m_recentTexts = recentTexts;
    m_startPicker = makePicker(clock, QStringLiteral("timeFromPicker"), tr("Start"),
                               shown.timeFrom.isValid() ? shown.timeFrom : now, this);
    m_endPicker = makePicker(clock, QStringLiteral("timeToPicker"), tr("End"),
                             shown.timeTo.isValid() ? shown.timeTo : now, this);
    m_textView = new ActivityTextView(this);
    m_textView->setObjectName(QStringLiteral("activityTextView"));
    m_textView->setAccessibleName(tr("Activity"));
    m_textView->setDefaultFont();
    m_textView->setActivityText(shown.text);
    Context *context = m_context.get();
    // Completions search the sheet's own context.
    m_textView->setProjectNameProvider([context](const QString &prefix, bool changeCase) {
        return ActivityManager::findProjectNames(*context, prefix, changeCase);
    });
    m_textView->setTaskNameProvider([context](const QString &prefix, bool changeCase) {
        return ActivityManager::findTaskNames(*context, prefix, changeCase);
    });
    // The filter lets Ctrl+Return in the text view save the sheet instead of inserting a line
    // break.
    m_textView->installEventFilter(this);
    m_recentButton = new QToolButton(this);
    m_recentButton->setObjectName(QStringLiteral("previousActivitiesButton"));
    m_recentButton->setText(tr("Previous activities"));
    m_recentButton->setAccessibleName(tr("Previous activities"));
    connect(m_recentButton, &QToolButton::clicked, this, &EditActivityWindowController::showRecentActivities);
    m_invoicedCheckBox = new QCheckBox(tr("Invoiced"), this);
    m_invoicedCheckBox->setObjectName(QStringLiteral("invoicedCheckBox"));
    m_invoicedCheckBox->setChecked(shown.invoiced);
    m_errorLine = new QLabel(this);
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    m_errorLine->setAccessibleName(tr("Error"));
    m_errorLine->setStyleSheet(QStringLiteral("color: red"));
    m_errorLine->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *save = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("saveButton"));
    // Save is not made the default button; the keyboard way to it is Ctrl+Return, as its tooltip
    // says.
    save->setDefault(false);
    save->setToolTip(tr("Save (Ctrl+Return)"));
    QPushButton *cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    m_deleteButton = buttons->addButton(tr("Delete"), QDialogButtonBox::DestructiveRole);
    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    // The delete button is shown only when editing an existing activity.
    m_deleteButton->setVisible(m_original.has_value());
    connect(save, &QPushButton::clicked, this, &EditActivityWindowController::saveActivity);
    connect(cancel, &QPushButton::clicked, this, &EditActivityWindowController::cancelAction);
    connect(m_deleteButton, &QPushButton::clicked, this, &EditActivityWindowController::deleteActivity);

    auto *form = new QFormLayout;
    form->addRow(tr("Start:"), m_startPicker);
    form->addRow(tr("End:"), m_endPicker);
    form->addRow(tr("Activity:"), m_textView);
    form->addRow(QString(), m_recentButton);
    form->addRow(QString(), m_invoicedCheckBox);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_errorLine);
    layout->addWidget(buttons);
}

// Every change in the controls goes to the activity in the sheet's own context at once.
void EditActivityWindowController::bindControls()
{
    // Without a loaded activity the controls stay editable, but their changes go nowhere.
    if (!m_activity)
        return;
    connect(m_textView, &QPlainTextEdit::textChanged, this,
            [this] { m_activity->setText(m_textView->toPlainText()); });
    connect(m_startPicker, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime &value) { m_activity->setTimeFrom(value); });
    connect(m_endPicker, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime &value) { m_activity->setTimeTo(value); });
    connect(m_invoicedCheckBox, &QCheckBox::toggled, this,
            [this](bool invoiced) { m_activity->setInvoiced(invoiced); });
}

void EditActivityWindowController::saveActivity()
{
    m_errorLine->clear();
    if (!m_activity) {
        m_errorLine->setText(ActivityEditing::translated(ActivityEditing::deletedMeanwhileMessage));
        return;
    }
    // In this branch the private context is never saved. Its edits are read into `edited` and
    // applied through ActivityEditing, and the context is discarded with the sheet.
    if (m_original && m_editing.isRunning(m_original->uid)) {
        // The tracked activity lives in the activity manager's context; its rules apply there.
        ActivityState edited = ActivityState::of(*m_activity);
        finishWith(m_editing.edit(*m_original, edited), tr("Edit Activity"));
        return;
    }
    finishWith(saveOwnContext(), m_original ? tr("Edit Activity") : tr("Add Activity"));
}

// Why the stored activity is no longer the one this sheet opened, or a null string.
QString EditActivityWindowController::checkStoredActivity() const
{
    if (!m_original)
        return {};
    const std::optional<ActivityState> stored = m_editing.state(m_original->uid);
    if (!stored)
        return ActivityEditing::translated(ActivityEditing::deletedMeanwhileMessage);
    return stored->sameAs(*m_original)
               ? QString()
               : ActivityEditing::translated(ActivityEditing::changedMeanwhileMessage);
}

ActivityEditing::Outcome EditActivityWindowController::saveOwnContext()
{
    // A null string means no rule is broken. A refusal carries an empty change set, so finishWith
    // keeps the sheet open.
    if (const QString message =
            ActivityEditing::violation(m_activity->text(), m_activity->timeFrom(), m_activity->timeTo());
        !message.isNull())
        return {message, {}};
    // This compares the store's current state with the state the sheet opened with. It always
    // passes for a new activity.
    if (const QString message = checkStoredActivity(); !message.isNull())
        return {message, {}};
    // The modification time is stamped only after both checks pass, just before the one save.
    m_activity->setModifiedAt(m_editing.clock().now());
    const PdError error = m_context->save().error();
    if (error) {
        qCWarning(lcReport, "Saving the edited activity failed: %s", qUtf8Printable(error.toString()));
        // The more specific failure reason is shown when there is one; otherwise the description
        // is.
        return {error.failureReason.isEmpty() ? error.description : error.failureReason, {}};
    }
    // There is one entry: the state before (none when adding) paired with the state saved. Adding
    // gives {none, new state}.
    return {QString(), {{m_original, ActivityState::of(*m_activity)}}};
}

void EditActivityWindowController::cancelAction()
{
    // The rollback discards every bound edit and any activity inserted for an add.
    m_context->rollback();
    reject();
}

void EditActivityWindowController::deleteActivity()
{
    if (!m_original)
        return;
    const QString message = tr("Delete activity?");
    const QString informative = tr("Activity will be deleted permanently!");
    // A confirmation set through setConfirmation replaces the alert.
    const bool confirmed =
        m_confirmation ? m_confirmation(message, informative) : confirmWithAlert(this, message, informative);
    if (!confirmed)
        return;
    // Unsaved edits in the private context are dropped first; the removal itself goes through
    // ActivityEditing by uid.
    m_context->rollback();
    finishWith(m_editing.remove({m_original->uid}), tr("Delete Activity"));
}

// Ctrl+Return (and the keypad's Ctrl+Enter) saves. The program's start command normally takes that
// key first and asks the report window to save this sheet; the key reaches the sheet itself only when
// no window of the program offers that command (the main window hidden).
bool EditActivityWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed only on the text view. Returning true consumes the key, so no line
    // break is typed.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isSaveKey(key)) {
            saveActivity();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void EditActivityWindowController::keyPressEvent(QKeyEvent *event)
{
    // This covers Ctrl+Return pressed while another control has the focus and passes the key on to
    // the dialog.
    if (isSaveKey(event)) {
        saveActivity();
        return;
    }
    QDialog::keyPressEvent(event);
}

void EditActivityWindowController::finishWith(const ActivityEditing::Outcome &outcome,
                                              const QString &changeName)
{
    // On failure m_saved keeps its old value and the sheet stays open with the message.
    if (!outcome.ok()) {
        m_errorLine->setText(outcome.message);
        return;
    }
    m_saved = outcome.changes;
    m_savedChangeName = changeName;
    // The change set and its name are set before accept, so code that reacts to the sheet
    // finishing can read them.
    accept();
}

void EditActivityWindowController::setPreviousActivity(const QString &text)
{
    // setPlainText fires textChanged, so the binding copies the text into the activity.
    m_textView->setPlainText(text);
    // The cursor goes to the end so the user can keep typing after the chosen text.
    m_textView->moveCursor(QTextCursor::End);
}

void EditActivityWindowController::showRecentActivities()
{
    auto *menu = new QMenu(tr("Previous activities"), this);
    menu->setObjectName(QStringLiteral("previousActivitiesMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A disabled entry says the list is empty instead of showing an empty menu.
    if (m_recentTexts.isEmpty())
        menu->addAction(tr("No previous activities!"))->setEnabled(false);
    for (const QString &text : std::as_const(m_recentTexts)) {
        const QString title =
            text.size() <= recentTitleLength ? text : QStringLiteral("%1...").arg(text.left(47));
        connect(menu->addAction(title), &QAction::triggered, this,
                [this, text] { setPreviousActivity(text); });
    }
    // The menu opens at the button's right edge, halfway down.
    menu->popup(m_recentButton->mapToGlobal(QPoint(m_recentButton->width(), m_recentButton->height() / 2)));
}
