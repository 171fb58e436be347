#pragma once
// The settings store's file: where it lives, opening it (writable, or read-only without leaving
// any file beside it), telling a store of ours from a damaged, foreign or newer file, setting a
// bad file aside, setting a new file up, and running writes as transactions.
//
// Nothing of the store is held between uses. A use (one registry call, or a group of calls made
// together) opens the file by its path, with its folder, and closes both when it ends, so that
// SQLite folds its log back into the file and removes the log and the shared memory: the next use
// finds whatever file stands at the path then, and a folder that has gone is seen to have gone.
// Every file of the store is reached through its folder, so that a folder up to the system's path
// limit will do. Something other than a plain file (or nothing) in place of the store or one of its
// side files makes the store unusable: it is never opened, so a FIFO or a device there holds
// nothing up.
//
// A file is examined (our mark, our tables, every row and index) when a use first opens it, unless
// it is unchanged since it was last found sound. Damage that a statement meets later in a use is
// treated as damage found by the examination: the rest of the use fails, and when it ends the file
// is set aside as any damaged file is.
//
// Settings that cannot be kept are said on standard error, one line naming the file and the
// reason, each line once a run: a store that cannot be opened or set up, one this user may not
// write (or that has more than one name, which is never written), and a save that fails.
//
// Not thread-safe by itself: the registry calls hold their own lock around every use.
#include "platform/FileIdentity.h"
#include "platform/FolderVfs.h"
#include "platform/Registry.h"
#include "platform/SqliteStatement.h"

#include <QByteArray>
#include <QSet>

#include <chrono>
#include <cstdint>

struct sqlite3;

// The key table's rows 1 to 4 are the four roots, in the order of their HKEY numbers.
inline constexpr int64_t FirstRootRow = 1;
inline constexpr int64_t LastRootRow = 4;

class RegistryStore {
public:
    RegistryStore() = default;
    ~RegistryStore() { Close(); }
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // The file the next opening would use (or the one in use), as SettingsFilePath gives it.
    static QByteArray Path();

    // A use of the store: uses nest, and the file opened in one stays open until the outermost
    // ends. Every Ensure, Sql and Write happens inside one.
    void BeginUse() { ++uses; }
    void EndUse();
    bool InUse() const { return uses > 0; }

    // ERROR_SUCCESS when the store can be read, opening it on the use's first call. A store this
    // user may not write (or that cannot be opened for writing, a full disk for one), and one
    // written by a newer version, are opened for reading; Write refuses them. An opening that
    // failed after waiting on another program is not tried again for as long as one wait lasts:
    // the calls in between fail at once with its result. After damage was met, the rest of the
    // use fails.
    int32_t Ensure();
    // Closes the file now and forgets what was learnt of it; the next Ensure opens and examines it
    // afresh. Inside a transaction, the rest of that transaction fails. Never while a statement
    // is in use.
    void Close();
    // Which file the use reads: a number that changes whenever a use opens another file than the
    // last one (another file put in its place, or a new store after a damaged one was set aside).
    uint64_t FileGeneration() const { return generation; }

    SqliteStatement Sql(const char* sql) { return SqliteStatement(db, statements, sql); }
    // A statement's outcome as a result code. Damage marks the file to be set aside when the use
    // ends (the connection, and the statements the callers hold, stay until then); any other
    // failure is said on standard error.
    int32_t Fail(int rc);
    // Rows the last statement changed.
    int Changes() const;

    // Runs body inside one write transaction and commits only when it answers ERROR_SUCCESS.
    // Inside another Write the body is a savepoint of the outer transaction: undone alone when it
    // fails, committed only with the outer one.
    template <class Body>
    int32_t Write(Body body)
    {
        if (int32_t r = BeginWrite())
            return r;
        WriteScope scope(*this);
        return scope.End(body());
    }

private:
    // Ends the write it was made for exactly once; a body that leaves by an exception has its
    // writes undone.
    class WriteScope {
    public:
        explicit WriteScope(RegistryStore& owner) : store(owner) {}
        ~WriteScope()
        {
            if (!ended)
                store.EndWrite(ERROR_REGISTRY_IO_FAILED);
        }
        WriteScope(const WriteScope&) = delete;
        WriteScope& operator=(const WriteScope&) = delete;
        int32_t End(int32_t result)
        {
            ended = true;
            return store.EndWrite(result);
        }

    private:
        RegistryStore& store;
        bool ended = false;
    };

    enum class Health { Good, Empty, Newer, Damaged, Foreign, Unusable };

    int32_t BeginWrite();
    int32_t EndWrite(int32_t result);
    // Fail, said as a failed save or a failed read.
    int32_t Failed(int rc, bool saving);
    int Exec(const char* sql);
    int32_t Open();
    // Closes the connection only; the folder stays open.
    void Disconnect();
    // For writing when `writable` and this user may write the file, else for reading.
    int32_t Connect(const QByteArray& file, bool writable);
    // SQLite's result.
    int Initialise();
    // `known`: the file is unchanged since it was found sound, and only its mark is looked at.
    static Health Examine(sqlite3* conn, bool known = false);
    static Health ExamineFile(const QByteArray& alias);
    // The file now at the store's name; an empty stamp when there is none.
    FileStamp Stamp() const;
    // `foundDamaged`: the file a statement found damaged, taken as damaged while it stays at the name.
    bool MoveAside(const QByteArray& file, const FileStamp& foundDamaged = {});
    // One line on standard error about the store file: its name, then what.
    void Report(const QByteArray& file, const QByteArray& what);
    // The line for a store that has no file: the account has no home folder, or a relative name
    // cannot be made whole.
    void SayWhyThereIsNoFile();
    // A line on standard error, unless this run has said it already; control bytes in it are shown
    // escaped, so that it stays one line.
    void Say(const QByteArray& line);

    SqliteFolder folder;
    sqlite3* db = nullptr;
    int uses = 0;
    // The file as it was when last found sound (or when this process last closed it so).
    FileStamp sound;
    // The file the open connection examined and found sound.
    bool openedSound = false;
    // Damage met by a statement in this use: the file as it was then.
    bool damaged = false;
    FileStamp damagedFile;
    uint64_t generation = 0;
    FileStamp lastOpened;
    // An opening that failed only after waiting on another program: its result, given at once
    // until `until`, so that a run of calls does not wait once each.
    int32_t failedOpening = 0;
    std::chrono::steady_clock::time_point failedUntil;
    SqliteStatementCache statements;
    // Reads only: the user may not write the file or its folder (writeRefusal says why), or a
    // newer version wrote it.
    bool readOnly = false;
    QByteArray writeRefusal;
    bool newer = false;
    // Open write transactions (an outer one and its savepoints); broken once the file was closed
    // inside one, until the outer one ends.
    int depth = 0;
    bool broken = false;
    // The lines written to standard error, so that calls repeated on the same bad file do not say
    // it again.
    QSet<QByteArray> reported;
};
