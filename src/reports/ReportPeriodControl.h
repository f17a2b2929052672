#pragma once

#include <QWidget>

#include <array>

class QButtonGroup;
class QToolButton;

// The period control: previous arrow, Day, Week, Month, All, next arrow. Day to All stay selected
// when chosen; the arrows never do. Every click reports its segment.
class ReportPeriodControl : public QWidget
{
    Q_OBJECT

public:
    explicit ReportPeriodControl(QWidget *parent = nullptr);

    // 1..4; choosing it in code reports nothing.
    int selectedSegment() const;
    void setSelectedSegment(int segment);
    QToolButton *segmentButton(int segment) const { return m_buttons.at(size_t(segment)); }

Q_SIGNALS:
    void segmentClicked(int segment);

private:
    std::array<QToolButton *, 6> m_buttons{};
    QButtonGroup *m_periods = nullptr;
    bool m_choosingInCode = false;
    int m_toggledSegment = -1;
};
