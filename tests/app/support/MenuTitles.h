#pragma once

#include "platform/StatusItem.h"

#include <QStringList>

// The titles of a tray menu's entries in order, "-" for a separator.
QStringList menuTitles(const QList<StatusMenuEntry> &entries);
