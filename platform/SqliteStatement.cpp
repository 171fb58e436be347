/*
 * Keeps one prepared statement per SQL text for a connection, prepared with
 * SQLITE_PREPARE_PERSISTENT on first Get and finalized only by Clear. A SqliteStatement borrows
 * one for its scope and counts itself in the cache's `taken`. On destruction it resets and unbinds
 * the statement, so the next borrower starts clean. When preparing fails, the borrowed pointer
 * stays null, so binds do nothing and reads give 0 or empty. SqliteTexts prepares, steps and
 * finalizes a statement of its own, outside the cache.
 */
#include "platform/SqliteStatement.h"

#include <QtGlobal>

sqlite3_stmt* SqliteStatementCache::Get(sqlite3* db, const char* sql, int* rc)
{
    *rc = SQLITE_OK;
    // The key is the SQL text copied into a std::string, so equal texts at different addresses
    // share one statement.
    auto it = statements.find(sql);
    if (it != statements.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    *rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (*rc != SQLITE_OK) {
        // A failed preparation is not stored, so the next Get with the same text tries to prepare
        // it again.
        sqlite3_finalize(stmt);
        return nullptr;
    }
    statements.emplace(sql, stmt);
    return stmt;
}

void SqliteStatementCache::Clear()
{
    // A nonzero count means a live SqliteStatement still holds a pointer that would be finalized
    // under it.
    Q_ASSERT(taken == 0);
    for (auto& [sql, stmt] : statements)
        sqlite3_finalize(stmt);
    statements.clear();
}

SqliteStatement::SqliteStatement(sqlite3* db, SqliteStatementCache& statements, const char* sql) : cache(statements)
{
    stmt = cache.Get(db, sql, &prepareRc);
    ++cache.taken;
}

SqliteStatement::~SqliteStatement()
{
    --cache.taken;
    if (stmt) {
        // Reset first ends any step in progress; clearing the bindings then leaves every parameter
        // NULL for the next borrower.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
}

SqliteStatement& SqliteStatement::Bind(int i, int64_t v)
{
    if (stmt)
        sqlite3_bind_int64(stmt, i, v);
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int i, const QByteArray& v)
{
    return BindBlob(i, v.constData(), static_cast<uint32_t>(v.size()));
}

SqliteStatement& SqliteStatement::BindBlob(int i, const void* data, uint32_t size)
{
    if (stmt)
        // SQLite takes an empty blob only from a pointer that is not null.
        sqlite3_bind_blob(stmt, i, size && data ? data : "", static_cast<int>(size), SQLITE_TRANSIENT);
    return *this;
}

int SqliteStatement::Step()
{
    if (stmt)
        return sqlite3_step(stmt);
    return prepareRc != SQLITE_OK ? prepareRc : SQLITE_ERROR;
}

int64_t SqliteStatement::Int(int col) const { return stmt ? sqlite3_column_int64(stmt, col) : 0; }

QByteArray SqliteStatement::Blob(int col) const
{
    const void* p = stmt ? sqlite3_column_blob(stmt, col) : nullptr;
    // The byte count is read after sqlite3_column_blob, which is the order SQLite requires for a
    // blob's size.
    return p ? QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt, col)) : QByteArray("");
}

int SqliteTexts(sqlite3* db, const char* sql, QByteArrayList* out)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            out->append(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    // A full run ends in SQLITE_DONE, which is reported as SQLITE_OK; a preparation error or a
    // step error passes through, with the rows read so far already appended.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}
