#pragma once

#include "reports/PdDatePickerPanelViewController.h"

#include <QDateTimeEdit>
#include <QPointer>

class Clock;
class QToolButton;

// A date field with a calendar button at its right edge. The button (or Alt+Down, F4) opens a calendar
// panel; choosing a day there, or finishing an edit in the field, reports the date with dateSelected().
// Shows hour and minute sliders in the panel when the field edits hours and minutes.
class PdDatePicker : public QDateTimeEdit, private PdDatePickerPanelViewControllerDelegate
{
    Q_OBJECT

public:
    static constexpr int triggerWidth = 20;

    explicit PdDatePicker(Clock &clock, QWidget *parent = nullptr);

    void showCalendarPanel();
    void hideCalendarPanel();
    bool isCalendarPanelShown() const { return m_calendarPopover && m_calendarPopover->isVisible(); }
    PdDatePickerPanelViewController *calendarPanel() const { return m_calendarPopover; }
    QToolButton *pickerTrigger() const { return m_pickerTrigger; }

    // Sets the date without reporting it.
    void updateDateValue(const QDateTime &date);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user chose a date (the panel's calendar or Today button, or an edit of the field).
    void dateSelected(const QDateTime &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QDateTime datePickerPanelSetDate(PdDatePickerPanelViewController *panel, const QDateTime &date) override;
    QDateTime datePickerPanelSetDateTime(PdDatePickerPanelViewController *panel,
                                         const QDateTime &date) override;
    void onDateSelected1();
    void onTriggerClicked();
    void placeTrigger();

    Clock &m_clock;
    QToolButton *m_pickerTrigger = nullptr;
    QPointer<PdDatePickerPanelViewController> m_calendarPopover;
    bool m_updating = false;
};
