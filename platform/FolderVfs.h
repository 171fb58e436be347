#pragma once
// How SQLite reaches the settings store's files: through their folder, held open, by a name that
// stays short up to the system's path limit; and never by waiting on a file that is not a plain one.
//
// SQLite's unix file layer refuses a name longer than 512 bytes, counted after it has resolved
// every link in it. A folder held open is named by this process's descriptor of it,
// /proc/self/fd/<n>, and a file in it by that alias and the file's own name; without /proc, a path
// longer than SQLite takes is refused as too long. The VFS that FolderVfsName() names is SQLite's
// unix one, except that it takes such a name as it stands. The files SQLite keeps beside a
// database (its -wal, -shm and -journal files) are named after it, and so lie in the same folder.
//
// From the first call of FolderVfsName() on, every file that SQLite's unix layer opens in this
// process, through this VFS or another, is opened without waiting and is refused unless it is a
// plain file or a folder (SQLite's own /dev/null and /dev/urandom excepted): a FIFO or a device
// named like a database or one of its side files is never waited on, read or written, even when
// it was put there after the caller looked.
#include <QByteArray>

// The names of the files SQLite keeps beside a database: the database's name and these.
inline constexpr const char* WalSuffix = "-wal";
inline constexpr const char* SharedMemorySuffix = "-shm";
inline constexpr const char* JournalSuffix = "-journal";
inline constexpr const char* SqliteSideSuffixes[] = {WalSuffix, SharedMemorySuffix, JournalSuffix};

class SqliteFolder {
public:
    SqliteFolder() = default;
    ~SqliteFolder() { Close(); }
    SqliteFolder(const SqliteFolder&) = delete;
    SqliteFolder& operator=(const SqliteFolder&) = delete;

    // Opens the folder that holds `file`, an absolute path. A link in place of the file is
    // followed, as SQLite follows it, to the folder and name of its target, so that the side files
    // lie beside the file itself for every program that reaches it. As the system's protection of
    // links does: a link in a sticky folder that everyone may write is followed only when it is
    // this user's (the effective one) or the folder owner's, so that no other user can lead the
    // store to a file of theirs choosing. False, with errno set and Failure() saying why, when that
    // folder cannot be opened or such a link stands in the way; the file itself need not be there.
    bool Open(const QByteArray& file);
    // Why the last Open failed, in words for people to read.
    const QByteArray& Failure() const { return failure; }
    // Every connection opened through Alias() must be closed first.
    void Close();

    // The folder's descriptor, for the *at calls; -1 when closed.
    int Fd() const { return fd; }
    // The file's name in the folder.
    const QByteArray& Name() const { return name; }
    // The name to open the file by, with the VFS that FolderVfsName() names. Where /proc cannot
    // name the folder it is the file's own path, which SQLite resolves itself.
    const QByteArray& Alias() const { return alias; }
    // A file of the folder by a path for people to read: below the folder as the opened path
    // names it, or, once a link was followed, as the system names the folder.
    QByteArray PathOf(const QByteArray& leaf) const;
    // The name of the first of the file and the files SQLite keeps beside it (its -wal, -shm and
    // -journal) that stands there as something other than a plain file (a FIFO, a folder, a
    // device, a link); empty when there is none. Such a store is refused whole.
    QByteArray FirstNotPlainFile() const;

private:
    int fd = -1;
    QByteArray name;
    QByteArray alias;
    QByteArray shownFolder;
    bool followed = false;
    QByteArray failure;

    // Sets errno and Failure() (the system's words for the error unless `why` is given).
    bool Fail(int error, const QByteArray& why = {});
};

// The VFS to open an alias with; registered with SQLite on first use, when it also makes SQLite's
// unix layer open files without waiting.
const char* FolderVfsName();
