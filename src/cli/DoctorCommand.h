#pragma once

#include <QStringList>

// `pendulo doctor`: which facility of this desktop session serves the idle time, the computer events,
// notifications, the tray and the keychain, and what is missing.
class DoctorCommand
{
public:
    static int run(const QStringList &arguments);
};
