#include "reports/ReportWindowState.h"

#include <QSettings>

namespace ReportWindowState {

namespace {

// The file of the desktop program's settings ($XDG_CONFIG_HOME/Pendulo/Pendulo.conf).
QSettings settingsFile()
{
    return QSettings(QStringLiteral("Pendulo"), QStringLiteral("Pendulo"));
}

} // namespace

QByteArray value(const QString &key)
{
    return settingsFile().value(key).toByteArray();
}

void setValue(const QString &key, const QByteArray &state)
{
    settingsFile().setValue(key, state);
}

} // namespace ReportWindowState
