/*
 * Maps an export field to the text it shows for one activity: activity properties by token value,
 * durations through the field's transformer, and dates through a formatter taken from
 * DateFormatterCache.
 */
#include "export/ActivityFieldValue.h"

#include "core/entities/Activity.h"
#include "core/entities/Project.h"
#include "core/time/PDDurationTransformer.h"
#include "export/CSVTokenField.h"
#include "export/DateFormatterCache.h"

namespace {

QString activityValue(const Activity &activity, int value)
{
    switch (value) {
    case ActivityTokenValue::Text:
        return activity.text();
    case ActivityTokenValue::ProjectName: {
        const Project *project = activity.project();
        // An activity without a project gives empty text.
        return project ? project->name() : QString();
    }
    case ActivityTokenValue::TaskTags:
        return activity.tasksStr();
    case ActivityTokenValue::Uid:
        return activity.uid();
    case ActivityTokenValue::InvoicedStatus:
        // The invoiced status is written as "1" or "0".
        return activity.isInvoiced() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        // Unknown token values give empty text.
        return QString();
    }
}

} // namespace

QString ActivityFieldValue::valueForField(const Activity &activity, const CSVTokenField &field)
{
    switch (field.tokenType().valueType()) {
    case ActivityTokenType::Activity:
        return activityValue(activity, field.tokenValue().value());
    case ActivityTokenType::Duration: {
        const PDDurationTransformer *transformer = field.tokenValue().transformer();
        // A field without a transformer gives empty text.
        return transformer ? transformer->transformedValue(activity.durationSecs()) : QString();
    }
    case ActivityTokenType::Date:
        // The formatter is chosen by the token value from the shared cache, which each export
        // empties when it ends.
        return DateFormatterCache::getFormatterForValue(field.tokenValue().value())
            ->stringForActivity(activity);
    default:
        return QString();
    }
}
