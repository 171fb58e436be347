#pragma once
// Store files damaged in ways that only a query meets, made apart from the program with SQLite.
#include <QByteArray>

#include <sqlite3.h>

namespace testing_support {

// Runs sql on the file through a connection of its own, which reads the schema as the file has it
// then. False when it fails.
inline bool RunOnFile(const QByteArray& file, const QByteArray& sql)
{
    sqlite3* db = nullptr;
    const bool ran = sqlite3_open(file.constData(), &db) == SQLITE_OK &&
                     sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ran;
}

// Empties a store's values table behind the back of its name index, which keeps its rows: the
// index is taken out of the schema, the rows deleted, and the index put back at its old root page.
// SQLite's quick check still passes the file; its full check does not, and a query through the
// index meets the damage. False when a step fails.
inline bool EmptyValuesBehindTheirIndex(const QByteArray& file)
{
    QByteArray index;
    {
        sqlite3* db = nullptr;
        sqlite3_stmt* q = nullptr;
        if (sqlite3_open(file.constData(), &db) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT quote(rootpage) || ', ' || quote(sql) FROM sqlite_master"
                                   " WHERE name = 'vals_by_name'",
                               -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW)
            index = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        sqlite3_finalize(q);
        sqlite3_close(db);
    }
    return !index.isEmpty() &&
           RunOnFile(file, "PRAGMA writable_schema = ON; DELETE FROM sqlite_master WHERE name = 'vals_by_name'") &&
           RunOnFile(file, "DELETE FROM vals") &&
           RunOnFile(file, "PRAGMA writable_schema = ON; INSERT INTO sqlite_master VALUES"
                           " ('index', 'vals_by_name', 'vals', " + index + ")");
}

} // namespace testing_support
