#pragma once

#include <QDateTime>
#include <QFrame>

class Clock;
class QCalendarWidget;
class QPushButton;
class QSlider;
class PdDatePickerPanelViewController;

// The owner of a calendar panel; each call returns the date it actually accepted.
class PdDatePickerPanelViewControllerDelegate
{
public:
    virtual ~PdDatePickerPanelViewControllerDelegate() = default;
    // A day was chosen (the calendar or Today): the owner takes it, closes the panel and reports it.
    virtual QDateTime datePickerPanelSetDate(PdDatePickerPanelViewController *panel,
                                             const QDateTime &date) = 0;
    // A slider moved: the owner takes the time, the panel stays open and nothing is reported yet.
    virtual QDateTime datePickerPanelSetDateTime(PdDatePickerPanelViewController *panel,
                                                 const QDateTime &date) = 0;
};

// The calendar pop-up of a date picker: a month calendar, a Today button and, when the picker edits
// times, hour and minute sliders.
class PdDatePickerPanelViewController : public QFrame
{
    Q_OBJECT

public:
    PdDatePickerPanelViewController(PdDatePickerPanelViewControllerDelegate &delegate, Clock &clock,
                                    QWidget *parent = nullptr);

    void setDate(const QDateTime &date);
    QDateTime getDate() const { return m_dateValue; }
    void setMinDate(const QDate &minDate, const QDate &maxDate);
    // Adds the hour and minute sliders (once).
    void setTimeControlsVisible();
    bool timeControlsVisible() const { return m_timeControlsVisible; }

    // The day of `date` with the hour and minute given (or, for -1, those of the current date);
    // seconds are dropped.
    QDateTime updateDate(const QDateTime &date, int hour, int minute) const;

    QCalendarWidget *calendar() const { return m_datePicker; }
    QSlider *hourSlider() const { return m_hourSlider; }
    QSlider *minuteSlider() const { return m_minuteSlider; }

    void onTodayButton();
    void onDatePickerDateChanged();
    void onHourChanged(int hour);
    void onMinuteChanged(int minute);

private:
    PdDatePickerPanelViewControllerDelegate &m_delegate;
    Clock &m_clock;
    QDateTime m_dateValue;
    QCalendarWidget *m_datePicker = nullptr;
    QPushButton *m_todayButton = nullptr;
    QWidget *m_timeInputView = nullptr;
    QSlider *m_hourSlider = nullptr;
    QSlider *m_minuteSlider = nullptr;
    bool m_timeControlsVisible = false;
    bool m_showingDate = false;
};
