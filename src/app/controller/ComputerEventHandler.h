#pragma once

#include "app/controller/ComputerEvents.h"
#include "platform/ComputerEventSource.h"

#include <QObject>
#include <QString>

#include <functional>

class ActivityManager;
class ComputerEventSettings;
class PdSettings;

// The rules for computer events. One event is remembered at a time: the first start of an event whose
// stop setting is on, while an activity runs and no idle prompt waits, ends the running activity and is
// remembered; only the end of that same kind clears it, and resumes the activity's text as a new
// activity when both of its settings are on at that moment.
class ComputerEventHandler final : public QObject, public ComputerEvents
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<ActivityManager *()> activityManager;
        std::function<bool()> hasIdlePrompt;
    };

    ComputerEventHandler(ComputerEventSource &source, PdSettings &settings, Hooks hooks,
                         QObject *parent = nullptr);

    void registerForComputerEvents() override;
    void unregisterForComputerEvents() override;
    void trackingChanged(bool tracking) override;

    void computerEventDidStart(const ComputerEventSettings &event);
    void computerEventDidStop(const ComputerEventSettings &event);

    // The kind that stopped tracking, 0 when none.
    qint64 currentComputerEvent() const { return m_currentComputerEvent; }
    // The text to resume at the end of that event; null when none.
    QString resumeSleepActivity() const { return m_resumeSleepActivity; }

private:
    ComputerEventSettings *settingsFor(ComputerEventKind kind) const;
    void onEventStarted(ComputerEventKind kind);
    void onEventEnded(ComputerEventKind kind);

    ComputerEventSource &m_source;
    PdSettings &m_settings;
    Hooks m_hooks;
    bool m_registered = false;
    qint64 m_currentComputerEvent = 0;
    QString m_resumeSleepActivity;
};
