#pragma once

#include "platform/Attention.h"

#include <QPointer>
#include <QWidget>

// Marks the main window as needing attention (the urgency hint; the taskbar entry flashes), for a moment
// or until the user activates it. Native Wayland with Qt 6.4 ignores the request; the reminder
// notification covers it.
class WindowAttention final : public Attention
{
public:
    static constexpr int onceMs = 3000;

    explicit WindowAttention(QWidget *window);

    qint64 requestAttention(Kind kind) override;
    // Clears the urgency hint of an open request.
    void cancelAttentionRequest(qint64 request) override;

private:
    QPointer<QWidget> m_window;
    qint64 m_lastRequest = 0;
};
