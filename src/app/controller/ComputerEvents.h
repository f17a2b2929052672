#pragma once

// Stops tracking when the computer sleeps, the screen sleeps or locks or the screensaver starts, and
// resumes afterwards as the settings say.
class ComputerEvents
{
public:
    virtual ~ComputerEvents() = default;

    virtual void registerForComputerEvents() = 0;
    virtual void unregisterForComputerEvents() = 0;
    // Told after every start and stop: while an activity runs the computer waits for its stop to be
    // saved before it sleeps.
    virtual void trackingChanged(bool tracking) = 0;
};
