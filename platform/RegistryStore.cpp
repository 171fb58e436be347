#include "platform/RegistryStore.h"

#include "platform/FileLock.h"
#include "platform/SettingsFile.h"

#include <QDateTime>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

enum class StoreVerdict { Sound, Empty, Newer, Damaged, Foreign, Failed };
using Verdict = StoreVerdict;

namespace {

// Marks a file as ours, so that another program's database is never taken for a store.
constexpr int32_t StoreApplicationId = 0x51525647; // "QRVG"
// The layout this build writes. A store of ours with a higher number comes from a newer build:
// it is read as far as this build understands it and never changed.
constexpr int32_t StoreSchemaVersion = 1;
// How long one wait on another program's lock lasts before the use gives up.
constexpr std::chrono::milliseconds BusyTimeout{5000};
// How often one opening may set a bad file aside and start again.
constexpr int MaxOpenAttempts = 3;
// How often, and how far apart, a bad file that a program holds is looked at again before it is
// left where it is.
constexpr int InUseRechecks = 4;
constexpr std::chrono::milliseconds InUseRecheckEvery{25};
// Open's answer when a bad file was set aside and the store is to be opened again.
constexpr int32_t OpenAgain = -1;

const QByteArray LockSuffix = ".lock";

constexpr const char* SchemaSql = R"sql(
CREATE TABLE IF NOT EXISTS keys(
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    parent  INTEGER REFERENCES keys(id),
    name    BLOB NOT NULL,
    fold    BLOB NOT NULL,
    class   BLOB NOT NULL DEFAULT x'',
    written INTEGER NOT NULL DEFAULT 0);
CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, fold);
CREATE TABLE IF NOT EXISTS vals(
    id    INTEGER PRIMARY KEY AUTOINCREMENT,
    key   INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
    name  BLOB NOT NULL,
    fold  BLOB NOT NULL,
    type  INTEGER NOT NULL,
    data  BLOB NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS vals_by_name ON vals(key, fold);
-- For a person who opens the file: every value under its full key path, numbers and texts readable.
-- Parsing it is most of what the schema costs each opening (about a third of a read, on the
-- benchmark); a shorter one would need a new layout, since this text is how a store is known.
CREATE VIEW IF NOT EXISTS settings AS
WITH RECURSIVE paths(id, path) AS (
    SELECT id, CAST(name AS TEXT) FROM keys WHERE parent IS NULL
    UNION ALL
    SELECT k.id, p.path || '\' || CAST(k.name AS TEXT) FROM keys k JOIN paths p ON k.parent = p.id)
SELECT p.path AS key, CAST(v.name AS TEXT) AS name, v.type AS type,
    CASE
    WHEN v.type = 4 AND length(v.data) = 4 THEN
        ((instr('0123456789ABCDEF', substr(hex(v.data), 1, 1)) - 1) * 16 + instr('0123456789ABCDEF', substr(hex(v.data), 2, 1)) - 1) + 256 * ((instr('0123456789ABCDEF', substr(hex(v.data), 3, 1)) - 1) * 16 + instr('0123456789ABCDEF', substr(hex(v.data), 4, 1)) - 1) + 65536 * ((instr('0123456789ABCDEF', substr(hex(v.data), 5, 1)) - 1) * 16 + instr('0123456789ABCDEF', substr(hex(v.data), 6, 1)) - 1) + 16777216 * ((instr('0123456789ABCDEF', substr(hex(v.data), 7, 1)) - 1) * 16 + instr('0123456789ABCDEF', substr(hex(v.data), 8, 1)) - 1)
        - CASE WHEN ((instr('0123456789ABCDEF', substr(hex(v.data), 7, 1)) - 1) * 16 + instr('0123456789ABCDEF', substr(hex(v.data), 8, 1)) - 1) >= 128 THEN 4294967296 ELSE 0 END
    WHEN v.type IN (1, 2) THEN CAST(v.data AS TEXT)
    ELSE hex(v.data)
    END AS value
FROM vals v JOIN paths p ON p.id = v.key;
)sql";

// The roots, rows FirstRootRow to LastRootRow in the order of their HKEY numbers.
constexpr const char* RootsSql = "INSERT INTO keys(id, parent, name, fold) VALUES"
                                 " (1, NULL, 'HKEY_CLASSES_ROOT', 'hkey_classes_root'),"
                                 " (2, NULL, 'HKEY_CURRENT_USER', 'hkey_current_user'),"
                                 " (3, NULL, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine'),"
                                 " (4, NULL, 'HKEY_USERS', 'hkey_users')";

// Each store's identity, made with it (or, for a store of an older build, when it is first opened
// for writing): a row no key path reaches, whose class is 16 random bytes.
constexpr const char* IdentitySql =
    "INSERT OR IGNORE INTO keys(id, parent, name, fold, class) VALUES (0, NULL, 'store', 'store', randomblob(16))";

// The journal. A rollback journal, not a write-ahead log: it needs no shared memory (whose 32 KB
// a small file-size limit refuses, and which readers would have to be able to write), it only
// ever holds one transaction's pages, so it stays small however many copies keep writing, and it
// is gone when the connection closes. Its cost is SQLite's full syncing of each save (journal,
// file and folder): on the benchmark, the main window's five values take about 1.7 ms, 1.3 times a
// bare SQLite save of the same five, once when the window closes.
constexpr const char* JournalSql = "PRAGMA journal_mode = DELETE";

int32_t FromSqlite(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return ERROR_SUCCESS;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH: return ERROR_ACCESS_DENIED;
    case SQLITE_FULL: return ERROR_DISK_FULL;
    case SQLITE_NOMEM: return ERROR_OUTOFMEMORY;
    default: return ERROR_REGISTRY_IO_FAILED;
    }
}

