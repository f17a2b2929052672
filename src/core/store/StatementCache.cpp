/*
 * Reuses prepared SQLite statements by their SQL text. acquire hands out an idle statement for
 * that text or prepares a new one, and the lease's destructor resets it, clears its bindings and
 * returns it to that text's idle list. Only MaxKeptTexts distinct texts get a list; statements for
 * further texts are prepared for one use only.
 */
#include "core/store/StatementCache.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

StatementCache::Lease::Lease(Idle *home, std::unique_ptr<SQLite::Statement> statement)
    : m_home(home)
    , m_statement(std::move(statement))
{}

StatementCache::Lease::~Lease()
{
    // A lease without a home, whose text was over the limit, simply destroys its statement.
    if (!m_statement || !m_home)
        return;
    try {
        m_statement->reset();
        m_statement->clearBindings();
    } catch (const std::exception &) {
        // A statement that cannot be reset is not reused.
        return;
    }
    m_home->push_back(std::move(m_statement));
}

StatementCache::StatementCache() = default;
StatementCache::~StatementCache() = default;

StatementCache::Lease StatementCache::acquire(SQLite::Database &database, std::string_view sql)
{
    auto idle = m_idle.find(sql);
    if (idle == m_idle.end()) {
        if (m_idle.size() >= MaxKeptTexts)
            return Lease(nullptr, std::make_unique<SQLite::Statement>(database, std::string(sql)));
        idle = m_idle.emplace(std::string(sql), Idle()).first;
    }
    // Takes from the back, so the statement returned most recently is reused first.
    if (!idle->second.empty()) {
        std::unique_ptr<SQLite::Statement> statement = std::move(idle->second.back());
        idle->second.pop_back();
        return Lease(&idle->second, std::move(statement));
    }
    return Lease(&idle->second, std::make_unique<SQLite::Statement>(database, std::string(sql)));
}
