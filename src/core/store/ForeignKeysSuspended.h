#pragma once

namespace SQLite {
class Database;
}

// Suspends SQLite's foreign key checks on one connection for a bulk write whose rows refer only to rows
// the writer made or found itself, and deletes nothing that a cascade would follow; restores them when
// destroyed. A large import spends a tenth of its time in checks that cannot fail. Made and destroyed
// outside any transaction: SQLite ignores the switch inside one.
class ForeignKeysSuspended
{
public:
    explicit ForeignKeysSuspended(SQLite::Database &database, bool suspend = true);
    ~ForeignKeysSuspended();
    ForeignKeysSuspended(const ForeignKeysSuspended &) = delete;
    ForeignKeysSuspended &operator=(const ForeignKeysSuspended &) = delete;

private:
    SQLite::Database &m_database;
    bool m_suspended = false;
};
