#pragma once

#include <QStringList>

// `pendulo dropbox connect [--code | --token TOKEN] | status | disconnect`: connects the Dropbox account
// through Dropbox's authorisation page (see DropboxConnectFlow) or with a long-lived access token
// generated for Pendulo's Dropbox application, shows the connection and the last sync date, or
// disconnects.
class DropboxCommand
{
public:
    static int run(const QStringList &arguments);
};
