#include "core/store/ForeignKeysSuspended.h"

#include "platform/Logging.h"

#include <SQLiteCpp/Database.h>

ForeignKeysSuspended::ForeignKeysSuspended(SQLite::Database &database, bool suspend)
    : m_database(database)
{
    if (!suspend)
        return;
    try {
        m_database.exec("PRAGMA foreign_keys = OFF");
        m_suspended = true;
    } catch (const std::exception &e) {
        // The write then only runs slower.
        qCWarning(lcStore, "Suspending the foreign key checks failed: %s", e.what());
    }
}

ForeignKeysSuspended::~ForeignKeysSuspended()
{
    if (!m_suspended)
        return;
    try {
        m_database.exec("PRAGMA foreign_keys = ON");
    } catch (const std::exception &e) {
        qCWarning(lcStore, "Restoring the foreign key checks failed: %s", e.what());
    }
}
