#include "platform/Instance.h"

#include "platform/FileLock.h"
#include "platform/FolderVfs.h"
#include "platform/SettingsFile.h"

#include <QCryptographicHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vb {

namespace {

// The longest the start waits for the locks of others, all together; after it, it goes on as when
// nothing can be told.
constexpr std::chrono::milliseconds LongestWait(1500);

const QByteArray MarkSuffix = ".instance";
const QByteArray GateSuffix = ".instance-gate";

// Closes its descriptor when it goes; -1 holds nothing.
class Fd {
public:
    explicit Fd(int d = -1) : fd(d) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd; }
    void reset(int d = -1)
    {
        if (fd >= 0)
            ::close(fd);
        fd = d;
    }

private:
    int fd;
};

// A lock file: a plain file (a planted link, pipe or folder is refused), never inherited by a
// program started from here, which must not keep the lock alive. One that this user may not
// write is locked through a descriptor for reading: flock needs no more.
int OpenLockFile(int folder, const QByteArray& name)
{
    constexpr int Flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::openat(folder, name.constData(), O_RDWR | O_CREAT | Flags, 0600);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::openat(folder, name.constData(), O_RDONLY | Flags);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// A folder that only this user may enter, or -1.
int OpenPrivateFolder(const QByteArray& path, int flags)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// This user's own folder for lock files that cannot lie beside the store: $XDG_RUNTIME_DIR when it
// is such a folder, else /tmp/quorvane-<uid>, made for it. -1 when neither is safe to use.
int PrivateLockFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/')) {
        const int fd = OpenPrivateFolder(runtime, 0);
        if (fd >= 0)
            return fd;
    }
    const QByteArray own = "/tmp/quorvane-" + QByteArray::number(::geteuid());
    ::mkdir(own.constData(), 0700);
    // Another user may have put a folder or a link there first: neither is taken.
    return OpenPrivateFolder(own, O_NOFOLLOW);
}

// The store's file as the system knows it, one name for every path that leads to it: its folder's
// device and inode and its name there; the path as given where the folder cannot be opened.
QByteArray Identity(const SqliteFolder& store, const QByteArray& file)
{
    struct stat st {};
    if (store.Fd() < 0 || ::fstat(store.Fd(), &st) != 0)
        return file;
    return QByteArray::number(static_cast<qulonglong>(st.st_dev)) + ':' +
           QByteArray::number(static_cast<qulonglong>(st.st_ino)) + '/' + store.Name();
}

// This copy's mark, held for the process's life, and where it lies. The lock files lie beside the
// store's file, reached after any links in its place, where every copy that uses it, of any user
// and by any of those paths, finds them. Where they cannot be made there (a folder the user may not
// write, or one that is not there) or must not be (a store refused because it, or a file SQLite
// keeps beside it, is no plain file) they lie in the user's private folder, named after the store's
// file, so that the copies of this user still see each other.
struct Presence {
    QByteArray store;
    SqliteFolder beside; // the store's folder, while the lock files lie in it
    Fd own;              // the private folder, while they lie there
    QByteArray prefix;   // the lock files' names in their folder up to their suffix
    Fd mark;

    int Folder() const { return own.get() >= 0 ? own.get() : beside.Fd(); }
    void Place(const QByteArray& file)
    {
        store = file;
        mark.reset();
        own.reset();
        if (file.startsWith('/') && beside.Open(file) && beside.FirstNotPlainFile().isEmpty()) {
            prefix = beside.Name();
            mark.reset(OpenLockFile(beside.Fd(), prefix + MarkSuffix));
            if (mark.get() >= 0)
                return;
        }
        prefix =
            "quorvane-" + QCryptographicHash::hash(Identity(beside, file), QCryptographicHash::Sha256).toHex().left(32);
        beside.Close();
        own.reset(PrivateLockFolder());
        if (own.get() >= 0)
            mark.reset(OpenLockFile(own.get(), prefix + MarkSuffix));
    }
    int OpenGate() const { return OpenLockFile(Folder(), prefix + GateSuffix); }
};
Presence& ThisCopy()
{
    static Presence presence;
    return presence;
}

} // namespace

QByteArray InstanceLockPath()
{
    const QByteArray file = SettingsFilePath();
    SqliteFolder store;
    return file.startsWith('/') && store.Open(file) ? store.PathOf(store.Name() + MarkSuffix) : file + MarkSuffix;
}

bool PrevInstance()
{
    const auto deadline = std::chrono::steady_clock::now() + LongestWait;
    bool isDefault = false;
    const QByteArray store = SettingsFilePath(&isDefault);
    MakeSettingsFolder(store, isDefault);

    Presence& self = ThisCopy();
    if (self.mark.get() < 0 || self.store != store)
        self.Place(store);
    if (self.mark.get() < 0)
        return false;
    // Testing for others and then marking this copy are one step for every copy: a second lock
    // file keeps two copies that start at the same moment from both finding the other not there
    // yet. A gate that someone keeps closed is passed by after the wait.
    Fd gate(self.OpenGate());
    if (gate.get() >= 0)
        LockFileBy(gate.get(), LOCK_EX, deadline);

    // Every running copy holds the mark shared: an exclusive lock is free only when none does.
    ::flock(self.mark.get(), LOCK_UN);
    const bool others = ::flock(self.mark.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    // Not marked within the wait: something holds the file exclusively, and nothing can be told.
    if (!LockFileBy(self.mark.get(), LOCK_SH, deadline))
        return false;
    return others;
}

} // namespace vb
