/*
 * Keeps one action for the single global shortcut that GlobalShortcut binds, and runs it when the
 * shortcut fires. Registering replaces the action and binds the new keys; unregistering clears the
 * action and unbinds.
 */
#include "app/controller/ShortcutHotKeyMonitor.h"
#include "platform/Logging.h"

#include "platform/GlobalShortcut.h"

#include <QLoggingCategory>

ShortcutHotKeyMonitor::ShortcutHotKeyMonitor(GlobalShortcut &shortcut, QObject *parent)
    : QObject(parent)
    , m_shortcut(shortcut)
{
    // Queued: the action runs on the main thread's event loop, never inside the backend's own handling.
    connect(
        &m_shortcut, &GlobalShortcut::activated, this,
        [this] {
            if (m_action)
                m_action();
        },
        Qt::QueuedConnection);
}

void ShortcutHotKeyMonitor::unregisterAllShortcuts()
{
    // Cleared before unbinding, so an activation that is already queued finds no action and does
    // nothing.
    m_action = nullptr;
    m_shortcut.unbind();
}

void ShortcutHotKeyMonitor::registerShortcut(qint64 keyCode, qint64 modifierFlags,
                                             std::function<void()> action)
{
    m_action = std::move(action);
    // A failed bind is only logged; the action stays stored and runs if the shortcut ever fires.
    if (!m_shortcut.bind(int(keyCode), int(modifierFlags)))
        qCWarning(lcAppController, "The global shortcut could not be bound through the %s",
                  qUtf8Printable(m_shortcut.backendName()));
}
