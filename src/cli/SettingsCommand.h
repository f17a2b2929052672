#pragma once

#include <QStringList>

// `pendulo settings [KEY [VALUE]]`: lists every setting with its current value, shows one, or sets
// one through the settings object, so its normalisation applies. A value that is not one of the setting's
// values, and a write that does not reach the settings file, fail and say why.
class SettingsCommand
{
public:
    static int run(const QStringList &arguments);
};
