#pragma once

#include <QStringList>

// The tracking verbs, carried out by the running desktop program over the session bus: `pendulo start`,
// `update`, `stop`, `toggle`, `resume`, `status` and `show`.
class TrackingCommand
{
public:
    // `pendulo status` exits with this while nothing is tracked.
    static constexpr int NotTracking = 3;

    static int start(const QStringList &arguments);
    static int update(const QStringList &arguments);
    static int stop(const QStringList &arguments);
    static int toggle(const QStringList &arguments);
    static int resume(const QStringList &arguments);
    static int status(const QStringList &arguments);
    static int show(const QStringList &arguments);

    // "01:05 Write offer @Acme": hours and minutes tracked, then the text.
    static QString statusLine(qint64 elapsedSecs, const QString &text);
};
