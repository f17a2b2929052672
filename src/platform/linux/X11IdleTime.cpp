/*
 * Reads idle time from the X server's screen saver extension over a private X11 connection.
 * Availability is decided once, in the constructor. Each idleMilliseconds call then makes one
 * blocking query for the root window of the connection's screen and frees the reply.
 */
#include "platform/linux/X11IdleTime.h"

#include "platform/linux/X11Connection.h"

#include <xcb/screensaver.h>

#include <cstdlib>

X11IdleTime::X11IdleTime()
    : m_x11(std::make_unique<X11Connection>())
{
    if (!m_x11->isOpen())
        return;
    const xcb_query_extension_reply_t *extension =
        xcb_get_extension_data(m_x11->connection(), &xcb_screensaver_id);
    m_available = extension && extension->present;
}

X11IdleTime::~X11IdleTime() = default;

std::optional<qint64> X11IdleTime::idleMilliseconds()
{
    if (!m_available)
        return std::nullopt;
    xcb_connection_t *connection = m_x11->connection();
    xcb_screensaver_query_info_reply_t *info = xcb_screensaver_query_info_reply(
        connection, xcb_screensaver_query_info(connection, m_x11->screen()->root), nullptr);
    if (!info)
        return std::nullopt;
    const qint64 idle = info->ms_since_user_input;
    std::free(info);
    return idle;
}
