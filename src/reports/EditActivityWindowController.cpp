#include "reports/EditActivityWindowController.h"

#include "platform/Clock.h"
#include "reports/PdDatePicker.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString pickerFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr qsizetype recentTitleLength = 50;

PdDatePicker *makePicker(Clock &clock, const QString &name, const QString &accessibleName,
                         const QDateTime &value, QWidget *parent)
{
    auto *picker = new PdDatePicker(clock, parent);
    picker->setObjectName(name);
    picker->setAccessibleName(accessibleName);
    picker->setDisplayFormat(pickerFormat);
    picker->updateDateValue(value);
    return picker;
}

bool confirmWithAlert(QWidget *parent, const QString &message, const QString &informativeText)
{
    QMessageBox alert(QMessageBox::Warning, message, message, QMessageBox::NoButton, parent);
    alert.setObjectName(QStringLiteral("deleteActivityAlert"));
    alert.setInformativeText(informativeText);
    QPushButton *yes = alert.addButton(QObject::tr("Yes"), QMessageBox::AcceptRole);
    alert.addButton(QObject::tr("No"), QMessageBox::RejectRole);
    alert.setDefaultButton(yes);
    alert.setWindowModality(Qt::WindowModal);
    alert.exec();
    return alert.clickedButton() == yes;
}

} // namespace

EditActivityWindowController::EditActivityWindowController(ActivityEditing &editing, Clock &clock,
                                                           const std::optional<ActivityState> &original,
                                                           const QStringList &recentTexts, QWidget *parent)
    : QDialog(parent)
    , m_editing(editing)
    , m_original(original)
    , m_recentTexts(recentTexts)
{
    setObjectName(QStringLiteral("EditActivityWindowController"));
    setWindowTitle(original ? tr("Edit Activity") : tr("Add Activity"));
    setAccessibleName(windowTitle());
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);

    const QDateTime now = clock.now();
    m_startPicker = makePicker(clock, QStringLiteral("timeFromPicker"), tr("Start"),
                               original ? original->timeFrom : now, this);
    m_endPicker =
        makePicker(clock, QStringLiteral("timeToPicker"), tr("End"), original ? original->timeTo : now, this);
    m_textView = new QPlainTextEdit(this);
    m_textView->setObjectName(QStringLiteral("activityTextView"));
    m_textView->setAccessibleName(tr("Activity"));
    m_textView->setTabChangesFocus(true);
    m_textView->setPlainText(original ? original->text : QString());
    m_recentButton = new QToolButton(this);
    m_recentButton->setObjectName(QStringLiteral("previousActivitiesButton"));
    m_recentButton->setText(tr("Previous activities"));
    m_recentButton->setAccessibleName(tr("Previous activities"));
    connect(m_recentButton, &QToolButton::clicked, this, &EditActivityWindowController::showRecentActivities);
    m_invoicedCheckBox = new QCheckBox(tr("Invoiced"), this);
    m_invoicedCheckBox->setObjectName(QStringLiteral("invoicedCheckBox"));
    m_invoicedCheckBox->setChecked(original && original->invoiced);
    m_errorLine = new QLabel(this);
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    m_errorLine->setAccessibleName(tr("Error"));
    m_errorLine->setStyleSheet(QStringLiteral("color: red"));
    m_errorLine->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *save = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setDefault(false);
    QPushButton *cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    m_deleteButton = buttons->addButton(tr("Delete"), QDialogButtonBox::DestructiveRole);
    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    m_deleteButton->setVisible(original.has_value());
    connect(save, &QPushButton::clicked, this, &EditActivityWindowController::saveActivity);
    connect(cancel, &QPushButton::clicked, this, &EditActivityWindowController::cancelAction);
    connect(m_deleteButton, &QPushButton::clicked, this, &EditActivityWindowController::deleteActivity);
    // Ctrl+Return saves, as it starts tracking in the main window.
    auto *saveKeys = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(saveKeys, &QShortcut::activated, this, &EditActivityWindowController::saveActivity);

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
    if (original)
        m_textView->setFocus();
}

void EditActivityWindowController::saveActivity()
{
    m_errorLine->clear();
    ActivityState edited = m_original.value_or(ActivityState{});
    edited.timeFrom = m_startPicker->dateTime();
    edited.timeTo = m_endPicker->dateTime();
    edited.text = m_textView->toPlainText();
    edited.invoiced = m_invoicedCheckBox->isChecked();
    if (m_original)
        finishWith(m_editing.edit(*m_original, edited), tr("Edit Activity"));
    else
        finishWith(m_editing.add(edited.text, edited.timeFrom, edited.timeTo, edited.invoiced),
                   tr("Add Activity"));
}

void EditActivityWindowController::cancelAction()
{
    reject();
}

void EditActivityWindowController::deleteActivity()
{
    if (!m_original)
        return;
    const QString message = tr("Delete activity?");
    const QString informative = tr("Activity will be deleted permanently!");
    const bool confirmed =
        m_confirmation ? m_confirmation(message, informative) : confirmWithAlert(this, message, informative);
    if (confirmed)
        finishWith(m_editing.remove({m_original->uid}), tr("Delete Activity"));
}

void EditActivityWindowController::finishWith(const ActivityEditing::Outcome &outcome,
                                              const QString &changeName)
{
    if (!outcome.ok()) {
        m_errorLine->setText(outcome.message);
        return;
    }
    m_saved = outcome.changes;
    m_savedChangeName = changeName;
    accept();
}

void EditActivityWindowController::setPreviousActivity(const QString &text)
{
    m_textView->setPlainText(text);
}

void EditActivityWindowController::showRecentActivities()
{
    auto *menu = new QMenu(tr("Previous activities"), this);
    menu->setObjectName(QStringLiteral("previousActivitiesMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (m_recentTexts.isEmpty())
        menu->addAction(tr("No previous activities!"))->setEnabled(false);
    for (const QString &text : std::as_const(m_recentTexts)) {
        const QString title =
            text.size() <= recentTitleLength ? text : QStringLiteral("%1...").arg(text.left(47));
        connect(menu->addAction(title), &QAction::triggered, this,
                [this, text] { setPreviousActivity(text); });
    }
    menu->popup(m_recentButton->mapToGlobal(QPoint(m_recentButton->width(), m_recentButton->height() / 2)));
}
