/*
 * Holds two tracking flags for one computer event, given as a number at construction, and emits a
 * flag's change signal only when its setter changes it.
 */
#include "core/settings/ComputerEventSettings.h"

ComputerEventSettings::ComputerEventSettings(int computerEvent, QObject *parent)
    : QObject(parent)
    , m_computerEvent(computerEvent)
{}

void ComputerEventSettings::setStopTracking(bool on)
{
    // An equal value returns early, so setting the same value emits nothing.
    if (on == m_stopTracking)
        return;
    m_stopTracking = on;
    Q_EMIT stopTrackingChanged(on);
}

void ComputerEventSettings::setResumeTracking(bool on)
{
    if (on == m_resumeTracking)
        return;
    m_resumeTracking = on;
    Q_EMIT resumeTrackingChanged(on);
}
