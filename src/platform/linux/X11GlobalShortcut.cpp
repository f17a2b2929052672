/*
 * Provides a global shortcut on X11 by grabbing a key on the root window over a private XCB
 * connection. bind turns the Qt key into a key symbol, finds a key code carrying that symbol in
 * the server's keyboard mapping, and grabs it with the Qt modifiers under each Caps Lock and Num
 * Lock combination. A socket notifier on the connection runs readEvents, which emits activated for
 * matching key presses. At most one grab is held: bind releases any earlier one, and unbind and
 * the destructor release it too.
 */
#include "platform/linux/X11GlobalShortcut.h"
#include "platform/Logging.h"

#include "platform/linux/X11Connection.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>

namespace {

constexpr quint16 CapsLockMask = XCB_MOD_MASK_LOCK;
// Num Lock is taken as modifier 2 here, and readEvents strips the same two lock bits before
// comparing.
constexpr quint16 NumLockMask = XCB_MOD_MASK_2;
// The lock keys change the modifier state: grab every combination of them.
constexpr std::array<quint16, 4> LockVariants = {0, CapsLockMask, NumLockMask, CapsLockMask | NumLockMask};

struct NamedKey
{
    int key;
    quint32 symbol;
};

constexpr NamedKey NamedKeys[] = {
    {Qt::Key_Escape, 0xff1b}, {Qt::Key_Tab, 0xff09},      {Qt::Key_Backspace, 0xff08},
    {Qt::Key_Return, 0xff0d}, {Qt::Key_Enter, 0xff8d},    {Qt::Key_Insert, 0xff63},
    {Qt::Key_Delete, 0xffff}, {Qt::Key_Pause, 0xff13},    {Qt::Key_Print, 0xff61},
    {Qt::Key_Home, 0xff50},   {Qt::Key_End, 0xff57},      {Qt::Key_Left, 0xff51},
    {Qt::Key_Up, 0xff52},     {Qt::Key_Right, 0xff53},    {Qt::Key_Down, 0xff54},
    {Qt::Key_PageUp, 0xff55}, {Qt::Key_PageDown, 0xff56}, {Qt::Key_Space, 0x0020},
};

} // namespace

std::unique_ptr<X11GlobalShortcut> X11GlobalShortcut::create(QObject *parent)
{
    auto connection = std::make_unique<X11Connection>();
    if (!connection->isOpen())
        return nullptr;
    return std::unique_ptr<X11GlobalShortcut>(new X11GlobalShortcut(std::move(connection), parent));
}

X11GlobalShortcut::X11GlobalShortcut(std::unique_ptr<X11Connection> connection, QObject *parent)
    : GlobalShortcut(parent)
    , m_connection(std::move(connection))
{
    m_notifier =
        new QSocketNotifier(xcb_get_file_descriptor(m_connection->connection()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11GlobalShortcut::readEvents);
}

X11GlobalShortcut::~X11GlobalShortcut()
{
    unbind();
}

std::optional<quint32> X11GlobalShortcut::keySymbol(int key)
{
    // Qt letter keys carry the upper-case ASCII codes, so subtracting Key_A and adding 'a' gives
    // the lower-case code.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return quint32(key - Qt::Key_A + 'a');
    // Key_F1 maps to 0xffbe and each later function key to the next value, so Key_F3 gives 0xffc0.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return quint32(0xffbe + (key - Qt::Key_F1));
    for (const NamedKey &named : NamedKeys) {
        if (named.key == key)
            return named.symbol;
    }
    // Digits and the printable ASCII signs are their own symbols.
    if (key > 0x20 && key < 0x7f)
        return quint32(key);
    return std::nullopt;
}

quint16 X11GlobalShortcut::modifierMask(int modifiers)
{
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

std::optional<quint8> X11GlobalShortcut::keyCode(quint32 symbol) const
{
    xcb_connection_t *connection = m_connection->connection();
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const quint8 first = setup->min_keycode;
    // Covers every key code from min to max inclusive; e.g. 8 to 255 gives 248 entries.
    const quint8 count = setup->max_keycode - first + 1;
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, first, count), nullptr);
    if (!mapping)
        return std::nullopt;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    const int perCode = mapping->keysyms_per_keycode;
    std::optional<quint8> found;
    // The mapping holds perCode symbols per key code in order. The first key code carrying the
    // symbol in any column wins, and the outer loop stops once one is found.
    for (int index = 0; index < count && !found; ++index) {
        for (int column = 0; column < perCode; ++column) {
            if (symbols[index * perCode + column] == symbol) {
                found = quint8(first + index);
                break;
            }
        }
    }
    std::free(mapping);
    return found;
}

bool X11GlobalShortcut::bind(int key, int modifiers)
{
    // Releasing the previous grab first keeps at most one combination held, even when the new bind
    // fails.
    unbind();
    const std::optional<quint32> symbol = keySymbol(key);
    const std::optional<quint8> code = symbol ? keyCode(*symbol) : std::nullopt;
    if (!code) {
        qCWarning(lcShortcut, "The shortcut's key %d has no key code on this keyboard", key);
        return false;
    }
    xcb_connection_t *connection = m_connection->connection();
    const xcb_window_t root = m_connection->screen()->root;
    const quint16 mask = modifierMask(modifiers);
    bool grabbed = true;
    // Each grab is checked synchronously, and a failure on any of the four lock variants marks the
    // whole combination as not grabbed.
    for (const quint16 locks : LockVariants) {
        xcb_generic_error_t *error =
            xcb_request_check(connection, xcb_grab_key_checked(connection, 1, root, mask | locks, *code,
                                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error) {
            grabbed = false;
            std::free(error);
        }
    }
    // The grab is recorded even after a failure, so that the unbind below releases the variants
    // that did succeed.
    m_grab = Grab{*code, mask};
    if (!grabbed) {
        qCWarning(lcShortcut, "Another program holds the shortcut's key combination");
        unbind();
        return false;
    }
    return true;
}

void X11GlobalShortcut::unbind()
{
    if (!m_grab)
        return;
    xcb_connection_t *connection = m_connection->connection();
    for (const quint16 locks : LockVariants)
        xcb_ungrab_key(connection, m_grab->keyCode, m_connection->screen()->root, m_grab->modifiers | locks);
    // Ungrab requests are only buffered, so the flush sends them to the server at once.
    xcb_flush(connection);
    m_grab.reset();
}

void X11GlobalShortcut::readEvents()
{
    xcb_connection_t *connection = m_connection->connection();
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
        // The top bit of response_type marks events sent by another client and is masked off.
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS && m_grab) {
            const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
            // Removing the lock bits lets a press match with either lock on, while any other extra
            // modifier still prevents a match.
            const quint16 state = press->state & ~(CapsLockMask | NumLockMask);
            if (press->detail == m_grab->keyCode && state == m_grab->modifiers)
                Q_EMIT activated();
        }
        std::free(event);
    }
}
