/*
 * Builds the six-button period row and turns mouse clicks and assistive toggles into one
 * segmentClicked per choice. Day to All sit in an exclusive button group keyed by their segment
 * number, so checkedId() is the selected segment; the arrows stay outside the group and report
 * only by click. The toggled and clicked handlers share m_toggledSegment so that a mouse click,
 * which both toggles and clicks, reports once. setSelectedSegment raises m_choosingInCode around
 * setChecked so that a change made by code reports nothing.
 */
#include "reports/ReportPeriodControl.h"

#include "reports/ReportPeriodNavigation.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

#include <utility>

using namespace ReportPeriodNavigation;

ReportPeriodControl::ReportPeriodControl(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(tr("Period"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_periods = new QButtonGroup(this);
    m_periods->setExclusive(true);

    const struct
    {
        int segment;
        QString title;
        QString accessibleName;
    } segments[] = {
        {Previous, QString(), tr("Previous period")}, {DaySegment, tr("Day"), tr("Day")},
        {WeekSegment, tr("Week"), tr("Week")},        {MonthSegment, tr("Month"), tr("Month")},
        {AllSegment, tr("All"), tr("All")},           {Next, QString(), tr("Next period")},
    };
    for (const auto &segment : segments) {
        auto *button = new QToolButton(this);
        button->setAccessibleName(segment.accessibleName);
        button->setToolTip(segment.accessibleName);
        button->setFocusPolicy(Qt::StrongFocus);
        if (segment.segment == Previous || segment.segment == Next) {
            button->setArrowType(segment.segment == Previous ? Qt::LeftArrow : Qt::RightArrow);
        } else {
            button->setText(segment.title);
            button->setCheckable(true);
            button->setMinimumWidth(56);
            m_periods->addButton(button, segment.segment);
        }
        const int index = segment.segment;
        // A click reports its segment; so does a choice that only toggles the button (assistive
        // technologies toggle a checkable button without clicking it).
        connect(button, &QToolButton::toggled, this, [this, index](bool checked) {
            // Choosing another period also unchecks the previous one; only the newly checked
            // button reports.
            if (!checked || m_choosingInCode)
                return;
            // A click toggles first and reports its click at once after; a toggle on its own has
            // no click to follow.
            m_toggledSegment = index;
            // The queued reset clears the mark once the current event is done, so a toggle with no
            // click after it cannot swallow a later click on the same button.
            QMetaObject::invokeMethod(
                this, [this] { m_toggledSegment = -1; }, Qt::QueuedConnection);
            Q_EMIT segmentClicked(index);
        });
        connect(button, &QToolButton::clicked, this, [this, index] {
            // The click that follows this button's own toggle is dropped; std::exchange clears the
            // mark either way, so at most one click is skipped.
            if (std::exchange(m_toggledSegment, -1) == index)
                return;
            Q_EMIT segmentClicked(index);
        });
        // Buttons are stored by segment number 0..5, arrows included, which is what
        // segmentButton(n) indexes.
        m_buttons.at(size_t(segment.segment)) = button;
        row->addWidget(button);
    }
}

int ReportPeriodControl::selectedSegment() const
{
    const int checked = m_periods->checkedId();
    // With nothing checked yet, All is reported.
    return checked < 0 ? int(AllSegment) : checked;
}

void ReportPeriodControl::setSelectedSegment(int segment)
{
    // The group has no button for the arrows or unknown numbers, so those calls do nothing.
    if (QAbstractButton *button = m_periods->button(segment)) {
        m_choosingInCode = true;
        button->setChecked(true);
        m_choosingInCode = false;
    }
}
