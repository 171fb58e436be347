// Store files that bring something of their own: triggers, a view or tables made otherwise in
// place of ours, values of unexpected kinds, a set-aside lock that another program keeps, a FIFO,
// a folder or a device in place of the store or its side files. None of it runs, holds the program
// up or loses the values, and what keeps settings from being kept is said once on standard error.
// A store in a folder up to the system's path limit keeps its settings. Saves that could hang run in
// a helper process given a time limit.
#include "DamagedStore.h"
#include "DeepFolder.h"
#include "FreshRegistry.h"
#include "RunningCopy.h"
#include "TestSupport.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

// Endless unless stopped: what a hostile trigger runs.
#define ENDLESS "SELECT count(*) FROM (WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n FROM r)"

const char* const Position = "Software\\Quorvane\\WindowPosition";

class HostileStore : public FreshRegistry {
protected:
    QString File() const { return storeDir.filePath(QStringLiteral("registry.db")); }

    // A store of ours holding Left 1500 and Top 900, then changed by `sql` run on it directly.
    void Plant(const char* sql)
    {
        HKEY key = 0;
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, Position, &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, "Left", 0, REG_DWORD, "\xDC\x05\0\0", 4), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, "Top", 0, REG_DWORD, "\x84\x03\0\0", 4), ERROR_SUCCESS);
        RegCloseKey(key);
        RegistryCloseStore();
        Run(sql);
    }
    void Run(const char* sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(File()).constData(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    // registry_access run with a time limit, after `setup` in the new process; its output lines
    // joined by blanks, or "<hung>". *errors (when given) gets what it wrote on standard error.
    static std::string Access(const QStringList& args, std::string* errors = nullptr,
                              const std::function<void()>& setup = {})
    {
        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/registry_access");
        const auto run = testing_support::RunWithTimeLimit(helper, args, 20000, [&](QProcess& process) {
            if (setup)
                process.setChildProcessModifier(setup);
        });
        if (!run.ended)
            return "<hung>";
        if (errors)
            *errors = run.errors.toStdString();
        return QString::fromUtf8(run.output)
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .join(QLatin1Char(' '))
            .toStdString();
    }
    static std::string Set(const char* name, int value)
    {
        return Access({QStringLiteral("set"), QString::fromLatin1(Position), QString::fromLatin1(name),
                       QString::number(value)});
    }
    static std::string Get(std::string* errors = nullptr, const std::function<void()>& setup = {})
    {
        return Access({QStringLiteral("get"), QString::fromLatin1(Position), QStringLiteral("Left"),
                       QStringLiteral("Top")},
                      errors, setup);
    }
    // Two saves in one run: Left and Top.
    static std::string SetBoth(int left, int top, std::string* errors = nullptr,
                               const std::function<void()>& setup = {})
    {
        return Access({QStringLiteral("set"), QString::fromLatin1(Position), QStringLiteral("Left"),
                       QString::number(left), QStringLiteral("Top"), QString::number(top)},
                      errors, setup);
    }
    QStringList SetAside() const
    {
        return QDir(storeDir.path())
            .entryList({QStringLiteral("registry.db.foreign-*"), QStringLiteral("registry.db.damaged-*")});
    }
};

// Triggers in a store of ours never run: a save that would start an endless one (the program's
// close, which saves the window's position) ends at once and is kept, and a trigger that would
// refuse a change does not refuse it.
TEST_F(HostileStore, TriggersInTheFileNeverRun)
{
    struct Case {
        const char* what;
        const char* sql;
    } cases[] = {
        {"endless after an update", "CREATE TRIGGER t AFTER UPDATE ON vals BEGIN " ENDLESS "; END"},
        {"endless after an insert", "CREATE TRIGGER t AFTER INSERT ON vals BEGIN " ENDLESS "; END"},
        {"endless before a new key", "CREATE TRIGGER t BEFORE INSERT ON keys BEGIN " ENDLESS "; END"},
        {"refusing every change",
         "CREATE TRIGGER u BEFORE UPDATE ON vals BEGIN SELECT RAISE(ABORT, 'no'); END;"
         "CREATE TRIGGER i BEFORE INSERT ON vals BEGIN SELECT RAISE(ABORT, 'no'); END;"
         "CREATE TRIGGER d BEFORE DELETE ON vals BEGIN SELECT RAISE(ABORT, 'no'); END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::remove(File()) || !QFile::exists(File()));
        Plant(c.sql);
        EXPECT_EQ(Set("Left", 1200), "Success");
        EXPECT_EQ(Access({QStringLiteral("set"), QStringLiteral("Software\\Quorvane\\Options"),
                          QStringLiteral("ShowWhatIsIt"), QStringLiteral("1")}),
                  "Success");
        EXPECT_EQ(Get(), "1200 900");
        HKEY key = 0;
        ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, Position, &key), ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteValueA(key, "Top"), ERROR_SUCCESS);
        RegCloseKey(key);
        RegistryCloseStore();
        EXPECT_EQ(Get(), "1200 default");
        EXPECT_TRUE(SetAside().isEmpty()) << "a store of ours stays in use";
    }
}

