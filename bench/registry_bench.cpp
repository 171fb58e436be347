// The main window's settings traffic: five numbers saved when it closes (one by one, or as one
// write), five read when it opens; one read and one save of five numbers side by side with bare
// SQLite doing the same on a copy of the store, and a read beside a bare read of a file of one
// table (the counter "ratio" is the first's time over the second's); and listing a key's values
// and subkeys through the registry class, whose time should grow in step with the number of names.
// The store is a temporary file, so the user's settings are never touched.
//   registry_bench [--benchmark_...]
#include "platform/Registry.h"
#include "support/cRegistry.h"
#include "support/modRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <functional>

namespace {

const QString WindowPosition = QStringLiteral("Software\\Quorvane\\WindowPosition");

void SaveWindowPosition(benchmark::State& state)
{
    int32_t n = 0;
    for (auto _ : state) {
        ++n;
        bool ok = SaveRegDWord(HKEY_CURRENT_USER, WindowPosition, QStringLiteral("Left"), 1200 + n) == "Success";
        ok &= SaveRegDWord(HKEY_CURRENT_USER, WindowPosition, QStringLiteral("Top"), 900 + n) == "Success";
        ok &= SaveRegDWord(HKEY_CURRENT_USER, WindowPosition, QStringLiteral("Width"), 12000) == "Success";
        ok &= SaveRegDWord(HKEY_CURRENT_USER, WindowPosition, QStringLiteral("Height"), 9000) == "Success";
        ok &= SaveRegDWord(HKEY_CURRENT_USER, WindowPosition, QStringLiteral("State"), 0) == "Success";
        if (!ok)
            state.SkipWithError("save failed");
    }
}

// The same five numbers saved as one write, as the main window saves its position.
void SaveWindowPositionAtOnce(benchmark::State& state)
{
    int32_t n = 0;
    for (auto _ : state) {
        ++n;
        if (SaveRegDWords(HKEY_CURRENT_USER, WindowPosition,
                          {{QStringLiteral("Left"), 1200 + n},
                           {QStringLiteral("Top"), 900 + n},
                           {QStringLiteral("Width"), 12000},
                           {QStringLiteral("Height"), 9000},
                           {QStringLiteral("State"), 0}}) != "Success")
            state.SkipWithError("save failed");
    }
}

void ReadWindowPosition(benchmark::State& state)
{
    SaveRegDWord(HKEY_CURRENT_USER, WindowPosition, QStringLiteral("Left"), 1200);
    int64_t sum = 0;
    for (auto _ : state) {
        sum += GetRegDWord(HKEY_CURRENT_USER, WindowPosition, QStringLiteral("Left"), -1);
        sum += GetRegDWord(HKEY_CURRENT_USER, WindowPosition, QStringLiteral("Top"), -1);
        sum += GetRegDWord(HKEY_CURRENT_USER, WindowPosition, QStringLiteral("Width"), -1);
        sum += GetRegDWord(HKEY_CURRENT_USER, WindowPosition, QStringLiteral("Height"), -1);
        sum += GetRegDWord(HKEY_CURRENT_USER, WindowPosition, QStringLiteral("State"), -1);
    }
    benchmark::DoNotOptimize(sum);
}

// ---- Beside bare SQLite ----
// Each comparison times the program's call and a bare SQLite opening, statement and closing of a
// file in turn, so that both meet the same machine at the same moment; the counters give each
// one's time and "ratio", the first's over the second's.

using Clock = std::chrono::steady_clock;

void Compare(benchmark::State& state, const std::function<bool()>& first, const std::function<bool()>& second)
{
    Clock::duration one{}, two{};
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool firstDone = first();
        const auto between = Clock::now();
        const bool secondDone = second();
        one += between - start;
        two += Clock::now() - between;
        if (!firstDone || !secondDone)
            state.SkipWithError("a call failed");
    }
    const auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations());
    };
    state.counters["first_us"] = us(one);
    state.counters["second_us"] = us(two);
    state.counters["ratio"] = us(two) > 0 ? us(one) / us(two) : 0;
}

