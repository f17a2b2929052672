/*
 * Turns a count of minutes, given as a variant or an integer, into English text with its unit.
 */
#include "core/time/PdMinutesTransformer.h"

#include "core/time/PDDurationTransformer.h"

QString PdMinutesTransformer::transformedValue(const QVariant &minutes) const
{
    // Anything integerFromValue cannot read gives empty text; otherwise, for example, -1 gives "-1
    // minute" and 0 gives "0 minutes".
    const std::optional<qint64> count = PDDurationTransformer::integerFromValue(minutes);
    if (!count)
        return QStringLiteral("");
    return transformedValue(*count);
}

QString PdMinutesTransformer::transformedValue(qint64 minutes) const
{
    // English has the singular only for exactly one.
    const bool singular = minutes == 1 || minutes == -1;
    return QString::number(minutes) + (singular ? QStringLiteral(" minute") : QStringLiteral(" minutes"));
}
