#include "app/linux/WindowAttention.h"

#include <QApplication>

WindowAttention::WindowAttention(QWidget *window)
    : m_window(window)
{}

qint64 WindowAttention::requestAttention(Kind kind)
{
    if (!m_window)
        return -1;
    QApplication::alert(m_window, kind == Kind::Once ? onceMs : 0);
    return ++m_lastRequest;
}

void WindowAttention::cancelAttentionRequest(qint64 request)
{
    // Qt has no call that withdraws an alert; a new one that lasts a millisecond clears the hint.
    if (m_window && request == m_lastRequest && !m_window->isActiveWindow())
        QApplication::alert(m_window, 1);
}