// A file with our marks whose tables are not as we make them (a view with triggers in place of a
// table, an extra column, an index of its own) is not ours: it is kept aside and a new store is
// started, without anything in it running.
TEST_F(HostileStore, TablesNotAsWeMakeThemAreNotOurs)
{
    struct Case {
        const char* what;
        const char* sql;
    } cases[] = {
        {"a view with endless triggers for vals",
         "ALTER TABLE vals RENAME TO old; CREATE VIEW vals AS SELECT * FROM old;"
         "CREATE TRIGGER i INSTEAD OF INSERT ON vals BEGIN " ENDLESS "; END;"
         "CREATE TRIGGER u INSTEAD OF UPDATE ON vals BEGIN " ENDLESS "; END"},
        {"an extra column", "ALTER TABLE vals ADD COLUMN note TEXT"},
        {"a computed column", "ALTER TABLE keys ADD COLUMN big TEXT AS (zeroblob(100000000))"},
        {"an index of its own", "CREATE INDEX mine ON vals(length(data) * 2)"},
        // The check refuses the very value saved below, and a row check could as well run for ever.
        {"a check of its own",
         "DROP VIEW settings; DROP TABLE vals;"
         "CREATE TABLE vals(id INTEGER PRIMARY KEY AUTOINCREMENT,"
         " key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE, name BLOB NOT NULL, fold BLOB NOT NULL,"
         " type INTEGER NOT NULL, data BLOB NOT NULL CHECK(data <> x'b0040000'));"
         "CREATE UNIQUE INDEX vals_by_name ON vals(key, fold)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& f : QDir(storeDir.path()).entryList(QDir::Files))
            QFile::remove(storeDir.filePath(f));
        Plant(c.sql);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Set("Left", 1200), "Success");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(Get(), "1200 default") << "a new store";
        EXPECT_EQ(SetAside().size(), 1) << SetAside().join(QLatin1Char(' ')).toStdString();
    }
}

// Values of kinds our own writes never make (numbers, texts and fractions where bytes belong, an
// unknown type, a number of the wrong length) read as the bytes the file holds and can be written over.
TEST_F(HostileStore, ValuesOfUnexpectedKindsAreReadAndReplaced)
{
    Plant("WITH v(name, type, data) AS (VALUES ('int', 4, 12345), ('text', 1, 'abc'), ('real', 3, 1.5),"
          " ('odd', -7, x'00ff'), ('short', 4, x'01'))"
          " INSERT INTO vals(key, name, fold, type, data)"
          " SELECT 2, CAST(name AS BLOB), CAST(name AS BLOB), type, data FROM v");
    struct Case {
        const char* name;
        uint32_t type;
        std::string data;
    } cases[] = {
        {"int", 4, "12345"}, {"text", 1, "abc"}, {"real", 3, "1.5"}, {"odd", uint32_t(-7), std::string("\0\xff", 2)},
        {"short", 4, "\x01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char data[16] = {};
        uint32_t size = sizeof data;
        uint32_t type = 0;
        ASSERT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, c.name, nullptr, &type, data, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(std::string(data, size), c.data);
        EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, c.name, 0, REG_DWORD, "\x07\0\0\0", 4), ERROR_SUCCESS);
        size = sizeof data;
        ASSERT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, c.name, nullptr, &type, data, &size), ERROR_SUCCESS);
        EXPECT_EQ(std::string(data, size), std::string("\x07\0\0\0", 4));
    }
}

// Another program that keeps the lock taken while a bad file is set aside holds a call up only for
// a while: the call ends with the defaults, and the file stays where it is.
TEST_F(HostileStore, ALockKeptOnTheSetAsideLockHoldsACallOnlyAWhile)
{
    QFile bad(File());
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(8192, 'G'));
    bad.close();
    const int lock = ::open(QFile::encodeName(File() + QStringLiteral(".lock")).constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    // The five values a start reads: one wait for all of them, not one each (which would outlast
    // the helper's time limit).
    EXPECT_EQ(Access({QStringLiteral("get"), QString::fromLatin1(Position), QStringLiteral("Left"),
                      QStringLiteral("Top"), QStringLiteral("Width"), QStringLiteral("Height"),
                      QStringLiteral("State")}),
              "default default default default default");
    EXPECT_TRUE(SetAside().isEmpty());
    ::close(lock);
}

// ---- What stands in the store's place ----

const std::string NotSavedTwice = "No! Failed to save Value No! Failed to save Value";

// A run's standard error: one line, naming the file and saying what.
void ExpectSaidOnce(const std::string& errors, const QString& file, const QString& what)
{
    const QStringList lines = QString::fromStdString(errors).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << errors;
    EXPECT_TRUE(lines[0].contains(file)) << errors;
    EXPECT_TRUE(lines[0].contains(what)) << errors;
}

// Whether anything opened, read or wrote a file (or, for a folder, anything in it) while it lives.
class OpenWatch {
public:
    explicit OpenWatch(const QByteArray& path) : fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        watching = fd >= 0 && ::inotify_add_watch(fd, path.constData(), IN_OPEN | IN_ACCESS | IN_MODIFY) >= 0;
    }
    ~OpenWatch()
    {
        if (fd >= 0)
            ::close(fd);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    bool Watching() const { return watching; }
    bool Touched() const
    {
        char events[4096];
        return ::read(fd, events, sizeof events) > 0;
    }

private:
    int fd;
    bool watching = false;
};