bool IsDamage(int rc) { return (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB; }

// A line as one line on a terminal: control bytes (a newline in a file's name, say) shown escaped
// as \n, \t, \r or \xHH, and a nul byte too, which would end the line early.
QByteArray Printable(const QByteArray& line)
{
    QByteArray shown;
    shown.reserve(line.size());
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F)
            shown += c;
        else if (c == '\n')
            shown += "\\n";
        else if (c == '\t')
            shown += "\\t";
        else if (c == '\r')
            shown += "\\r";
        else
            shown += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
    }
    return shown;
}

// Why a call on a connection failed, in SQLite's words, with the system's where a file failed it.
QByteArray Reason(sqlite3* conn, int rc)
{
    if (!conn || sqlite3_errcode(conn) == SQLITE_OK)
        return sqlite3_errstr(rc);
    QByteArray text = sqlite3_errmsg(conn);
    const int system = sqlite3_system_errno(conn);
    const int kind = rc & 0xFF;
    if (system != 0 && (kind == SQLITE_IOERR || kind == SQLITE_CANTOPEN || kind == SQLITE_FULL))
        text += QByteArray(" (") + std::strerror(system) + ')';
    return text;
}

// Opens a connection to a store file (or to ":memory:"). A store is data, never code: nothing that
// the file brings runs (no trigger, no view, no function its schema names), and no statement may
// change the file other than through its rows. The connection is made even when the opening
// fails, and must be closed.
int OpenConnection(const QByteArray& name, int flags, sqlite3** conn)
{
    const int rc = sqlite3_open_v2(name.constData(), conn, flags, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_extended_result_codes(*conn, 1);
    sqlite3_db_config(*conn, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(*conn, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(*conn, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(*conn, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    return SQLITE_OK;
}

// A file's schema objects, one text each, sorted; SQLite's result.
constexpr const char* ObjectsSql =
    "SELECT type || ' ' || name || ' ' || tbl_name || ' ' || coalesce(sql, '') FROM sqlite_master ORDER BY 1";

// The schema objects that SchemaSql makes, read once from a store made in memory.
const QByteArrayList& OurObjects()
{
    static const QByteArrayList objects = [] {
        QByteArrayList made;
        sqlite3* mem = nullptr;
        if (OpenConnection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &mem) == SQLITE_OK &&
            sqlite3_exec(mem, SchemaSql, nullptr, nullptr, nullptr) == SQLITE_OK)
            SqliteTexts(mem, ObjectsSql, &made);
        sqlite3_close_v2(mem);
        return made;
    }();
    return objects;
}

Verdict FromRc(int rc) { return IsDamage(rc) ? Verdict::Damaged : Verdict::Failed; }

// What a connection inside a transaction finds in its file. Whether it is ours is told from its
// schema alone, before anything of it runs; then only our own tables are checked, every row
// against every index (an index that no longer matches its table passes a quick check, yet its
// queries meet the damage). Another program's tables are never checked: a check they declare
// could take for ever.
Verdict Examine(sqlite3* conn)
{
    QByteArrayList appId, version, objects;
    int rc = SqliteTexts(conn, "PRAGMA application_id", &appId);
    if (rc == SQLITE_OK)
        rc = SqliteTexts(conn, "PRAGMA user_version", &version);
    if (rc == SQLITE_OK)
        rc = SqliteTexts(conn, ObjectsSql, &objects);
    if (rc != SQLITE_OK)
        return FromRc(rc);
    if (appId.value(0).toLongLong() == 0 && objects.isEmpty())
        return Verdict::Empty;
    if (appId.value(0).toLongLong() != StoreApplicationId)
        return Verdict::Foreign;
    if (version.value(0).toLongLong() > StoreSchemaVersion)
        return Verdict::Newer;
    const QByteArrayList& ours = OurObjects();
    if (ours.isEmpty())
        return Verdict::Failed;
    for (const QByteArray& object : objects)
        if (!ours.contains(object))
            return Verdict::Foreign;
    if (objects.size() != ours.size())
        return Verdict::Damaged; // our mark, without all of our tables
    for (const char* sql : {"PRAGMA integrity_check(keys)", "PRAGMA integrity_check(vals)"}) {
        // Its first row is "ok", or the first damage found.
        QByteArrayList check;
        rc = SqliteTexts(conn, sql, &check);
        if (!check.isEmpty() && check.first() != "ok")
            return Verdict::Damaged;
        if (rc != SQLITE_OK)
            return FromRc(rc);
    }
    return Verdict::Sound;
}

QByteArray WhatIsWrong(Verdict verdict)
{
    return verdict == Verdict::Damaged ? "is damaged" : "is not a Quorvane settings store";
}

// Why this user may not write the store: its folder or the file (when it is there), or a file with
// more than one name, whose names SQLite would journal apart. Empty when they may.
QByteArray WriteRefusal(const QByteArray& target)
{
    const auto why = [](const char* what) {
        return errno == EACCES || errno == EPERM || errno == EROFS ? QByteArray("the ") + what + " may not be written"
                                                                   : QByteArray(std::strerror(errno));
    };
    const QByteArray folder = target.left(std::max<qsizetype>(target.lastIndexOf('/'), 1));
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return why("folder");
    struct stat st {};
    if (::stat(target.constData(), &st) != 0)
        return {};
    if (::access(target.constData(), R_OK | W_OK) != 0)
        return why("file");
    if (st.st_nlink > 1)
        return "the file has " + QByteArray::number(static_cast<qulonglong>(st.st_nlink)) +
               " names (hard links), and a store under more than one name is never written, since each name would"
               " keep writes of its own";
    return {};
}

// Whether another program holds a lock on the file: every SQLite connection to it does, for as
// long as it reads or writes it (and one in WAL mode for as long as it is open).
bool HeldByAnotherProgram(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

bool Exists(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

// A name beside the file for keeping a bad one: "<name>.damaged-<time>", numbered when taken.
QByteArray AsideName(const QByteArray& path, Verdict verdict)
{
    const QByteArray stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1();
    const QByteArray base = path + (verdict == Verdict::Damaged ? ".damaged-" : ".foreign-") + stamp;
    QByteArray aside = base;
    for (int n = 2; Exists(aside) || Exists(aside + "-journal"); ++n)
        aside = base + '-' + QByteArray::number(n);
    return aside;
}

} // namespace

int32_t RegistryStore::Open()
{
    if (damaged)
        return ERROR_REGISTRY_IO_FAILED;
    if (db)
        return ERROR_SUCCESS;
    const auto now = std::chrono::steady_clock::now();
    if (busyResult != ERROR_SUCCESS && now < busyUntil)
        return busyResult;
    busyResult = ERROR_SUCCESS;
    waitedOut = false;
    int32_t result = Locate();
    for (int attempt = 1; result == ERROR_SUCCESS; ++attempt) {
        result = ConnectAndExamine();
        if (result != OpenAgain)
            break;
        result = attempt < MaxOpenAttempts ? ERROR_SUCCESS : Refuse("is not a store of ours each time it is set aside");
    }
    if (result != ERROR_SUCCESS) {
        Disconnect();
        // Only a wait that ran out on another program's lock is kept for the rest of that wait,
        // so that a run of calls does not wait once each; any other failure is tried afresh.
        if (waitedOut) {
            busyResult = result;
            busyUntil = std::chrono::steady_clock::now() + BusyTimeout;
        }
    }
    return result;
}

int32_t RegistryStore::Locate()
{
    bool isDefault = false;
    file = SettingsFilePath(&isDefault);
    if (file.isEmpty()) {
        QByteArray why;
        file = UnplacedSettingsFile(&why);
        if (!file.isEmpty())
            return Refuse("cannot be reached: the current folder, which its name starts from, cannot be found (" + why +
                          ")");
        Say("Quorvane: the account has no home folder, so there is no settings store and no settings are saved.");
        return ERROR_ACCESS_DENIED;
    }
    // A folder that QUORVANE_REGISTRY names and that is not there is not made: the program runs
    // without a store there, as for any store that cannot be opened.
    if (!MakeSettingsFolder(file, isDefault))
        return Refuse("cannot be reached: " + QByteArray(std::strerror(errno)));
    const SettingsFileCheck check = CheckSettingsFile(file);
    target = check.target;
    return check.refusal.isEmpty() ? ERROR_SUCCESS : Refuse(check.refusal);
}

int32_t RegistryStore::ConnectAndExamine()
{
    int rc = SQLITE_OK;
    {
        // No copy may move the file aside between this connection's opening, by the path, and its
        // first lock on the file: the connection would go on in the moved file, and take the
        // journal then at the path, another file's, for its own.
        const FolderLock gate(target, LOCK_SH, std::chrono::steady_clock::now() + BusyTimeout);
        if (!gate.Held()) {
            waitedOut = true;
            return TakeVerdict(Verdict::Failed, false);
        }
        if (int32_t r = Connect())
            return r;
        rc = Begin();
    }
    const bool known = rc == SQLITE_OK && Stamp().Unchanged(sound);
    return TakeVerdict(rc != SQLITE_OK ? FromRc(rc) : known ? Verdict::Sound : Examine(db), !known);
}

// A connection for writing when this user may write the file, else for reading, which leaves
// nothing beside the file.
int32_t RegistryStore::Connect()
{
    readOnly = WriteRefusal(target);
    if (readOnly.isEmpty()) {
        const int rc = OpenConnection(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db);
        if (rc == SQLITE_OK)
            return ERROR_SUCCESS;
        readOnly = Reason(db, rc);
        Disconnect();
    }
    if (!Exists(target))
        return Refuse("cannot be made: " + readOnly);
    const int rc = OpenConnection(target, SQLITE_OPEN_READONLY, &db);
    return rc == SQLITE_OK ? ERROR_SUCCESS : Refuse("cannot be opened: " + Reason(db, rc));
}

// The use's transaction. A writer takes the write lock at once: a read transaction that later
// wanted it could meet another writer waiting on this one, and SQLite would refuse it without a
// wait. Exclusive locking keeps the file's lock from one commit to the end of the use, so that
// nothing another program commits comes between the use's reads. SQLite's result.
int RegistryStore::Begin()
{
    sqlite3_busy_handler(db, &RegistryStore::OnBusy, this);
    Exec("PRAGMA foreign_keys = ON");
    // A reader takes its read lock here too, so that a wait on another program's lock happens
    // here, at the use's start, whatever the use goes on to read.
    if (!readOnly.isEmpty())
        return Exec("BEGIN; SELECT count(*) FROM sqlite_master");
    // Only once the write lock is held: a copy that waits for it in exclusive mode would keep its
    // read lock all the while, and the copy that holds it could never commit.
    const int rc = Exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK)
        Exec("PRAGMA locking_mode = EXCLUSIVE");
    return rc;
}

int32_t RegistryStore::TakeVerdict(Verdict verdict, bool examined)
{
    foundSound = verdict == Verdict::Sound || verdict == Verdict::Empty;
    switch (verdict) {
    case Verdict::Sound: break;
    case Verdict::Newer:
        readOnly = "it was written by a newer version of Quorvane, which this version reads and leaves as it is";
        Exec("PRAGMA query_only = 1");
        break;
    case Verdict::Empty:
        if (!readOnly.isEmpty())
            return Refuse("is empty and cannot be set up: " + readOnly, ERROR_REGISTRY_IO_FAILED);
        return SetUp();
    case Verdict::Failed:
        if (!waitedOut)
            Report((Stamp().look.st_size == 0 ? "is empty and cannot be set up: " : "cannot be read: ") +
                   Reason(db, sqlite3_extended_errcode(db)) + "; no settings are saved.");
        else
            Report("is kept locked by another program; the defaults are used and settings are not saved while it"
                   " is.");
        return ERROR_REGISTRY_IO_FAILED;
    case Verdict::Damaged:
    case Verdict::Foreign:
        // A file this user may only read cannot be moved safely: another user may be writing it.
        if (!readOnly.isEmpty())
            return Refuse(WhatIsWrong(verdict) + " and cannot be set aside: " + readOnly);
        Disconnect();
        return SetAside() ? OpenAgain : ERROR_ACCESS_DENIED;
    }
    if (!readOnly.isEmpty() || !examined)
        return ERROR_SUCCESS;
    // Found sound just now: a store of an older build gets its identity, and leaves its log.
    Exec(IdentitySql);
    QByteArrayList journal;
    if (SqliteTexts(db, "PRAGMA journal_mode", &journal) == SQLITE_OK && journal.value(0) == "wal") {
        Exec("COMMIT");
        Exec(JournalSql);
        if (Exec("BEGIN IMMEDIATE") != SQLITE_OK)
            return TakeVerdict(Verdict::Failed, true);
    }
    return ERROR_SUCCESS;
}

// Makes a new store in an empty file, and commits it before the use goes on.
int32_t RegistryStore::SetUp()
{
    // sqlite3_exec stops at the first statement that fails.
    const QByteArray sql = SchemaSql + QByteArray(RootsSql) + "; " + IdentitySql +
                           "; PRAGMA application_id = " + QByteArray::number(StoreApplicationId) +
                           "; PRAGMA user_version = " + QByteArray::number(StoreSchemaVersion) +
                           "; COMMIT; BEGIN IMMEDIATE";
    const int rc = Exec(sql.constData());
    return rc == SQLITE_OK ? ERROR_SUCCESS : Refuse("cannot be set up: " + Reason(db, rc), FromSqlite(rc));
}

bool RegistryStore::SetAside()
{
    LockFile lock(target + LockSuffix);
    if (!lock.TakeForTask(std::chrono::steady_clock::now() + BusyTimeout)) {
        waitedOut = lock.IsOpen();
        Report("cannot be examined: " +
               (lock.Failure().isEmpty() ? QByteArray("its folder may not be written") : lock.Failure()) +
               "; no settings are saved.");
        return false;
    }
    // No copy connects to the file meanwhile (see ConnectAndExamine).
    const FolderLock gate(target, LOCK_EX, std::chrono::steady_clock::now() + BusyTimeout);
    if (!gate.Held()) {
        waitedOut = true;
        Report("cannot be examined: another program keeps its folder locked; no settings are saved.");
        return false;
    }
    // The verdict again, on whatever file stands at the path now, while no other copy can set it
    // aside or put another in its place: one may have done so meanwhile.
    Verdict verdict = Verdict::Failed;
    if (OpenConnection(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db) == SQLITE_OK) {
        const int rc = Begin();
        verdict = rc == SQLITE_OK ? Examine(db) : FromRc(rc);
    }
    const QByteArray reason = Reason(db, sqlite3_extended_errcode(db));
    Disconnect();
    if (verdict == Verdict::Failed) {
        Report("cannot be examined: " + reason + "; no settings are saved.");
        return false;
    }
    if (verdict != Verdict::Damaged && verdict != Verdict::Foreign)
        return true;
    // A program that still uses it would go on writing into the moved file. Another copy that
    // meets the file holds it only while it looks at it.
    bool held = HeldByAnotherProgram(target);
    for (int n = 0; held && n < InUseRechecks; ++n) {
        std::this_thread::sleep_for(InUseRecheckEvery);
        held = HeldByAnotherProgram(target);
    }
    if (held) {
        Report(WhatIsWrong(verdict) + " and a program has it open; it was left as it is and no settings are saved.");
        return false;
    }
    const QByteArray aside = AsideName(target, verdict);
    if (::rename(target.constData(), aside.constData()) != 0) {
        Report(WhatIsWrong(verdict) + " and could not be moved aside (" + std::strerror(errno) +
               "); no settings are saved.");
        return false;
    }
    for (const char* suffix : SettingsSideSuffixes)
        if (Exists(target + suffix))
            ::rename((target + suffix).constData(), (aside + suffix).constData());
    Report(WhatIsWrong(verdict) + "; it was kept as " + aside + " and a new store was started.");
    return true;
}

int RegistryStore::OnBusy(void* self, int tries)
{
    auto* store = static_cast<RegistryStore*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0)
        store->waitEnds = now + BusyTimeout;
    if (now >= store->waitEnds) {
        store->waitedOut = true;
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(tries + 1, 10)));
    return 1;
}

void RegistryStore::EndUse()
{
    if (--uses > 0)
        return;
    // Every write was committed at its own end: what is left is the reading.
    const bool wasSound = db && !damaged && foundSound;
    if (db && !damaged)
        Exec("COMMIT");
    Disconnect();
    if (damaged) {
        damaged = false;
        sound = {};
        if (readOnly.isEmpty())
            SetAside();
        else
            Report("is damaged and cannot be set aside: " + readOnly + "; no settings are saved.");
    } else if (wasSound) {
        sound = Stamp();
    }
}

void RegistryStore::Disconnect()
{
    statements.Clear();
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
    identity.reset();
}

void RegistryStore::Close()
{
    Disconnect();
    busyResult = ERROR_SUCCESS;
    sound = {};
    damaged = false;
}

FileStamp RegistryStore::Stamp() const
{
    struct stat st {};
    return target.isEmpty() || ::stat(target.constData(), &st) != 0 ? FileStamp{} : FileStamp::Of(st);
}

QByteArray RegistryStore::Identity()
{
    if (!identity) {
        SqliteStatement q = Sql("SELECT class FROM keys WHERE id = 0 AND parent IS NULL");
        identity = q.Step() == SQLITE_ROW ? q.Blob(0) : QByteArray();
    }
    return *identity;
}

int64_t RegistryStore::CommitCount()
{
    sqlite3_file* f = nullptr;
    unsigned char header[28] = {};
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods ||
        f->pMethods->xRead(f, header, sizeof header, 0) != SQLITE_OK || header[18] != 1)
        return -1;
    return int64_t{header[24]} << 24 | header[25] << 16 | header[26] << 8 | header[27];
}

int32_t RegistryStore::Failed(int rc)
{
    if (IsDamage(rc)) {
        // Closing here would free the statement the caller still holds; the use's end sets the
        // file aside.
        damaged = true;
        return FromSqlite(rc);
    }
    if (depth > 0)
        Report("could not be written: " + Reason(db, rc) + "; the settings were not saved.");
    else
        Report("could not be read: " + Reason(db, rc) + "; the defaults are used.");
    return FromSqlite(rc);
}

int RegistryStore::Changes() const { return sqlite3_changes(db); }

int RegistryStore::Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

int32_t RegistryStore::BeginWrite()
{
    if (int32_t r = Open())
        return r;
    if (!readOnly.isEmpty()) {
        Report("cannot be written: " + readOnly + "; settings are not saved.");
        return ERROR_ACCESS_DENIED;
    }
    const int rc = Exec("SAVEPOINT write");
    if (rc != SQLITE_OK)
        return Failed(rc);
    ++depth;
    return ERROR_SUCCESS;
}

int32_t RegistryStore::EndWrite(int32_t result)
{
    const bool outer = depth == 1;
    if (!db || damaged) {
        // Closed, or damage met, inside the write: SQLite undoes it with the use.
        --depth;
        return result != ERROR_SUCCESS ? result : ERROR_REGISTRY_IO_FAILED;
    }
    int rc = SQLITE_OK;
    if (result == ERROR_SUCCESS) {
        rc = Exec("RELEASE write");
        if (rc == SQLITE_OK && outer)
            rc = Exec("COMMIT");
        if (rc != SQLITE_OK)
            result = Failed(rc); // said as a failed save: the write is still open
    }
    if (result != ERROR_SUCCESS && (rc == SQLITE_OK || !outer))
        Exec("ROLLBACK TO write; RELEASE write");
    --depth;
    if (outer && rc != SQLITE_OK && !damaged)
        Exec("ROLLBACK");
    // The rest of the use reads in a transaction of its own, under the lock held since the commit.
    if (outer && !damaged && sqlite3_get_autocommit(db))
        Exec("BEGIN IMMEDIATE");
    return result;
}

int32_t RegistryStore::Refuse(const QByteArray& why, int32_t result)
{
    Report(why + "; no settings are saved.");
    return result;
}

void RegistryStore::Report(const QByteArray& what) { Say("Quorvane: the settings store " + file + " " + what); }

void RegistryStore::Say(const QByteArray& line)
{
    if (said.contains(line))
        return;
    said.insert(line);
    std::fprintf(stderr, "%s\n", Printable(line).constData());
    std::fflush(stderr);
}
