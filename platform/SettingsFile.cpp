/*
 * Finds where the settings store lives and whether it may be used. The path comes from
 * QUORVANE_REGISTRY (a relative name is taken against the current folder), else XDG_CONFIG_HOME,
 * else HOME or the account's recorded home. CheckSettingsFile then walks the path one link at a
 * time, resolving each folder. It refuses folders anyone may write, names that are not plain
 * files, side files that are not plain, and paths too long for SQLite. MakeSettingsFolder creates
 * only the default location's folders, privately.
 */
#include "platform/SettingsFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Appended to XDG_CONFIG_HOME as it stands, or to HOME after "/.config".
const QByteArray StoreInConfigFolder = "/Quorvane/registry.db";
// As many links in a row as the system itself follows.
constexpr int MaxLinks = 40;
// The longest path SQLite's unix layer takes (MAX_PATHNAME), the names beside the store included.
constexpr qsizetype SqliteMaxPath = 512;
constexpr qsizetype LongestSuffix = 8; // "-journal"

bool IsAbsolute(const QByteArray& path) { return path.startsWith('/'); }

QByteArray CurrentFolder()
{
    std::vector<char> buffer(4096);
    // getcwd fails with ERANGE only when the buffer is short, so the buffer doubles (4096, 8192,
    // …). Any other failure gives an empty answer.
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return QByteArray(buffer.data());
}

// The account's own home folder, as the password database records it; empty when it has none.
QByteArray AccountHome()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it gives no limit, so 16384 bytes is used instead, doubled on each
    // ERANGE.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int rc;
    while ((rc = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (rc != 0 || !found || !found->pw_dir)
        return {};
    const QByteArray home(found->pw_dir);
    return IsAbsolute(home) ? home : QByteArray();
}

// Whether the path is a folder; false with errno telling why not.
bool IsFolder(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        errno = ENOTDIR;
    return S_ISDIR(st.st_mode);
}

QByteArray ReadLink(const QByteArray& path)
{
    QByteArray target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.constData(), target.data(), static_cast<size_t>(target.size()));
        if (n < 0)
            return {};
        // readlink neither terminates nor reports truncation, so a result that fills the buffer
        // may be cut. A 256-byte answer is therefore read again with 512 bytes.
        if (n < target.size())
            return target.left(n);
        target.resize(target.size() * 2);
    }
}

// The folder that holds a name, as the system names it; empty (errno set) when it cannot be found.
QByteArray RealFolder(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // A name with no slash, or one directly under root (slash 0), has "/" as its folder.
    char* real = ::realpath(slash <= 0 ? "/" : path.left(slash).constData(), nullptr);
    if (!real)
        return {};
    QByteArray folder(real);
    std::free(real);
    // Root is answered empty so that the caller's folder + "/name" never gives "//name". Callers
    // tell this apart from failure by errno being 0.
    return folder == "/" ? QByteArray() : folder;
}

bool WrittenByEveryone(const QByteArray& folder)
{
    struct stat st {};
    return ::stat(folder.isEmpty() ? "/" : folder.constData(), &st) == 0 && (st.st_mode & S_IWOTH);
}

bool IsOtherThanAPlainFile(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

} // namespace

SettingsFileCheck CheckSettingsFile(const QByteArray& file)
{
    QByteArray path = file;
    for (int links = 0;; ++links) {
        // Cleared so that an empty folder meaning root is not taken for a failure.
        errno = 0;
        const QByteArray folder = RealFolder(path);
        if (folder.isEmpty() && errno != 0)
            return {path, "cannot be reached: " + QByteArray(std::strerror(errno))};
        if (WrittenByEveryone(folder))
            return {path, "is refused: its folder " + (folder.isEmpty() ? QByteArray("/") : folder) +
                              " may be written by everyone, so any user could change the settings there"};
        // Replaces the folder part with its resolved form, e.g. "/a/../b/x.db" becomes "/b/x.db".
        // The loop ends here unless the resulting name is a link.
        path = folder + path.mid(path.lastIndexOf('/'));
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        // Once MaxLinks links have been followed, nothing more is read and ELOOP is reported. A
        // relative target is joined to the resolved folder.
        const QByteArray target = links < MaxLinks ? ReadLink(path) : QByteArray();
        if (target.isEmpty())
            return {path, "cannot be reached: " + QByteArray(std::strerror(links < MaxLinks ? errno : ELOOP))};
        path = target.startsWith('/') ? target : folder + '/' + target;
    }
    if (IsOtherThanAPlainFile(path))
        return {path, "is not a plain file"};
    for (const char* suffix : SettingsSideSuffixes)
        if (IsOtherThanAPlainFile(path + suffix))
            return {path, "cannot be used: " + path + suffix + " is not a plain file"};
    // For example, a 505-byte path plus 8 is 513, more than 512, so it is refused.
    if (path.size() + LongestSuffix > SqliteMaxPath)
        return {path, "is refused: its path is too long for SQLite, which takes at most " +
                          QByteArray::number(SqliteMaxPath) + " bytes, the names beside it included"};
    return {path, {}};
}

QByteArray SettingsFilePath(bool* isDefault)
{
    const QByteArray named = qgetenv("QUORVANE_REGISTRY");
    if (isDefault)
        *isDefault = named.isEmpty();
    if (!named.isEmpty()) {
        if (IsAbsolute(named))
            return named;
        const QByteArray here = CurrentFolder();
        // With no current folder, the answer is empty; UnplacedSettingsFile reports that case.
        return here.isEmpty() ? QByteArray() : here + '/' + named;
    }
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    if (IsAbsolute(config))
        return config + StoreInConfigFolder;
    QByteArray home = qgetenv("HOME");
    if (!IsAbsolute(home))
        home = AccountHome();
    return home.isEmpty() ? QByteArray() : home + "/.config" + StoreInConfigFolder;
}

QByteArray UnplacedSettingsFile(QByteArray* why)
{
    const QByteArray named = qgetenv("QUORVANE_REGISTRY");
    // Only a relative name whose current folder cannot be found is answered. The errno left by
    // getcwd's failure gives the reason.
    if (named.isEmpty() || IsAbsolute(named) || !CurrentFolder().isEmpty())
        return {};
    *why = std::strerror(errno);
    return named;
}

bool MakeSettingsFolder(const QByteArray& file, bool isDefault)
{
    const qsizetype slash = file.lastIndexOf('/');
    if (slash < 0) {
        errno = EINVAL;
        return false;
    }
    const QByteArray folder = file.left(slash);
    // An empty folder is root, e.g. for "/x.db".
    if (folder.isEmpty() || IsFolder(folder))
        return true;
    // A folder named by QUORVANE_REGISTRY must already exist.
    if (!isDefault)
        return false;
    // Each level from the top, so that every folder made is private from its making on.
    for (qsizetype end = folder.indexOf('/', 1);; end = folder.indexOf('/', end + 1)) {
        const QByteArray level = end < 0 ? folder : folder.left(end);
        if (::mkdir(level.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (end < 0)
            break;
    }
    // EEXIST is also given for a plain file, so the last level is checked to be a folder.
    return IsFolder(folder);
}
