#pragma once
// Lock files beside the settings store (flock), and a lock on the store's folder itself, waited for
// only a short while: a lock that another program, or another user, keeps for ever must never hold
// the program up. A lock file is a plain file: a link, a FIFO or a folder in its place is never
// opened as one. Programs started from here do not inherit either.
#include <QByteArray>

#include <chrono>

class LockFile {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Opens the lock file, making it (private to the user) when it is missing; one this user may
    // not write is opened for reading, which flock needs no more than.
    explicit LockFile(const QByteArray& path);
    // Drops the lock; a file taken with TakeForTask is removed first.
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    bool IsOpen() const { return fd >= 0; }
    int Fd() const { return fd; }
    // Takes the lock (LOCK_SH or LOCK_EX), trying again until the deadline; tries at least once.
    bool Take(int operation, Deadline deadline) { return TakeOn(fd, operation, deadline); }
    static bool TakeOn(int fd, int operation, Deadline deadline);
    // Takes it exclusively for one short task, after which the file is removed. A waiter that then
    // finds the file it locked gone from its name opens it afresh, so that two never hold it at once.
    bool TakeForTask(Deadline deadline);
    // Why the lock cannot be had (not opened, not a plain file, kept by another program); empty
    // when it is held, or when nothing stands at the path and none can be made there.
    const QByteArray& Failure() const { return failure; }

private:
    void Open();

    QByteArray path;
    int fd = -1;
    bool removeWhenDone = false;
    QByteArray failure;
};

// A lock on the folder that holds a file (flock on the folder; nothing is made in it), held while
// the object lives. A folder that cannot be opened counts as held: nothing can be moved in it.
class FolderLock {
public:
    FolderLock(const QByteArray& file, int operation, LockFile::Deadline deadline);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Held() const { return held; }

private:
    int fd = -1;
    bool held = false;
};
