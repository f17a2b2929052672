/*
 * Builds a popup frame with a month calendar and a Today button, and on request hour and minute
 * sliders to their right. Each user action combines a day with the held time through updateDate,
 * hands the result to the delegate and passes whatever the delegate returns to setDate, so the
 * panel shows the value the owner accepted. setDate updates the widgets with their signals
 * blocked, which keeps that round trip from feeding back into the handlers.
 */
#include "reports/PdDatePickerPanelViewController.h"

#include "platform/Clock.h"

#include <QCalendarWidget>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

PdDatePickerPanelViewController::PdDatePickerPanelViewController(
    PdDatePickerPanelViewControllerDelegate &delegate, Clock &clock, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_delegate(delegate)
    , m_clock(clock)
{
    setFrameShape(QFrame::StyledPanel);
    setAccessibleName(tr("Calendar"));
    m_datePicker = new QCalendarWidget(this);
    m_datePicker->setAccessibleName(tr("Choose a day"));
    m_datePicker->setGridVisible(false);
    m_datePicker->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_todayButton = new QPushButton(tr("Today"), this);
    m_todayButton->setAccessibleName(tr("Today"));

    auto *column = new QVBoxLayout;
    column->addWidget(m_datePicker);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_todayButton);
    column->addLayout(buttons);
    // This horizontal row is the top layout; setTimeControlsVisible casts layout() to it to add
    // the sliders beside the calendar column.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->addLayout(column);

    // Enter or a click on a day chooses it; moving through the days with the arrow keys does not.
    connect(m_datePicker, &QCalendarWidget::activated, this,
            &PdDatePickerPanelViewController::onDatePickerDateChanged);
    connect(m_datePicker, &QCalendarWidget::clicked, this,
            &PdDatePickerPanelViewController::onDatePickerDateChanged);
    connect(m_todayButton, &QPushButton::clicked, this, &PdDatePickerPanelViewController::onTodayButton);
}

QDateTime PdDatePickerPanelViewController::updateDate(const QDateTime &date, int hour, int minute) const
{
    // Without a valid held value the time falls back to midnight. Example: held 14:35, hour 9 and
    // minute -1 give 09:35:00 on the given day.
    const QTime current = m_dateValue.isValid() ? m_dateValue.time() : QTime(0, 0);
    const QTime time(hour >= 0 ? hour : current.hour(), minute >= 0 ? minute : current.minute(), 0);
    return QDateTime(date.date(), time);
}

void PdDatePickerPanelViewController::setDate(const QDateTime &date)
{
    m_dateValue = date;
    // An invalid date is still stored but leaves the calendar and sliders as they are.
    if (!date.isValid())
        return;
    const QSignalBlocker blockCalendar(m_datePicker);
    m_datePicker->setSelectedDate(date.date());
    if (m_hourSlider && m_minuteSlider) {
        // Blocked so that setting the sliders here does not run onHourChanged or onMinuteChanged
        // and send the value back to the delegate.
        const QSignalBlocker blockHour(m_hourSlider);
        const QSignalBlocker blockMinute(m_minuteSlider);
        m_hourSlider->setValue(date.time().hour());
        m_minuteSlider->setValue(date.time().minute());
    }
}

void PdDatePickerPanelViewController::setMinDate(const QDate &minDate, const QDate &maxDate)
{
    // Days outside the range cannot be selected in the calendar.
    m_datePicker->setDateRange(minDate, maxDate);
}

void PdDatePickerPanelViewController::setTimeControlsVisible()
{
    if (m_timeControlsVisible)
        return;
    m_timeControlsVisible = true;
    m_timeInputView = new QWidget(this);
    m_hourSlider = new QSlider(Qt::Vertical, m_timeInputView);
    m_hourSlider->setRange(0, 23);
    m_hourSlider->setAccessibleName(tr("Hour"));
    m_minuteSlider = new QSlider(Qt::Vertical, m_timeInputView);
    m_minuteSlider->setRange(0, 59);
    m_minuteSlider->setAccessibleName(tr("Minute"));
    auto *sliders = new QHBoxLayout(m_timeInputView);
    sliders->addWidget(m_hourSlider);
    sliders->addWidget(m_minuteSlider);
    static_cast<QHBoxLayout *>(layout())->addWidget(m_timeInputView);
    connect(m_hourSlider, &QSlider::valueChanged, this, &PdDatePickerPanelViewController::onHourChanged);
    connect(m_minuteSlider, &QSlider::valueChanged, this, &PdDatePickerPanelViewController::onMinuteChanged);
    // Brings the new sliders to the held time; earlier setDate calls found no sliders to set.
    setDate(m_dateValue);
}

void PdDatePickerPanelViewController::onDatePickerDateChanged()
{
    // Choosing the day already shown also closes the panel: a click that seemed to do nothing would
    // leave the user guessing.
    const QDate chosen = m_datePicker->selectedDate();
    // The held time is kept: choosing a day while 14:35 is held gives that day at 14:35.
    const QDateTime date = updateDate(QDateTime(chosen, QTime(0, 0)), -1, -1);
    setDate(m_delegate.datePickerPanelSetDate(this, date));
}

void PdDatePickerPanelViewController::onTodayButton()
{
    // Only the day is taken from the clock; the hour and minute stay those held by the panel.
    const QDateTime date = updateDate(m_clock.now(), -1, -1);
    setDate(m_delegate.datePickerPanelSetDate(this, date));
}

void PdDatePickerPanelViewController::onHourChanged(int hour)
{
    // The panel stays open for slider moves; the returned value may differ from the one sent if
    // the owner clamped it.
    setDate(m_delegate.datePickerPanelSetDateTime(this, updateDate(m_dateValue, hour, -1)));
}

void PdDatePickerPanelViewController::onMinuteChanged(int minute)
{
    setDate(m_delegate.datePickerPanelSetDateTime(this, updateDate(m_dateValue, -1, minute)));
}
