/*
 * Chooses where the user guide opens. It uses the online manual for the given version when the
 * network is reachable or no local copy is installed, and the installed HTML file otherwise.
 * Reachability comes from Qt's network-information backend.
 */
#include "app/UserGuide.h"

#include "app/InstalledFiles.h"

#include <QNetworkInformation>

QUrl UserGuide::address(const QUrl &onlineManualBase, const QString &version, const QString &installedGuide,
                        Network network)
{
    // Offline and Unknown both fall back to the installed guide. For example, a base ending in
    // manual/ with version 2.1 resolves to manual/2.1 under that base.
    if (network == Network::Online || installedGuide.isEmpty())
        return onlineManualBase.resolved(QUrl(version));
    return QUrl::fromLocalFile(installedGuide);
}

UserGuide::Network UserGuide::currentNetwork()
{
    // The backend is loaded on first use. If none offers reachability, the network counts as
    // unknown.
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return Network::Unknown;
    switch (QNetworkInformation::instance()->reachability()) {
    case QNetworkInformation::Reachability::Online:
        return Network::Online;
    case QNetworkInformation::Reachability::Unknown:
        return Network::Unknown;
    default:
        return Network::Offline;
    }
}

QString UserGuide::installedGuide()
{
    return InstalledFiles::locate(QStringLiteral("help/usage.html"));
}
