#include "platform/Instance.h"

#include "platform/FileLock.h"
#include "platform/SettingsFile.h"

#include <QCryptographicHash>

#include <cerrno>
#include <memory>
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

// A folder that only this user may enter (not a link to one).
bool IsPrivateFolder(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

// This user's own folder for lock files that cannot lie beside the store: $XDG_RUNTIME_DIR when it
// is such a folder, else /tmp/quorvane-<uid>, made for it. Empty when neither is safe to use.
QByteArray PrivateLockFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && IsPrivateFolder(runtime))
        return runtime;
    const QByteArray own = "/tmp/quorvane-" + QByteArray::number(::geteuid());
    ::mkdir(own.constData(), 0700);
    // Another user may have put a folder or a link there first: neither is taken.
    return IsPrivateFolder(own) ? own : QByteArray();
}

// This copy's mark, held for the process's life, and where it lies. The lock files lie beside the
// store's file, reached after any links in its place, where every copy that uses it, of any user
// and by any path, finds them. Where they cannot be made there (a folder the user may not write,
// or one that is not there) or must not be (a refused store) they lie in the user's private
// folder, named after the store's file, so that the copies of this user still see each other.
struct Presence {
    QByteArray store;
    QByteArray prefix; // the lock files' paths up to their suffix
    std::unique_ptr<LockFile> mark;

    void Place(const QByteArray& file)
    {
        store = file;
        const SettingsFileCheck check = CheckSettingsFile(file);
        if (file.startsWith('/') && check.refusal.isEmpty()) {
            prefix = check.target;
            mark = std::make_unique<LockFile>(prefix + MarkSuffix);
            if (mark->IsOpen())
                return;
        }
        const QByteArray own = PrivateLockFolder();
        prefix = own + "/quorvane-" +
                 QCryptographicHash::hash(check.target, QCryptographicHash::Sha256).toHex().left(32);
        mark = std::make_unique<LockFile>(own.isEmpty() ? QByteArray() : prefix + MarkSuffix);
    }
};

Presence& ThisCopy()
{
    static Presence presence;
    return presence;
}

} // namespace

QByteArray InstanceLockPath()
{
    return CheckSettingsFile(SettingsFilePath()).target + MarkSuffix;
}

bool PrevInstance()
{
    const auto deadline = std::chrono::steady_clock::now() + LongestWait;
    bool isDefault = false;
    const QByteArray store = SettingsFilePath(&isDefault);
    MakeSettingsFolder(store, isDefault);

    Presence& self = ThisCopy();
    if (!self.mark || !self.mark->IsOpen() || self.store != store)
        self.Place(store);
    if (!self.mark->IsOpen())
        return false;
    // Testing for others and then marking this copy are one step for every copy: a second lock
    // file keeps two copies that start at the same moment from both finding the other not there
    // yet. A gate that someone keeps closed is passed by after the wait.
    LockFile gate(self.prefix + GateSuffix);
    if (gate.IsOpen())
        gate.Take(LOCK_EX, deadline);

    // Every running copy holds the mark shared: an exclusive lock is free only when none does.
    const int mark = self.mark->Fd();
    ::flock(mark, LOCK_UN);
    const bool others = ::flock(mark, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    // Not marked within the wait: something holds the file exclusively, and nothing can be told.
    if (!self.mark->Take(LOCK_SH, deadline))
        return false;
    return others;
}

} // namespace vb
