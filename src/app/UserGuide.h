#pragma once

#include <QUrl>

// Where Help ▸ Pendulo Help leads: the online manual of the running version while the computer is
// online, the user guide installed with the program otherwise, so help works without a network.
namespace UserGuide {

enum class Network
{
    Online,
    Offline,
    Unknown
};

// `installedGuide` is the path of the installed guide, empty when it is missing. Without a network
// (or when its state cannot be told) the installed guide is the one page sure to open.
QUrl address(const QUrl &onlineManualBase, const QString &version, const QString &installedGuide,
             Network network);

// The network's state as the system reports it (NetworkManager and the like).
Network currentNetwork();

// share/pendulo/help/usage.html, or an empty string.
QString installedGuide();

} // namespace UserGuide
