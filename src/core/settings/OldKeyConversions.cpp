#include "core/settings/OldKeyConversions.h"

#include "core/settings/SettingDescription.h"
#include "core/settings/SettingDescriptions.h"

namespace {

// "status_bar_type" held both where the program showed itself and what its status item showed.
QVariantMap splitStatusBarType(const OldKeyConversion::Reader &readOld)
{
    int appearance = 2; // Dock & Statusbar
    int type = 2;       // Icon & Timer
    switch (SettingDescription::integerValue(readOld(QStringLiteral("status_bar_type"))).value_or(0)) {
    case 1:
        appearance = 1;
        break;
    case 2:
        type = 0;
        break;
    case 3:
        type = 1;
        break;
    default:
        break;
    }
    return {{SettingDescriptions::Appearance, appearance}, {SettingDescriptions::StatusbarType, type}};
}

// The eight notification keys of one reminder under their old names.
QList<std::pair<QString, QString>> notificationRenames()
{
    using namespace SettingDescriptions;
    const std::pair<QString, QString> prefixes[] = {
        {QStringLiteral("notification_not_tracking_"), QStringLiteral("notTrackingNotification")},
        {QStringLiteral("notification_reminder_"), QStringLiteral("reminderNotification")},
    };
    const std::pair<QString, QString> fields[] = {
        {QStringLiteral("interval"), IntervalSuffix},
        {QStringLiteral("use_growl"), DisplayNotificationSuffix},
        {QStringLiteral("bounce_dock"), BounceDockSuffix},
        {QStringLiteral("bounce_dock_repeat"), BounceDockRepeatSuffix},
    };
    QList<std::pair<QString, QString>> renames;
    for (const auto &[oldPrefix, newPrefix] : prefixes) {
        for (const auto &[oldField, newField] : fields)
            renames.append({oldPrefix + oldField, newPrefix + newField});
    }
    return renames;
}

} // namespace

const QList<OldKeyConversion> &OldKeyConversions::all()
{
    static const QList<OldKeyConversion> conversions = {
        {.trigger = QStringLiteral("status_bar_type"),
         .compute = splitStatusBarType,
         .removed = {QStringLiteral("status_bar_type")}},
        // The eight keys go together, when the first of them is present.
        {.trigger = QStringLiteral("notification_not_tracking_interval"), .renames = notificationRenames()},
    };
    return conversions;
}
