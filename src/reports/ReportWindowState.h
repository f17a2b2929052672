#pragma once

#include <QByteArray>
#include <QString>

// The report window's own layout, kept in the user's settings file next to the settings proper: the
// window geometry and the activity table's column widths, order and visibility. Both are opaque Qt
// state; a value Qt cannot read (another Qt version, a damaged file) is ignored.
namespace ReportWindowState {

inline const QString geometryKey = QStringLiteral("reportWindowGeometry");
inline const QString tableHeaderKey = QStringLiteral("reportTableHeaderState");

QByteArray value(const QString &key);
void setValue(const QString &key, const QByteArray &state);

} // namespace ReportWindowState
