#pragma once

#include "core/report/ReportPeriod.h"
#include "core/report/ReportRow.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// What the report's chart shows for the listed rows: the time per step (a day for a day or a week, a
// week for a month, a month for everything) split by project, and the share of each project and task.
// An activity counts in the step it starts in (one that started before the period, in its first step),
// so the steps add up to the report's total.
class ReportChartData
{
public:
    enum class Step
    {
        Day,
        Week,
        Month,
    };

    struct Share
    {
        // Empty for the activities without a project.
        QString name;
        double seconds = 0;
        // Of the total time; a task's shares can add up to more than one, as an activity counts for each
        // of its tasks.
        double fraction = 0;
    };

    struct Bucket
    {
        // The step's first day, and its first moment.
        QDate start;
        QDateTime startTime;
        // Indexed like `projects`.
        QList<double> secondsByProject;
        double seconds = 0;
    };

    Step step = Step::Day;
    // The projects in the order of their stacks: most time first, then by name.
    QStringList projects;
    QList<Bucket> buckets;
    QList<Share> projectShares;
    QList<Share> taskShares;
    double totalSeconds = 0;

    static Step stepOf(ReportPeriod period);
    // `bounds` are the listed span (none: the rows' own span, by month).
    static ReportChartData aggregate(const ReportRows &rows, ReportPeriod period,
                                     const std::optional<ReportBounds> &bounds,
                                     const QTimeZone &zone = QTimeZone::systemTimeZone(),
                                     Qt::DayOfWeek firstDayOfWeek = QLocale::system().firstDayOfWeek());
    // The index in `projects` of a name, -1 when it has no time here.
    qsizetype projectIndex(const QString &name) const { return projects.indexOf(name); }
};
