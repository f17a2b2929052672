#pragma once

#include <QStringList>

// The verbs that correct stored activities: add, edit, delete, merge and invoice. Each one changes the
// store in one save or, when it fails, not at all.
namespace EditingCommands {

int add(const QStringList &arguments);
int edit(const QStringList &arguments);
int remove(const QStringList &arguments);
int merge(const QStringList &arguments);
int invoice(const QStringList &arguments);

} // namespace EditingCommands
