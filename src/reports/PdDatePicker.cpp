/*
 * Builds a date field whose own spin buttons and popup are turned off in favour of a tool button
 * drawn over its right edge. The button, Alt+Down or F4 toggle a PdDatePickerPanelViewController
 * that is created on demand and deleted on close. The picker is the panel's delegate: a day from
 * the panel is written with updateDateValue, the panel is closed and dateSelected is emitted,
 * while a slider move only writes the time. m_updating tells these writes apart from the field's
 * own dateTimeChanged, so updateDateValue reports nothing through onDateSelected1.
 */
#include "reports/PdDatePicker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QToolButton>

namespace {

// A small calendar sheet in the text colour, for desktops whose icon theme has none.
QIcon drawnCalendarIcon()
{
    // The colour is read at each call, so the icon matches the palette in use when the picker is
    // built.
    const QColor ink = QApplication::palette().color(QPalette::Text);
    QPixmap sheet(32, 32);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(4, 6, 24, 22), 3, 3);
    painter.fillRect(QRectF(4, 6, 24, 6), ink);
    painter.fillRect(QRectF(9, 2, 3, 7), ink);
    painter.fillRect(QRectF(20, 2, 3, 7), ink);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column)
            painter.fillRect(QRectF(7.5 + column * 4.75, 15 + row * 5.5, 3, 3), ink);
    }
    return QIcon(sheet);
}

} // namespace

PdDatePicker::PdDatePicker(Clock &clock, QWidget *parent)
    : QDateTimeEdit(parent)
    , m_clock(clock)
{
    setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    // QDateTimeEdit's built-in calendar stays off; the panel shown by showCalendarPanel takes its
    // place.
    setCalendarPopup(false);
    // Typing reports the date once the edit is finished (Return or leaving the field), not per key.
    setKeyboardTracking(false);
    setAccessibleName(tr("Date"));
    setToolTip(tr("Alt+Down opens the calendar"));

    m_pickerTrigger = new QToolButton(this);
    m_pickerTrigger->setIcon(QIcon::fromTheme(QStringLiteral("x-office-calendar"), drawnCalendarIcon()));
    m_pickerTrigger->setAutoRaise(true);
    m_pickerTrigger->setCursor(Qt::ArrowCursor);
    m_pickerTrigger->setFocusPolicy(Qt::NoFocus); // Alt+Down reaches it from the field
    m_pickerTrigger->setAccessibleName(tr("Show calendar"));
    m_pickerTrigger->setToolTip(tr("Show calendar"));
    connect(m_pickerTrigger, &QToolButton::clicked, this, &PdDatePicker::onTriggerClicked);
    // Keeps the text clear of the button.
    lineEdit()->setTextMargins(0, 0, triggerWidth, 0);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &PdDatePicker::onDateSelected1);
    placeTrigger();
}

QSize PdDatePicker::sizeHint() const
{
    // Widened by the button, whose width the text margin takes away from the text.
    return QDateTimeEdit::sizeHint() + QSize(triggerWidth, 0);
}

QSize PdDatePicker::minimumSizeHint() const
{
    return QDateTimeEdit::minimumSizeHint() + QSize(triggerWidth, 0);
}

void PdDatePicker::resizeEvent(QResizeEvent *event)
{
    QDateTimeEdit::resizeEvent(event);
    placeTrigger();
}

void PdDatePicker::placeTrigger()
{
    // Two pixels in from the right and full height: for a field 120 wide the button spans x 98 to
    // 118.
    m_pickerTrigger->setGeometry(width() - triggerWidth - 2, 0, triggerWidth, height());
}

void PdDatePicker::keyPressEvent(QKeyEvent *event)
{
    // Only Alt alone counts; Alt+Shift+Down and the like go on to the base class.
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
    if (altDown || (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)) {
        onTriggerClicked();
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}

void PdDatePicker::onTriggerClicked()
{
    if (isCalendarPanelShown()) {
        hideCalendarPanel();
        return;
    }
    setFocus(Qt::PopupFocusReason);
    showCalendarPanel();
}

void PdDatePicker::showCalendarPanel()
{
    // The panel deletes itself when closed, which clears the QPointer, so each opening after a
    // close builds a new one.
    if (!m_calendarPopover) {
        m_calendarPopover = new PdDatePickerPanelViewController(*this, m_clock, this);
        m_calendarPopover->setAttribute(Qt::WA_DeleteOnClose);
    }
    const QDateTimeEdit::Sections sections = displayedSections();
    // A fresh panel has no sliders, so they are requested again at each opening while the display
    // format shows both hours and minutes.
    if (sections.testFlag(QDateTimeEdit::HourSection) && sections.testFlag(QDateTimeEdit::MinuteSection))
        m_calendarPopover->setTimeControlsVisible();
    m_calendarPopover->setMinDate(minimumDate(), maximumDate());
    m_calendarPopover->setDate(dateTime());
    m_calendarPopover->adjustSize();
    // Right edges aligned, just below the field: a 250 px panel under a 200 px field starts 50 px
    // to the field's left.
    m_calendarPopover->move(mapToGlobal(QPoint(width() - m_calendarPopover->width(), height())));
    m_calendarPopover->show();
    m_calendarPopover->calendar()->setFocus();
}

void PdDatePicker::hideCalendarPanel()
{
    if (m_calendarPopover)
        m_calendarPopover->close();
}

void PdDatePicker::updateDateValue(const QDateTime &date)
{
    // setDateTime emits dateTimeChanged; the flag makes onDateSelected1 ignore it.
    m_updating = true;
    setDateTime(date);
    m_updating = false;
}

QDateTime PdDatePicker::datePickerPanelSetDate(PdDatePickerPanelViewController *, const QDateTime &date)
{
    updateDateValue(date);
    hideCalendarPanel();
    Q_EMIT dateSelected(dateTime());
    // QDateTimeEdit clamps the value to its range, so the panel is sent back what was actually
    // kept.
    return dateTime();
}

QDateTime PdDatePicker::datePickerPanelSetDateTime(PdDatePickerPanelViewController *, const QDateTime &date)
{
    updateDateValue(date);
    return dateTime();
}

void PdDatePicker::onDateSelected1()
{
    // Set while updateDateValue writes, so panel choices and slider moves are not reported a
    // second time here.
    if (m_updating)
        return;
    hideCalendarPanel();
    Q_EMIT dateSelected(dateTime());
}