bool Exec(const QByteArray& file, const char* sql)
{
    sqlite3* db = nullptr;
    const bool done = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                          SQLITE_OK &&
                      sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

// A copy of the store's file beside it, changed by `sql`; empty when it cannot be made.
QByteArray CopyOfTheStore(const char* suffix, const char* sql = "SELECT 1")
{
    SaveRegDWord(HKEY_CURRENT_USER, WindowPosition, QStringLiteral("Left"), 1200);
    const QByteArray copy = RegistryStorePath() + suffix;
    QFile::remove(QFile::decodeName(copy));
    return QFile::copy(QFile::decodeName(RegistryStorePath()), QFile::decodeName(copy)) && Exec(copy, sql) ? copy
                                                                                                            : QByteArray();
}

// A file of one table holding the one value, read by the same statement as the store.
QByteArray OneTableFile()
{
    const QByteArray file = RegistryStorePath() + ".one-table";
    QFile::remove(QFile::decodeName(file));
    return Exec(file, "CREATE TABLE vals(key INTEGER, fold BLOB, type INTEGER, data BLOB, PRIMARY KEY(key, fold));"
                      "INSERT INTO vals VALUES (7, CAST('left' AS BLOB), 4, x'b0040000')")
               ? file
               : QByteArray();
}

// The row of the key that holds Left, in a copy of the store.
int64_t LeftKeyRow(const QByteArray& file)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* q = nullptr;
    int64_t row = 0;
    sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(db, "SELECT key FROM vals WHERE fold = CAST('left' AS BLOB)", -1, &q, nullptr);
    if (sqlite3_step(q) == SQLITE_ROW)
        row = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
    sqlite3_close(db);
    return row;
}

// A bare SQLite read of one value, opened and closed around it as the registry opens and closes
// the store around each read.
bool BareRead(const QByteArray& file, int64_t key)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* q = nullptr;
    bool found = false;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2", -1, &q, nullptr) ==
            SQLITE_OK) {
        sqlite3_bind_int64(q, 1, key);
        sqlite3_bind_blob(q, 2, "left", 4, SQLITE_STATIC);
        found = sqlite3_step(q) == SQLITE_ROW && sqlite3_column_bytes(q, 1) == 4;
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    return found;
}

// A bare SQLite save of five values in one transaction, with SQLite's own journal and syncing.
bool BareSave(const QByteArray& file, int64_t key, int32_t n)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* q = nullptr;
    bool saved = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                 sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
                 sqlite3_prepare_v2(db,
                                    "INSERT INTO vals(key, name, fold, type, data) VALUES (?1, ?2, lower(?2), 4, ?3)"
                                    " ON CONFLICT(key, fold) DO UPDATE SET data = excluded.data",
                                    -1, &q, nullptr) == SQLITE_OK;
    for (const char* name : {"Left", "Top", "Width", "Height", "State"}) {
        if (!saved)
            break;
        sqlite3_bind_int64(q, 1, key);
        sqlite3_bind_blob(q, 2, name, static_cast<int>(std::strlen(name)), SQLITE_STATIC);
        sqlite3_bind_blob(q, 3, &n, sizeof n, SQLITE_TRANSIENT);
        saved = sqlite3_step(q) == SQLITE_DONE && sqlite3_reset(q) == SQLITE_OK;
    }
    sqlite3_finalize(q);
    saved = saved && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return saved;
}

bool ReadLeft()
{
    return GetRegDWord(HKEY_CURRENT_USER, WindowPosition, QStringLiteral("Left"), -1) == 1200;
}

// One number read as the program reads it, beside the same read by bare SQLite from a copy of the
// store.
void ReadBesideBareSqlite(benchmark::State& state)
{
    const QByteArray copy = CopyOfTheStore(".bare-copy");
    const int64_t key = LeftKeyRow(copy);
    Compare(state, ReadLeft, [&] { return BareRead(copy, key); });
}

// The main window's five numbers saved as the program saves them, beside a bare SQLite save of
// the same five into a copy of the store.
void SaveBesideBareSqlite(benchmark::State& state)
{
    const QByteArray copy = CopyOfTheStore(".bare-copy");
    const int64_t key = LeftKeyRow(copy);
    int32_t n = 0;
    Compare(
        state,
        [&] {
            ++n;
            return SaveRegDWords(HKEY_CURRENT_USER, WindowPosition,
                                 {{QStringLiteral("Left"), 1200},
                                  {QStringLiteral("Top"), n},
                                  {QStringLiteral("Width"), 12000},
                                  {QStringLiteral("Height"), 9000},
                                  {QStringLiteral("State"), 0}}) == "Success";
        },
        [&] { return BareSave(copy, key, n); });
}

