#pragma once

#include <QObject>

#include <functional>

// Carries work from any thread to a sync run's worker thread. The run connects stepSent() to its worker
// with the worker as the receiver context: Qt queues each step to the worker's thread and drops the
// steps sent after the worker is gone, so a late backend completion never reaches a finished run.
class SyncStepRelay : public QObject
{
    Q_OBJECT

public:
    using Step = std::function<void()>;

    Q_SIGNAL void stepSent(const SyncStepRelay::Step &step);
};
