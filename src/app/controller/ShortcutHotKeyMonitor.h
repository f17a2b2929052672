#pragma once

#include "app/controller/GlobalHotKeyMonitor.h"

#include <QObject>

class GlobalShortcut;

// The controller's hot-key monitor on the desktop's global shortcut (an X11 key grab or the portal):
// the key code is a Qt key and the flags are Qt keyboard modifiers, as the recorder stores them.
class ShortcutHotKeyMonitor final : public QObject, public GlobalHotKeyMonitor
{
    Q_OBJECT

public:
    explicit ShortcutHotKeyMonitor(GlobalShortcut &shortcut, QObject *parent = nullptr);

    void unregisterAllShortcuts() override;
    void registerShortcut(qint64 keyCode, qint64 modifierFlags, std::function<void()> action) override;

private:
    GlobalShortcut &m_shortcut;
    std::function<void()> m_action;
};
