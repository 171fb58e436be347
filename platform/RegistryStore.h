#pragma once
// The settings store's file, one use at a time. A use (one registry call, or a group of calls made
// together) goes through these steps, and holds nothing of the file between uses:
//  1. Locate: the path is found and checked (SettingsFile.h); a store that may not be used is
//     refused at once, with its one line, and nothing is made beside it.
//  2. Connect: a connection by the path, for writing when this user may write the file, else for
//     reading; then one transaction for the whole use (IMMEDIATE when writable). Both happen under
//     the folder's lock, shared, so that no copy moves the file away before the connection holds it.
//  3. Examine, unless the file is as it was when last found sound: anything in its schema that is
//     not ours makes it foreign, a check of our own tables finds damage, an empty file is set up.
//  4. Read and write: every call of the use runs inside that transaction, so that its reads see
//     one saved state; each outermost Write commits before it reports success.
//  5. End: the transaction ends and the connection closes.
// A damaged or foreign file (found at 3, or by a statement at 4) is examined again under the
// set-aside lock and the folder's lock, both exclusive, and is kept under a new name
// beside, unless a program holds a lock on it; the next attempt starts a new store. A store that
// another program keeps locked past the busy timeout fails the use: reads give their defaults and
// saves fail, for the rest of that wait. Each line on standard error is said once a run.
//
// Not thread-safe by itself: the registry calls hold their own lock around every use.
#include "platform/FileIdentity.h"
#include "platform/Registry.h"
#include "platform/SqliteStatement.h"

#include <QByteArray>
#include <QSet>

#include <chrono>
#include <cstdint>
#include <optional>

struct sqlite3;
// What a look at the store's file found (RegistryStore.cpp).
enum class StoreVerdict;

// The key table's rows 1 to 4 are the four roots, in the order of their HKEY numbers.
inline constexpr int64_t FirstRootRow = 1;
inline constexpr int64_t LastRootRow = 4;

class RegistryStore {
public:
    RegistryStore() = default;
    ~RegistryStore() { Close(); }
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // Uses nest; the outermost one's end closes the file.
    void BeginUse() { ++uses; }
    void EndUse();

    // ERROR_SUCCESS when the store can be read, opening it on the use's first call. After damage was
    // met, or while another program keeps the store locked, it fails at once.
    int32_t Open();
    // Closes the file now and forgets what was learnt of it. Never while a statement is in use.
    void Close();
    // The store's identity, made when it was set up: another file put in its place has another.
    QByteArray Identity();
    // SQLite's count of the file's commits, as the file's header holds it; -1 when it is not kept
    // there (a log of an older build's) or cannot be read.
    int64_t CommitCount();

    SqliteStatement Sql(const char* sql) { return SqliteStatement(db, statements, sql); }
    // A statement's failure as a result code: damage marks the file to be set aside when the use
    // ends; any other failure is said on standard error.
    int32_t Failed(int rc);
    int Changes() const;

    // Runs body as one write: committed when it answers ERROR_SUCCESS, before Write answers it.
    // Inside another Write the body is a savepoint: undone alone when it fails, kept with the outer.
    template <class Body>
    int32_t Write(Body body)
    {
        if (int32_t r = BeginWrite())
            return r;
        // A body that throws has its writes undone.
        struct UndoUnlessEnded {
            RegistryStore& store;
            bool ended = false;
            ~UndoUnlessEnded()
            {
                if (!ended)
                    store.EndWrite(ERROR_REGISTRY_IO_FAILED);
            }
        } guard{*this};
        const int32_t result = body();
        guard.ended = true;
        return EndWrite(result);
    }

private:
    // The steps of Open: the path, then a connection, its transaction and the verdict on the file,
    // again after a bad file was set aside.
    int32_t Locate();
    int32_t ConnectAndExamine();
    int32_t Connect();
    int32_t Begin();
    // `examined`: the verdict was taken just now, not remembered.
    int32_t TakeVerdict(StoreVerdict verdict, bool examined);
    int32_t SetUp();
    // Examines the file at the path again under the set-aside lock and keeps it aside when it is
    // still bad; true when the caller may open the store again.
    bool SetAside();
    void Disconnect();
    int32_t BeginWrite();
    int32_t EndWrite(int32_t result);
    int Exec(const char* sql);
    // The file at the path now; an empty stamp when there is none.
    FileStamp Stamp() const;
    // One line on standard error about the store: its name, then what.
    void Report(const QByteArray& what);
    // Reports why no settings are saved, and answers `result`.
    int32_t Refuse(const QByteArray& why, int32_t result = ERROR_ACCESS_DENIED);
    // A line on standard error, unless this run has said it already.
    void Say(const QByteArray& line);
    static int OnBusy(void* self, int tries);

    QByteArray file;   // as configured
    QByteArray target; // after the links in its place
    sqlite3* db = nullptr;
    SqliteStatementCache statements;
    int uses = 0;
    int depth = 0; // open writes: an outer one and its savepoints
    // Why saves are refused (a file or folder this user may not write, several names, a newer
    // version's store); empty when they are not.
    QByteArray readOnly;
    // Damage met by a statement in this use.
    bool damaged = false;
    // Set by the busy handler when a wait on another program's lock ran out.
    bool waitedOut = false;
    std::chrono::steady_clock::time_point waitEnds;
    // After a wait that ran out: the result every use gives at once until `busyUntil`.
    int32_t busyResult = ERROR_SUCCESS;
    std::chrono::steady_clock::time_point busyUntil;
    // The file as it was when last found sound, and whether this use found it so.
    FileStamp sound;
    bool foundSound = false;
    std::optional<QByteArray> identity; // read once a connection
    QSet<QByteArray> said;
};
