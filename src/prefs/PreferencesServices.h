#pragma once

#include <functional>

class PrefPane;
class QWidget;

// What the preferences window asks of the running program. Every member may be unset.
struct PreferencesServices
{
    // Whether the desktop shows notifications; unset means it does.
    std::function<bool()> notificationsAvailable;
    // Shows the sample notification for a notification type (2 shows it, anything else nothing).
    std::function<void(int notificationType)> showPreviewNotification;
    // The shortcut recorder put into the General pane's shortcut slot; unset leaves the slot empty.
    std::function<QWidget *(QWidget *parent)> makeHotKeyRecorder;
    // The Dropbox account pane hosted by the Sync pane; unset leaves its slot empty.
    std::function<PrefPane *(QWidget *parent)> makeDropboxPane;
};
