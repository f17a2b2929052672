/*
 * Separators become "-" so that a test can compare a whole menu with one string list.
 */
#include "MenuTitles.h"

QStringList menuTitles(const QList<StatusMenuEntry> &entries)
{
    QStringList result;
    for (const StatusMenuEntry &entry : entries)
        result.append(entry.separator ? QStringLiteral("-") : entry.title);
    return result;
}