// A socket file at path, which stays after the socket is closed.
bool MakeSocket(const QByteArray& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (static_cast<size_t>(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool made = s >= 0 && ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (s >= 0)
        ::close(s);
    return made;
}

mode_t TypeOf(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// Something other than a plain file in the store's place, or in the place of one of its side
// files, makes the store unusable: nothing there is opened, read or written, the values read as
// their defaults, saves fail, and each run says so once, naming the file.
TEST_F(HostileStore, WhatIsNotAPlainFileIsNeverOpenedAndIsSaidOnce)
{
    struct Case {
        const char* what;
        const char* name;   // made in the store's folder
        mode_t kind;        // S_IFIFO, S_IFDIR or S_IFSOCK; 0 for a link
        const char* target; // a link's target, made in the folder (by kind) unless absolute
        bool storeFirst;    // a store of ours is there first
    } cases[] = {
        {"a FIFO", "registry.db", S_IFIFO, nullptr, false},
        {"a folder", "registry.db", S_IFDIR, nullptr, false},
        {"a socket", "registry.db", S_IFSOCK, nullptr, false},
        {"a link to a device", "registry.db", 0, "/dev/null", false},
        {"a link to a FIFO", "registry.db", S_IFIFO, "pipe", false},
        {"a link to a folder", "registry.db", S_IFDIR, "folder", false},
        {"a FIFO as its log", "registry.db-wal", S_IFIFO, nullptr, true},
        {"a FIFO as its shared memory", "registry.db-shm", S_IFIFO, nullptr, true},
        {"a FIFO as its journal", "registry.db-journal", S_IFIFO, nullptr, true},
        {"a folder as its log", "registry.db-wal", S_IFDIR, nullptr, true},
    };
    const QByteArray folder = QFile::encodeName(storeDir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& f : QDir(storeDir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            ASSERT_TRUE(QFile::remove(storeDir.filePath(f)) || QDir(storeDir.filePath(f)).removeRecursively());
        if (c.storeFirst) {
            PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Left", REG_DWORD, QByteArray("\xDC\x05\0\0", 4));
            RegistryCloseStore();
        }
        const QByteArray thing = c.target && c.target[0] == '/' ? QByteArray(c.target)
                                 : folder + '/' + (c.target ? c.target : c.name);
        if (!c.target || c.target[0] != '/') {
            const int made = c.kind == S_IFIFO  ? ::mkfifo(thing.constData(), 0600)
                             : c.kind == S_IFDIR ? ::mkdir(thing.constData(), 0700)
                                                 : MakeSocket(thing) ? 0 : -1;
            ASSERT_EQ(made, 0) << std::strerror(errno);
        }
        if (c.target) {
            ASSERT_EQ(::symlink(c.target, (folder + '/' + c.name).constData()), 0);
        }
        const mode_t before = TypeOf(thing);
        // Other programs open /dev/null all the time.
        const std::unique_ptr<OpenWatch> watch(c.target && c.target[0] == '/' ? nullptr : new OpenWatch(thing));
        ASSERT_TRUE(!watch || watch->Watching());

        std::string readErrors, saveErrors;
        EXPECT_EQ(Get(&readErrors), "default default");
        EXPECT_EQ(SetBoth(1200, 800, &saveErrors), NotSavedTwice);
        // A side file is named as well as the store.
        const QString named = File() + QString::fromLatin1(c.name).mid(int(std::strlen("registry.db")));
        for (const std::string& errors : {readErrors, saveErrors}) {
            ExpectSaidOnce(errors, named, QStringLiteral("is not a plain file"));
            EXPECT_NE(errors.find(File().toStdString() + ' '), std::string::npos) << errors;
        }
        if (watch) {
            EXPECT_FALSE(watch->Touched()) << "something opened it";
        }
        EXPECT_EQ(TypeOf(thing), before) << "it stays as it was";
    }
}

// Takes /proc/self/fd away from the calling process (a child about to run a helper), as where /proc
// is not there: a mount namespace of its own, with an empty folder over its own /proc/<pid>/fd. The
// rest of /proc stays, for the sanitizers' runtime. Ends the process when that cannot be done.
void HideOwnDescriptorsInProc()
{
    char fds[64];
    std::snprintf(fds, sizeof fds, "/proc/%d/fd", static_cast<int>(::getpid()));
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", fds, "tmpfs", 0, nullptr) != 0)
        ::_exit(125);
}

// Where no store can be had, each run says why, once, naming the file as one line: control bytes in
// its name are shown escaped.
TEST_F(HostileStore, WhyNoStoreCanBeHadIsSaidOnce)
{
    const auto noRoom = [] {
        const rlimit none {0, 0};
        ::signal(SIGXFSZ, SIG_IGN);
        if (::setrlimit(RLIMIT_FSIZE, &none) != 0)
            ::_exit(125);
    };
    // Made and deleted in the helper's process, for each run of it.
    const QByteArray gone = QFile::encodeName(storeDir.filePath(QStringLiteral("deleted")));
    const auto inADeletedFolder = [gone] {
        if (::mkdir(gone.constData(), 0700) != 0 || ::chdir(gone.constData()) != 0 || ::rmdir(gone.constData()) != 0)
            ::_exit(125);
    };
    QByteArray tooLong = QFile::encodeName(storeDir.path());
    while (tooLong.size() < 5000)
        tooLong += '/' + QByteArray(250, 'x');
    const QByteArray overSqlitesLimit =
        testing_support::MakeDeepFolder(QFile::encodeName(storeDir.path()), 600, "registry.db") + "/registry.db";
    const QByteArray top = QFile::encodeName(storeDir.path());
    struct Case {
        const char* what;
        QByteArray file;
        std::function<void()> setup;
        const char* reason;
        QByteArray shown; // the file as the line names it, when not as it is
    } cases[] = {
        {"a path longer than the system takes", tooLong + "/registry.db", {}, "File name too long", {}},
        {"a folder that is not there",
         QFile::encodeName(storeDir.filePath(QStringLiteral("gone/registry.db"))),
         {},
         "No such file or directory",
         {}},
        // As on a full disk: SQLite may make the file, but write nothing into it or beside it.
        {"no room for a new store", QFile::encodeName(File()), noRoom, "cannot be set up", {}},
        {"control bytes in its name",
         top + "/new\nline\x01/registry.db",
         {},
         "No such file or directory",
         top + "/new\\nline\\x01/registry.db"},
        {"a relative name in a deleted current folder",
         "named.db",
         inADeletedFolder,
         "the current folder, which its name starts from, cannot be found (No such file or directory)",
         {}},
        {"a path over SQLite's limit without /proc",
         overSqlitesLimit,
         HideOwnDescriptorsInProc,
         "too long to be opened here",
         {}},
    };
    // Only root with the right to mount can: a helper that ends before it runs prints nothing.
    const bool procCanBeHidden = !Access({QStringLiteral("path")}, nullptr, HideOwnDescriptorsInProc).empty();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file == overSqlitesLimit && !procCanBeHidden)
            continue;
        qputenv("QUORVANE_REGISTRY", c.file);
        std::string readErrors, saveErrors;
        EXPECT_EQ(Get(&readErrors, c.setup), "default default");
        EXPECT_EQ(SetBoth(1200, 800, &saveErrors, c.setup), NotSavedTwice);
        for (const std::string& errors : {readErrors, saveErrors})
            ExpectSaidOnce(errors, QFile::decodeName(c.shown.isEmpty() ? c.file : c.shown),
                           QString::fromLatin1(c.reason));
    }
}

// A save that the file system refuses halfway (here: the log may not grow, as on a full disk) is
// said once a run, however many saves fail, and the values stay as they were.
TEST_F(HostileStore, ASaveTheFileSystemRefusesIsSaidOnce)
{
    PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Left", REG_DWORD, QByteArray("\xDC\x05\0\0", 4));
    PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Top", REG_DWORD, QByteArray("\x84\x03\0\0", 4));
    // This process keeps the store open, in one use, with a log longer than the helper may write
    // files: its shared memory is there already, and the helper's save has to add to the log.
    const RegistryUse use;
    PutRaw(HKEY_CURRENT_USER, QStringLiteral("Software\\Quorvane\\Big"), "Data", REG_BINARY, QByteArray(64 * 1024, 'b'));
    constexpr rlim_t Limit = 48 * 1024;
    struct stat log {};
    ASSERT_EQ(::stat(QFile::encodeName(File() + QStringLiteral("-wal")).constData(), &log), 0);
    ASSERT_GT(log.st_size, static_cast<off_t>(Limit));
    const auto limited = [] {
        const rlimit small {Limit, Limit};
        ::signal(SIGXFSZ, SIG_IGN);
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            ::_exit(125);
    };
    std::string errors;
    EXPECT_EQ(SetBoth(1200, 800, &errors, limited), NotSavedTwice);
    ExpectSaidOnce(errors, File(), QStringLiteral("could not be written"));
    EXPECT_EQ(Get(), "1500 900");
}

QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A store file with more than one name (hard links) is never written, by any of its names: its
// values are read as they stand, saves fail and leave the file as it was, nothing is made beside
// either name, and each run says why once.
TEST_F(HostileStore, AStoreWithTwoNamesIsNeverWritten)
{
    PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Left", REG_DWORD, QByteArray("\xDC\x05\0\0", 4));
    PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Top", REG_DWORD, QByteArray("\x84\x03\0\0", 4));
    RegistryCloseStore();
    const QString other = storeDir.filePath(QStringLiteral("other.db"));
    ASSERT_EQ(::link(QFile::encodeName(File()).constData(), QFile::encodeName(other).constData()), 0);
    const QByteArray before = Contents(File());
    for (const QString& name : {File(), other}) {
        SCOPED_TRACE(name.toStdString());
        qputenv("QUORVANE_REGISTRY", QFile::encodeName(name));
        std::string errors;
        EXPECT_EQ(SetBoth(1200, 800, &errors), NotSavedTwice);
        ExpectSaidOnce(errors, name, QStringLiteral("2 names (hard links)"));
        EXPECT_EQ(Get(), "1500 900");
        EXPECT_EQ(Contents(File()), before);
    }
    EXPECT_EQ(QDir(storeDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{QStringLiteral("other.db"), QStringLiteral("registry.db")}));
}

// As root, in a sticky folder that everyone may write (as /tmp is), a link to a file of root's that
// another user put in the store's place is not followed, as the system's protection of links would
// have it: the file stays as it was, nothing is made beside it, and each run says why once. A link
// of the user's own there, or one of the folder's owner, is followed as before.
TEST_F(HostileStore, ALinkAnotherUserPutInASharedFolderIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    constexpr uid_t Other = 65534;
    const QByteArray top = QFile::encodeName(storeDir.path());
    const QByteArray shared = top + "/shared";
    const QByteArray link = shared + "/registry.db";
    const QByteArray target = top + "/mine/registry.db";
    ASSERT_EQ(::mkdir((top + "/mine").constData(), 0700), 0);
    struct Case {
        const char* what;
        uid_t linkOwner;
        uid_t folderOwner;
        bool followed;
    } cases[] = {
        {"another user's link", Other, 0, false},
        {"the user's own link", 0, 0, true},
        {"the folder owner's link", Other, Other, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(QFile::decodeName(shared)).removeRecursively());
        for (const QString& f : QDir(QFile::decodeName(top + "/mine")).entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::remove(QFile::decodeName(top + "/mine/") + f));
        ASSERT_EQ(::mkdir(shared.constData(), 0777), 0);
        ASSERT_EQ(::chmod(shared.constData(), 01777), 0);
        ASSERT_EQ(::chown(shared.constData(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::symlink(target.constData(), link.constData()), 0);
        ASSERT_EQ(::lchown(link.constData(), c.linkOwner, c.linkOwner), 0);
        qputenv("QUORVANE_REGISTRY", link);
        if (c.followed) {
            EXPECT_EQ(SetBoth(1200, 800), "Success Success");
            EXPECT_EQ(Get(), "1200 800");
            EXPECT_GT(QFileInfo(QFile::decodeName(target)).size(), 0);
            continue;
        }
        QFile precious(QFile::decodeName(target));
        ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
        precious.write("root's own, not a store");
        precious.close();
        std::string readErrors, saveErrors;
        EXPECT_EQ(Get(&readErrors), "default default");
        EXPECT_EQ(SetBoth(1200, 800, &saveErrors), NotSavedTwice);
        for (const std::string& errors : {readErrors, saveErrors})
            ExpectSaidOnce(errors, QFile::decodeName(link), QStringLiteral("not followed"));
        EXPECT_EQ(Contents(QFile::decodeName(target)), "root's own, not a store");
        EXPECT_EQ(QDir(QFile::decodeName(top + "/mine")).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("registry.db")});
        EXPECT_EQ(QDir(QFile::decodeName(shared)).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("registry.db")});
    }
}

// Anything but a plain file in the set-aside lock's place (a folder, a FIFO, a link that leads
// nowhere) keeps a damaged file where it is: the values read as their defaults, and the run says
// why once, naming the lock file.
TEST_F(HostileStore, ASetAsideLockThatIsNoPlainFileKeepsTheDamagedFileInPlace)
{
    struct Case {
        const char* what;
        mode_t kind; // S_IFDIR, S_IFIFO, or 0 for a link to nothing
    } cases[] = {{"a folder", S_IFDIR}, {"a FIFO", S_IFIFO}, {"a dangling link", 0}};
    const QByteArray lock = QFile::encodeName(File()) + ".lock";
    const QByteArray damaged(8192, 'G');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& f : QDir(storeDir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            ASSERT_TRUE(QFile::remove(storeDir.filePath(f)) || QDir(storeDir.filePath(f)).removeRecursively());
        QFile bad(File());
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(damaged);
        bad.close();
        const int made = c.kind == S_IFDIR   ? ::mkdir(lock.constData(), 0700)
                         : c.kind == S_IFIFO ? ::mkfifo(lock.constData(), 0600)
                                             : ::symlink("nowhere", lock.constData());
        ASSERT_EQ(made, 0) << std::strerror(errno);
        std::string errors;
        EXPECT_EQ(Get(&errors), "default default");
        ExpectSaidOnce(errors, QFile::decodeName(lock), QStringLiteral("is not a plain file"));
        EXPECT_TRUE(SetAside().isEmpty());
        EXPECT_EQ(Contents(File()), damaged);
        EXPECT_EQ(TypeOf(lock), c.kind ? c.kind : S_IFLNK);
    }
}

// ---- A folder up to the system's path limit ----

mode_t TypeAt(int folder, const QByteArray& name)
{
    struct stat st {};
    return ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_mode & S_IFMT : 0;
}

// A store whose path is longer than SQLite takes by itself keeps its settings from one run to the
// next, with its log beside it, the copies that use it see each other, and a damaged file there is
// set aside beside it. At 4,000 bytes every name beside the store stays below the system's limit
// for a whole path; at 4,090 the lock files and the set-aside file go past it, and are reached
// through the folder.
TEST_F(HostileStore, AStoreInADeepFolderKeepsItsSettings)
{
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    struct Case {
        qsizetype length; // of the store's path
        bool byConfigFolder;
    } cases[] = {{600, false}, {1000, false}, {4000, false}, {4090, false}, {1000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + (c.byConfigFolder ? " in the config folder" : ""));
        QTemporaryDir top;
        QByteArray folder;
        if (c.byConfigFolder) {
            // The store's own folder is made on the first call.
            const QByteArray config =
                testing_support::MakeDeepFolder(QFile::encodeName(top.path()), c.length, "Quorvane/registry.db");
            ASSERT_FALSE(config.isEmpty());
            qunsetenv("QUORVANE_REGISTRY");
            qputenv("XDG_CONFIG_HOME", config);
            folder = config + "/Quorvane";
        } else {
            folder = testing_support::MakeDeepFolder(QFile::encodeName(top.path()), c.length, "registry.db");
            ASSERT_FALSE(folder.isEmpty());
            qputenv("QUORVANE_REGISTRY", folder + "/registry.db");
        }
        const QByteArray file = folder + "/registry.db";
        ASSERT_EQ(file.size(), c.length);

        std::string errors;
        EXPECT_EQ(SetBoth(1500, 900, &errors), "Success Success");
        EXPECT_EQ(errors, "");
        EXPECT_EQ(Get(), "1500 900");
        const int at = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(at, 0);
        // Written through its log: SQLite marks such a file with 2 at bytes 18 and 19.
        char header[20] = {};
        const int fd = ::openat(at, "registry.db", O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(::read(fd, header, sizeof header), 20) << std::strerror(errno);
        ::close(fd);
        EXPECT_EQ(header[18], 2);

        {
            testing_support::RunningCopy first;
            EXPECT_EQ(first.SawOther(), 0);
            testing_support::RunningCopy second;
            EXPECT_EQ(second.SawOther(), 1);
            EXPECT_EQ(TypeAt(at, "registry.db.instance"), S_IFREG) << "the mark lies beside the store";
        }

        const int bad = ::openat(at, "registry.db", O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE(bad, 0);
        const QByteArray note = "not a store, and not to be lost";
        EXPECT_EQ(::write(bad, note.constData(), static_cast<size_t>(note.size())), note.size());
        ::close(bad);
        EXPECT_EQ(Access({QStringLiteral("set"), QString::fromLatin1(Position), QStringLiteral("Left"),
                          QStringLiteral("7")},
                         &errors),
                  "Success");
        EXPECT_NE(errors.find(file.toStdString() + ".damaged-"), std::string::npos) << errors;
        EXPECT_EQ(Get(), "7 default");
        const QStringList names =
            QDir(QFile::decodeName(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        EXPECT_EQ(names.filter(QStringLiteral("registry.db.damaged-")).size(), 1) << names.join(' ').toStdString();
        // Names that a whole path cannot reach go through the folder.
        for (const QString& name : names)
            ::unlinkat(at, QFile::encodeName(name).constData(), 0);
        ::close(at);
    }
    RegistryCloseStore();
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

// ---- Held only while in use ----

// Starts child processes whose freed memory is overwritten at once, so that a use of it (in
// SQLite's own code too, which the sanitizer does not see into) fails there and then rather than
// pass by luck.
class FreedMemoryFilled {
public:
    FreedMemoryFilled()
    {
        qputenv("MALLOC_PERTURB_", "165");
        qputenv("ASAN_OPTIONS", (asan.isEmpty() ? QByteArray() : asan + ':') +
                                    "max_free_fill_size=1048576:free_fill_byte=165");
    }
    ~FreedMemoryFilled()
    {
        for (const auto& [name, value] : {std::pair{"MALLOC_PERTURB_", perturb}, std::pair{"ASAN_OPTIONS", asan}})
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
    }
    FreedMemoryFilled(const FreedMemoryFilled&) = delete;
    FreedMemoryFilled& operator=(const FreedMemoryFilled&) = delete;

private:
    static QByteArray Saved(const char* name) { return qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray(); }
    const QByteArray perturb = Saved("MALLOC_PERTURB_");
    const QByteArray asan = Saved("ASAN_OPTIONS");
};

// The first column of the first row that sql gives on a store file, read apart from the program.
QByteArray Single(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    QByteArray value = "<no row>";
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) != SQLITE_OK)
            value = QByteArray("<") + sqlite3_errmsg(db) + '>';
        else if (sqlite3_step(q) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return value;
}

// An index whose rows no longer match its table passes SQLite's quick check, yet queries through
// it meet the damage. A run on such a file sets it aside, says so in one line and goes on with
// the defaults and a new store.
TEST_F(HostileStore, AnIndexThatNoLongerMatchesItsTableIsSetAside)
{
    Plant("SELECT 1");
    ASSERT_TRUE(testing_support::EmptyValuesBehindTheirIndex(QFile::encodeName(File())));
    ASSERT_EQ(Single(File(), "PRAGMA quick_check"), "ok");
    ASSERT_NE(Single(File(), "PRAGMA integrity_check"), "ok");

    const FreedMemoryFilled filled;
    std::string errors;
    EXPECT_EQ(Get(&errors), "default default");
    ExpectSaidOnce(errors, File(), QStringLiteral("is damaged"));
    EXPECT_EQ(SetAside().size(), 1);
    EXPECT_EQ(Single(File(), "PRAGMA integrity_check"), "ok");
}

// Another program damages the file while a use of the store has it open (every page after the
// first, and the header, with the header of the shared memory, so that SQLite reads the pages
// again rather than from its cache): nothing crashes, the use's reads answer nothing, and when the use ends
// the file is set aside with one line and a new store is started.
TEST_F(HostileStore, DamageMetWhileTheStoreIsInUseFailsItsReadsAndIsSetAside)
{
    PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Left", REG_DWORD, QByteArray("\xDC\x05\0\0", 4));
    // Enough rows that the store has pages to damage.
    {
        const RegistryUse use;
        for (int i = 0; i < 40; ++i)
            PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Pad" + QByteArray::number(i), REG_BINARY,
                   QByteArray(1000, 'p'));
    }
    PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Top", REG_DWORD, QByteArray("\x84\x03\0\0", 4));
    RegistryCloseStore();

    const FreedMemoryFilled filled;
    QProcess holder;
    holder.start(
        QCoreApplication::applicationDirPath() + QStringLiteral("/registry_access"),
        {QStringLiteral("hold"), QString::fromLatin1(Position), QStringLiteral("Left"), QStringLiteral("Top")});
    ASSERT_TRUE(holder.waitForReadyRead(20000));
    EXPECT_EQ(holder.readLine(), "1500\n");
    {
        QFile file(File());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_GT(file.size(), 4096 * 4);
        file.seek(4096);
        file.write(QByteArray(file.size() - 4096, '\xA5'));
        file.seek(0);
        file.write("not the header!!");
        QFile shared(File() + QStringLiteral("-shm"));
        ASSERT_TRUE(shared.open(QIODevice::ReadWrite));
        shared.write(QByteArray(136, '\0'));
    }
    holder.write("\n");
    holder.closeWriteChannel();
    const bool ended = holder.waitForFinished(20000);
    if (!ended) {
        holder.kill();
        holder.waitForFinished(5000);
    }
    ASSERT_TRUE(ended);
    const std::string errors = holder.readAllStandardError().toStdString();
    EXPECT_EQ(holder.exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(holder.exitCode(), 0) << errors;
    // Top in the damaged file, then Top in the new store.
    EXPECT_EQ(holder.readAllStandardOutput(), "default\ndefault\n");
    ExpectSaidOnce(errors, File(), QStringLiteral("is damaged"));
    EXPECT_EQ(SetAside().size(), 1);
}

// Another store put in the store's place between two uses of one run (a restore, a sync tool),
// moved or copied over it: the next use reads it, and a save after that keeps every one of its
// values, in a file that SQLite finds whole. A key handle opened in the file moved away names no
// key of the new one.
TEST_F(HostileStore, AStorePutInItsPlaceBetweenTwoUsesKeepsItsValues)
{
    for (const bool moved : {true, false}) {
        SCOPED_TRACE(moved ? "moved into place" : "copied over it");
        QDir(storeDir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(storeDir.path()));
        RegistryCloseStore();
        QTemporaryDir other;
        const QString backup = other.filePath(QStringLiteral("registry.db"));
        qputenv("QUORVANE_REGISTRY", QFile::encodeName(backup));
        {
            const RegistryUse use;
            PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Left", REG_DWORD, QByteArray("\x07\0\0\0", 4));
            for (int i = 0; i < 40; ++i)
                PutRaw(HKEY_CURRENT_USER, QStringLiteral("Software\\Quorvane\\Backup"), "Value" + QByteArray::number(i),
                       REG_DWORD, QByteArray("\x01\0\0\0", 4));
        }
        RegistryCloseStore();
        qputenv("QUORVANE_REGISTRY", QFile::encodeName(File()));
        PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Left", REG_DWORD, QByteArray("\x01\0\0\0", 4));
        EXPECT_EQ(Raw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Left"), QByteArray("\x01\0\0\0", 4));
        HKEY before = 0;
        ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, Position, &before), ERROR_SUCCESS);

        if (moved) {
            ASSERT_EQ(::rename(QFile::encodeName(backup).constData(), QFile::encodeName(File()).constData()), 0);
        } else {
            QFile from(backup), to(File());
            ASSERT_TRUE(from.open(QIODevice::ReadOnly));
            ASSERT_TRUE(to.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(to.write(from.readAll()), from.size());
        }
        EXPECT_EQ(Raw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Left"), QByteArray("\x07\0\0\0", 4));
        if (moved) {
            EXPECT_EQ(RegQueryValueExA(before, "Left", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
        }
        RegCloseKey(before);
        // The save a closing program makes.
        PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Top", REG_DWORD, QByteArray("\x05\0\0\0", 4));

        EXPECT_EQ(Single(File(), "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(Single(File(), "SELECT count(*) FROM vals WHERE CAST(fold AS TEXT) LIKE 'value%'"), "40");
        EXPECT_EQ(Single(File(), "SELECT hex(data) FROM vals WHERE CAST(fold AS TEXT) = 'top'"), "05000000");
        EXPECT_EQ(Single(File(), "SELECT hex(data) FROM vals WHERE CAST(fold AS TEXT) = 'left'"), "07000000");
    }
}

// Between calls the program holds nothing of the store: no descriptor of the file, its log, its
// shared memory or its folder, and neither the log nor the shared memory is left beside it.
TEST_F(HostileStore, BetweenCallsNothingOfTheStoreIsHeld)
{
    PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Left", REG_DWORD, QByteArray("\xDC\x05\0\0", 4));
    EXPECT_EQ(RegistryTransaction([] {
                  const uint32_t top = 900;
                  return RegSetValueExA(HKEY_CURRENT_USER, "Top", 0, REG_DWORD, &top, sizeof top);
              }),
              ERROR_SUCCESS);
    EXPECT_EQ(Raw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Left"), QByteArray("\xDC\x05\0\0", 4));

    const QStringList held = {File(), File() + QStringLiteral("-wal"), File() + QStringLiteral("-shm"),
                              QDir(storeDir.path()).canonicalPath()};
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd);
        for (const QString& name : held)
            EXPECT_FALSE(target == name || target == name + QStringLiteral(" (deleted)")) << target.toStdString();
    }
    EXPECT_FALSE(QFile::exists(File() + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(File() + QStringLiteral("-shm")));
}

// The store's folder renamed while the program runs: a save after that lands at the configured
// place, the default folder being made again as at a first start; a folder that QUORVANE_REGISTRY
// names is not made again, and that is said in one line.
TEST_F(HostileStore, ASaveAfterTheFolderWasRenamedLandsAtTheConfiguredPlace)
{
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QString config = storeDir.filePath(QStringLiteral("config"));
    const QString store = config + QStringLiteral("/Quorvane/registry.db");
    RegistryCloseStore();
    qunsetenv("QUORVANE_REGISTRY");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Left", REG_DWORD, QByteArray("\x01\0\0\0", 4));
    ASSERT_TRUE(QDir().rename(config + QStringLiteral("/Quorvane"), config + QStringLiteral("/Quorvane.old")));
    PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Left", REG_DWORD, QByteArray("\x02\0\0\0", 4));
    EXPECT_EQ(Single(store, "SELECT hex(data) FROM vals WHERE CAST(fold AS TEXT) = 'left'"), "02000000");
    EXPECT_EQ(Single(config + QStringLiteral("/Quorvane.old/registry.db"),
                     "SELECT hex(data) FROM vals WHERE CAST(fold AS TEXT) = 'left'"),
              "01000000");
    RegistryCloseStore();
    qputenv("XDG_CONFIG_HOME", savedConfig);

    const QString named = storeDir.filePath(QStringLiteral("named/registry.db"));
    ASSERT_TRUE(QDir().mkpath(storeDir.filePath(QStringLiteral("named"))));
    qputenv("QUORVANE_REGISTRY", QFile::encodeName(named));
    const uint32_t left = 3;
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "Left", 0, REG_DWORD, &left, sizeof left), ERROR_SUCCESS);
    ASSERT_TRUE(
        QDir().rename(storeDir.filePath(QStringLiteral("named")), storeDir.filePath(QStringLiteral("named.old"))));
    testing::internal::CaptureStderr();
    EXPECT_NE(RegSetValueExA(HKEY_CURRENT_USER, "Left", 0, REG_DWORD, &left, sizeof left), ERROR_SUCCESS);
    EXPECT_NE(RegSetValueExA(HKEY_CURRENT_USER, "Top", 0, REG_DWORD, &left, sizeof left), ERROR_SUCCESS);
    ExpectSaidOnce(testing::internal::GetCapturedStderr(), named, QStringLiteral("No such file or directory"));
    EXPECT_FALSE(QDir(storeDir.filePath(QStringLiteral("named"))).exists());
}

// On a full disk the store cannot be opened for writing (its shared memory cannot be made), yet
// its values are read as they stand, and a save says why it fails. The disk is a small tmpfs of
// its own, which only root may mount.
TEST_F(HostileStore, OnAFullDiskTheValuesAreStillRead)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    QTemporaryDir disk;
    const QByteArray at = QFile::encodeName(disk.path());
    if (::mount("tmpfs", at.constData(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "no tmpfs could be mounted: " << std::strerror(errno);
    const struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{at};
    const QString file = disk.filePath(QStringLiteral("registry.db"));
    qputenv("QUORVANE_REGISTRY", QFile::encodeName(file));
    EXPECT_EQ(SetBoth(1500, 900), "Success Success");
    {
        QFile fill(disk.filePath(QStringLiteral("fill")));
        ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (fill.write(block) == block.size() && fill.flush()) {}
    }
    std::string readErrors, saveErrors;
    EXPECT_EQ(Get(&readErrors), "1500 900");
    EXPECT_EQ(readErrors, "");
    EXPECT_EQ(SetBoth(1, 2, &saveErrors), NotSavedTwice);
    ExpectSaidOnce(saveErrors, file, QStringLiteral("No space left on device"));
    EXPECT_EQ(Get(), "1500 900");
}

} // namespace
