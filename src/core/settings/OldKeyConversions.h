#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <utility>

// A change of keys since an older version, applied once when the settings object is made.
struct OldKeyConversion
{
    using Reader = std::function<QVariant(const QString &key)>;

    // The conversion runs when the file holds this old key.
    QString trigger{};
    // Old key → current key, for values that keep their meaning; each is normalised as the current key.
    QList<std::pair<QString, QString>> renames{};
    // Current key → typed value, computed from the old keys.
    std::function<QVariantMap(const Reader &readOld)> compute{};
    // Old keys removed afterwards, besides the renamed ones.
    QStringList removed{};
};

namespace OldKeyConversions {

const QList<OldKeyConversion> &all();

} // namespace OldKeyConversions
