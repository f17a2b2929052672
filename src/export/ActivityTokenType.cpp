/*
 * Turns a token type number into its translated display name (Date, Duration or Activity); any
 * other number gives the placeholder "---".
 */
#include "export/ActivityTokenType.h"

#include <QCoreApplication>

QString ActivityTokenType::activityTokenToString(int valueType)
{
    switch (valueType) {
    case Date:
        return QCoreApplication::translate("ActivityTokenType", "Date");
    case Duration:
        return QCoreApplication::translate("ActivityTokenType", "Duration");
    case Activity:
        return QCoreApplication::translate("ActivityTokenType", "Activity");
    default:
        return QStringLiteral("---");
    }
}
