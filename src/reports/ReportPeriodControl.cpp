#include "reports/ReportPeriodControl.h"

#include "reports/ReportPeriodNavigation.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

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
        connect(button, &QToolButton::clicked, this,
                [this, index = segment.segment] { Q_EMIT segmentClicked(index); });
        m_buttons.at(size_t(segment.segment)) = button;
        row->addWidget(button);
    }
}

int ReportPeriodControl::selectedSegment() const
{
    const int checked = m_periods->checkedId();
    return checked < 0 ? int(AllSegment) : checked;
}

void ReportPeriodControl::setSelectedSegment(int segment)
{
    if (QAbstractButton *button = m_periods->button(segment))
        button->setChecked(true);
}
