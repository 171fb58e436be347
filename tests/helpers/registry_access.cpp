// Reads or saves numbers in the settings store named by QUORVANE_REGISTRY, for tests that need
// another process, or another user, to do it.
//   registry_access get <key path> <name>...      one line per name: the number, or "default"
//   registry_access set <key path> <name> <number>... one save a pair: its result text
//   registry_access path                           the store's file, or an empty line for none
//   registry_access lock <file> [sql]              another program on a file: opens it with SQLite
//                                                  alone, takes a read lock (or, given sql, keeps the
//                                                  file exclusively and runs sql uncommitted), prints
//                                                  "locked" and holds it until standard input ends
//   registry_access hold <key path> <name>...      in one use of the store: reads the first number,
//                                                  then the next one for each line on standard
//                                                  input; after that use, reads the last again
#include "support/modRegistry.h"
#include "platform/Registry.h"

#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// A default no test stores, so that a missing value shows.
constexpr int32_t Missing = std::numeric_limits<int32_t>::min();

void PrintNumber(const char* path, const char* name)
{
    const int32_t value = GetRegDWord(HKEY_CURRENT_USER, QString::fromUtf8(path), QString::fromUtf8(name), Missing);
    if (value == Missing)
        std::printf("default\n");
    else
        std::printf("%d\n", value);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "get") == 0) {
        for (int i = 3; i < argc; ++i)
            PrintNumber(argv[2], argv[i]);
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "hold") == 0) {
        int next = 3;
        {
            const RegistryUse use;
            PrintNumber(argv[2], argv[next]);
            char line[64];
            while (std::fgets(line, sizeof line, stdin)) {
                next = std::min(next + 1, argc - 1);
                PrintNumber(argv[2], argv[next]);
            }
        }
        PrintNumber(argv[2], argv[next]);
        return 0;
    }
    if (argc >= 5 && argc % 2 == 1 && std::strcmp(argv[1], "set") == 0) {
        for (int i = 3; i < argc; i += 2) {
            const QString result = SaveRegDWord(HKEY_CURRENT_USER, QString::fromUtf8(argv[2]),
                                                QString::fromUtf8(argv[i]), std::atoi(argv[i + 1]));
            std::printf("%s\n", result.toUtf8().constData());
        }
        return 0;
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "lock") == 0) {
        sqlite3* db = nullptr;
        const char* sql = argc == 4 ? argv[3] : nullptr;
        const QByteArray take = sql ? QByteArray("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; ") + sql
                                    : QByteArray("BEGIN; SELECT count(*) FROM sqlite_master");
        if (sqlite3_open(argv[2], &db) != SQLITE_OK ||
            sqlite3_exec(db, take.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
            return 1;
        }
        std::printf("locked\n");
        std::fflush(stdout);
        char line[64];
        while (std::fgets(line, sizeof line, stdin)) {
        }
        sqlite3_close(db);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "path") == 0) {
        std::printf("%s\n", RegistryStorePath().constData());
        return 0;
    }
    std::fprintf(stderr, "usage: registry_access get <path> <name>... | set <path> <name> <number>... | path\n");
    return 2;
}
