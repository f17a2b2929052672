#pragma once

#include "core/PdError.h"
#include "core/report/ReportPeriod.h"
#include "core/store/ObjectId.h"

#include <QList>

#include <optional>

class Context;
class TagEntity;

// The projects or tasks the report sidebar lists, as objects of the context:
// - `everyUsed`: every record with at least one activity, hidden ones too (the sidebar's edit mode);
// - else with `period`: every record with an activity overlapping the period, hidden or not;
// - else the visible records with at least one activity.
// Ordered by hand (`position`, records without one last, then by name) or by name alone; names compare
// without regard to letter case. A failed fetch gives an empty list and sets `error`.
class ReportSidebarQuery
{
public:
    struct Request
    {
        EntityType entity = EntityType::Project; // Project or Task
        bool everyUsed = false;
        std::optional<ReportBounds> period;
        bool orderedByHand = false;
    };

    static QList<TagEntity *> tags(Context &context, const Request &request, PdError *error = nullptr);
};
