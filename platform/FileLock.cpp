/*
 * Opens lock files and takes flock locks on them or on a file's folder by non-blocking tries
 * repeated until a steady-clock deadline. A LockFile opens its file on construction, keeping only
 * a regular file and recording why not otherwise; TakeForTask locks it exclusively and, if the
 * path now names another file by SameFile, reopens and tries again. The destructor unlinks a
 * task's file before closing it.
 */
#include "platform/FileLock.h"

#include "platform/FileIdentity.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds RetryEvery(10);
constexpr int OpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

} // namespace

LockFile::LockFile(const QByteArray& file) : path(file)
{
    Open();
}

LockFile::~LockFile()
{
    if (fd < 0)
        return;
    if (removeWhenDone)
        ::unlink(path.constData());
    ::close(fd);
}

void LockFile::Open()
{
    fd = ::open(path.constData(), O_RDWR | O_CREAT | OpenFlags, 0600);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.constData(), O_RDONLY | OpenFlags);
    // Saved before fstat, close and lstat can overwrite errno, for the failure message.
    const int error = errno;
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        return;
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    // With nothing there, none can be made: the folder may not be written, so nothing in it
    // can be moved either.
    if (::lstat(path.constData(), &st) != 0)
        return;
    failure = S_ISREG(st.st_mode) ? "its lock file " + path + " cannot be opened (" + std::strerror(error) + ")"
                                  : "its lock file " + path + " is not a plain file";
}

bool LockFile::TakeOn(int fd, int operation, Deadline deadline)
{
    for (;;) {
        // LOCK_NB makes each try return at once, so this loop does the waiting; EINTR is retried
        // too.
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        // The sleep never passes the deadline: with 4 ms left it sleeps 4 ms, not 10.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(RetryEvery, deadline - now));
    }
}

bool LockFile::TakeForTask(Deadline deadline)
{
    while (fd >= 0) {
        if (!Take(LOCK_EX, deadline)) {
            failure = "another program keeps its lock file " + path;
            return false;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && SameFile(held, named)) {
            removeWhenDone = true;
            return true;
        }
        ::close(fd);
        Open();
    }
    return false;
}

FolderLock::FolderLock(const QByteArray& file, int operation, LockFile::Deadline deadline)
{
    // "/a/b" gives "/a"; "/b" gives index 0, raised to 1, so "/".
    const QByteArray folder = file.left(std::max<qsizetype>(file.lastIndexOf('/'), 1));
    fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | OpenFlags);
    // A folder that cannot be opened counts as held.
    held = fd < 0 || LockFile::TakeOn(fd, operation, deadline);
}

FolderLock::~FolderLock()
{
    if (fd >= 0)
        ::close(fd);
}