// One number read as the program reads it, beside a bare SQLite read of a file of one table.
void ReadBesideOneTable(benchmark::State& state)
{
    const QByteArray oneTable = OneTableFile();
    Compare(state, ReadLeft, [&] { return BareRead(oneTable, 7); });
}

// Where a bare read's time goes: a copy of the store beside a file of one table (the cost of
// parsing the store's schema at every opening), and beside a copy without its view (the view's
// share of that).
void BareReadOfTheStoreBesideOneTable(benchmark::State& state)
{
    const QByteArray copy = CopyOfTheStore(".bare-copy");
    const int64_t key = LeftKeyRow(copy);
    const QByteArray oneTable = OneTableFile();
    Compare(state, [&] { return BareRead(copy, key); }, [&] { return BareRead(oneTable, 7); });
}

void BareReadOfTheStoreBesideItWithoutItsView(benchmark::State& state)
{
    const QByteArray copy = CopyOfTheStore(".bare-copy");
    const QByteArray noView = CopyOfTheStore(".no-view", "DROP VIEW settings");
    const int64_t key = LeftKeyRow(copy);
    Compare(state, [&] { return BareRead(copy, key); }, [&] { return BareRead(noView, key); });
}

// The first call of a run opens the file, checks it and sets it up.
void FirstReadOfARun(benchmark::State& state)
{
    for (auto _ : state) {
        RegistryCloseStore();
        benchmark::DoNotOptimize(GetRegDWord(HKEY_CURRENT_USER, WindowPosition, QStringLiteral("Left"), -1));
    }
}

// A key holding `count` values (or subkeys), made once per size.
QString ListingKey(const char* kind, int64_t count)
{
    const QString path = QStringLiteral("Software\\Quorvane\\Listing\\%1%2").arg(QLatin1String(kind)).arg(count);
    HKEY key = 0;
    if (RegCreateKeyA(HKEY_CURRENT_USER, path.toUtf8(), &key) != ERROR_SUCCESS)
        return QString();
    const bool values = qstrcmp(kind, "Values") == 0;
    const int32_t made = RegistryTransaction([&]() -> int32_t {
        for (int64_t i = 0; i < count; ++i) {
            const QByteArray name = "Name" + QByteArray::number(i);
            const uint32_t data = static_cast<uint32_t>(i);
            HKEY sub = 0;
            const int32_t r = values ? RegSetValueExA(key, name, 0, REG_DWORD, &data, sizeof data)
                                     : RegCreateKeyA(key, name, &sub);
            if (sub)
                RegCloseKey(sub);
            if (r != ERROR_SUCCESS)
                return r;
        }
        return ERROR_SUCCESS;
    });
    RegCloseKey(key);
    return made == ERROR_SUCCESS ? path : QString();
}

cRegistry ListingRegistry(benchmark::State& state, const char* kind)
{
    cRegistry r;
    r.setClassKey(HKEY_CURRENT_USER);
    const QString path = ListingKey(kind, state.range(0));
    if (path.isEmpty())
        state.SkipWithError("the key could not be filled");
    r.setSectionKey(path);
    return r;
}

// Lists a key of `kind` through the registry class's listing operation.
void List(benchmark::State& state, const char* kind, bool (cRegistry::*enumerate)(QStringList&, int32_t&) const)
{
    const cRegistry r = ListingRegistry(state, kind);
    QStringList names;
    int32_t count = 0;
    for (auto _ : state) {
        (r.*enumerate)(names, count);
        if (count != state.range(0))
            state.SkipWithError("names missing from the listing");
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK_CAPTURE(List, Values, "Values", &cRegistry::EnumerateValues)
    ->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(4000)->Arg(10000)->Complexity();
BENCHMARK_CAPTURE(List, Sections, "Sections", &cRegistry::EnumerateSections)
    ->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(4000)->Arg(10000)->Complexity();
BENCHMARK(SaveWindowPosition)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true)->Iterations(20);
BENCHMARK(SaveWindowPositionAtOnce)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true)->Iterations(20);
BENCHMARK(ReadWindowPosition)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(ReadBesideBareSqlite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(SaveBesideBareSqlite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)->Iterations(200);
BENCHMARK(ReadBesideOneTable)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BareReadOfTheStoreBesideOneTable)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BareReadOfTheStoreBesideItWithoutItsView)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(FirstReadOfARun)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    QTemporaryDir store;
    qputenv("QUORVANE_REGISTRY", (store.path() + QStringLiteral("/registry.db")).toUtf8());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RegistryCloseStore();
    return 0;
}
