/*
 * Maps the activity table's column numbers to fixed identifiers and translated titles, and
 * converts in both directions between columns and the tags of the header menu items that toggle
 * them. A number outside the known columns gets an empty identifier and title, and no tag.
 */
#include "reports/ReportColumns.h"

#include <QCoreApplication>

namespace ReportColumns {

namespace {

// The tag of From, the first column. Every later column's tag is this value plus the column's
// number.
constexpr int firstHeaderMenuTag = 30;

} // namespace

QString identifier(int column)
{
    switch (column) {
    case From:
        return QStringLiteral("activity-from");
    case To:
        return QStringLiteral("activity-to");
    case Duration:
        return QStringLiteral("activity-duration");
    case Project:
        return QStringLiteral("activity-project");
    case Tasks:
        return QStringLiteral("activity-tasks");
    case Text:
        return QStringLiteral("activity-text");
    default:
        return {};
    }
}

QString title(int column)
{
    switch (column) {
    case From:
        return QCoreApplication::translate("ReportColumns", "From");
    case To:
        return QCoreApplication::translate("ReportColumns", "To");
    case Duration:
        return QCoreApplication::translate("ReportColumns", "Duration");
    case Project:
        return QCoreApplication::translate("ReportColumns", "Project");
    case Tasks:
        return QCoreApplication::translate("ReportColumns", "Tasks");
    case Text:
        return QCoreApplication::translate("ReportColumns", "Activity");
    default:
        return {};
    }
}

std::optional<int> headerMenuTag(int column)
{
    // Only From through Tasks get a tag. For example, Duration (2) gets 32, while Text gets none.
    if (column >= From && column <= Tasks)
        return firstHeaderMenuTag + column;
    return std::nullopt;
}

std::optional<int> columnForHeaderMenuTag(int tag)
{
    // The inverse of headerMenuTag: tag 34 gives Tasks (4), and tag 35 would give Text (5), which
    // is out of range and so yields nullopt.
    const int column = tag - firstHeaderMenuTag;
    if (column >= From && column <= Tasks)
        return column;
    return std::nullopt;
}

} // namespace ReportColumns
