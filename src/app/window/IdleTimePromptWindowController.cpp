/*
 * A window-modal prompt shown after idle time. It offers to subtract the idle time and stop, or to
 * subtract it and continue, plus a button to just continue. A timer counts the idle minutes from
 * idleFromDate using the given clock. The radio buttons and the OK button follow
 * setSelectedIdleAction, which starts at the stored default. OK saves the choice as the new
 * default and, like Cancel, ends the dialog through notifyDelegateAction with the action as its
 * result.
 */
#include "app/window/IdleTimePromptWindowController.h"

#include "core/settings/PdSettings.h"
#include "platform/Clock.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

IdleTimePromptWindowController::IdleTimePromptWindowController(const QDateTime &idleFromDate,
                                                               PdSettings &settings, Clock &clock,
                                                               QWidget *parent)
    : QDialog(parent)
    , m_idleFromDate(idleFromDate)
    , m_settings(settings)
    , m_clock(clock)
    , m_idleTimeLabel(new QLabel(this))
    , m_actions(new QButtonGroup(this))
{
    setWindowTitle(tr("Idle time"));
    setWindowModality(Qt::WindowModal);
    m_idleTimeLabel->setAccessibleName(tr("Idle time"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_idleTimeLabel);
    // Each radio's id in the button group is the settings value of its action, so idClicked hands
    // that value straight to setSelectedIdleAction.
    const QList<QPair<int, QString>> choices{
        {PdSettings::IdleSubtractAndStop, tr("Subtract idle time and stop")},
        {PdSettings::IdleSubtractAndContinue, tr("Subtract idle time and continue")}};
    for (const auto &[value, title] : choices) {
        auto *radio = new QRadioButton(title, this);
        radio->setAccessibleName(title);
        m_actions->addButton(radio, value);
        layout->addWidget(radio);
    }
    connect(m_actions, &QButtonGroup::idClicked, this,
            &IdleTimePromptWindowController::setSelectedIdleAction);

    auto *buttons = new QDialogButtonBox(this);
    m_okButton = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    // Cancel always carries action 0's title, Continue.
    m_cancelButton = buttons->addButton(titleForAction(0), QDialogButtonBox::RejectRole);
    m_cancelButton->setAccessibleName(titleForAction(0));
    m_okButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &IdleTimePromptWindowController::onOkButton);
    connect(buttons, &QDialogButtonBox::rejected, this, &IdleTimePromptWindowController::onCancelButton);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Must run after the buttons exist, since it writes the OK button's text. A stored default
    // other than the two choices checks no radio and titles OK as Continue.
    setSelectedIdleAction(settings.defaultIdleAction());

    m_idleCounterTimer = new QTimer(this);
    m_idleCounterTimer->setInterval(counterIntervalMs);
    connect(m_idleCounterTimer, &QTimer::timeout, this, &IdleTimePromptWindowController::updateIdleTime);
    m_idleCounterTimer->start();
    // Fills the label now instead of waiting for the first tick.
    updateIdleTime();
}

QString IdleTimePromptWindowController::titleForAction(int action)
{
    switch (action) {
    case PdSettings::IdleSubtractAndStop:
        return tr("Subtract and stop");
    case PdSettings::IdleSubtractAndContinue:
        return tr("Subtract and continue");
    default:
        // Any value without a case, 0 included, is Continue.
        return tr("Continue");
    }
}

QString IdleTimePromptWindowController::idleTimeText(qint64 minutes)
{
    return tr("You have been idle for %1 minutes").arg(minutes);
}

void IdleTimePromptWindowController::setSelectedIdleAction(int action)
{
    m_selectedIdleAction = action;
    if (QAbstractButton *radio = m_actions->button(action))
        radio->setChecked(true);
    m_okButton->setText(titleForAction(action));
    m_okButton->setAccessibleName(titleForAction(action));
}

QRadioButton *IdleTimePromptWindowController::actionButton(int action) const
{
    return qobject_cast<QRadioButton *>(m_actions->button(action));
}

QString IdleTimePromptWindowController::idleTimeLabelText() const
{
    return m_idleTimeLabel->text();
}

void IdleTimePromptWindowController::updateIdleTime()
{
    // qAbs keeps the count positive if the clock reads earlier than the idle start. Whole minutes
    // round down, so 179 seconds show as 2.
    const qint64 seconds = qAbs(m_idleFromDate.secsTo(m_clock.now()));
    m_idleTimeLabel->setText(idleTimeText(seconds / 60));
}

void IdleTimePromptWindowController::onOkButton()
{
    // Only OK stores the choice as the next default; Cancel leaves the default unchanged.
    m_settings.setDefaultIdleAction(m_selectedIdleAction);
    notifyDelegateAction(m_selectedIdleAction);
}

void IdleTimePromptWindowController::onCancelButton()
{
    // Result 0 equals QDialog::Rejected.
    notifyDelegateAction(0);
}

void IdleTimePromptWindowController::notifyDelegateAction(int action)
{
    // The timer is deleted first, so no tick updates the label after the dialog closes.
    delete m_idleCounterTimer;
    m_idleCounterTimer = nullptr;
    // The dialog's result is the action value, which exec returns to the caller.
    done(action);
}
