#pragma once

#include <memory>

struct xcb_connection_t;
struct xcb_screen_t;

// A connection of our own to the X server of a real X11 session. Under XWayland the X server only sees
// the input that goes to X programs, so there is no connection when the session is Wayland.
class X11Connection
{
public:
    // Connects when DISPLAY is set and the session is not a Wayland one; otherwise isOpen() is false.
    X11Connection();
    ~X11Connection();
    X11Connection(const X11Connection &) = delete;
    X11Connection &operator=(const X11Connection &) = delete;

    static bool isX11Session();

    bool isOpen() const { return m_connection != nullptr; }
    xcb_connection_t *connection() const { return m_connection; }
    xcb_screen_t *screen() const { return m_screen; }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
};
