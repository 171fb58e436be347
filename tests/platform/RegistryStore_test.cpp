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
#include <dirent.h>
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

const std::string NotSavedTwice = "No! Failed to save Value No! Failed to save Value";

// A run's standard error: one line, naming the file and saying what.
void ExpectSaidOnce(const std::string& errors, const QString& file, const QString& what)
{
    const QStringList lines = QString::fromStdString(errors).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << errors;
    EXPECT_TRUE(lines[0].contains(file)) << errors;
    EXPECT_TRUE(lines[0].contains(what)) << errors;
}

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

// A file with our marks that holds anything we do not make (a trigger, a view in place of a table,
// an extra column, an index or a table of its own) is not ours: it is kept aside and a new store is
// started, without anything in it running. A table whose check takes for ever (as a check over
// 50 MB does) is told from the schema alone, and holds nothing up.
TEST_F(HostileStore, WhatWeDoNotMakeIsNotOurs)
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
        // Checking these rows would take minutes and hundreds of MB; the helper is given 20 s.
        {"a table whose check is slow",
         "PRAGMA ignore_check_constraints = ON;"
         "CREATE TABLE z(a CHECK(length(hex(zeroblob(50000000 + a))) > 0));"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) INSERT INTO z SELECT i FROM n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& f : QDir(storeDir.path()).entryList(QDir::Files))
            QFile::remove(storeDir.filePath(f));
        Plant(c.sql);
        std::string errors;
        EXPECT_EQ(Get(&errors), "default default") << "a new store";
        ExpectSaidOnce(errors, File(), QStringLiteral("is not a Quorvane settings store"));
        EXPECT_EQ(Set("Left", 1200), "Success");
        EXPECT_EQ(Get(), "1200 default");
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

// Another program that keeps the store locked past the busy timeout (exclusively, with a change of
// its own not yet committed) holds a run up for that one wait only: the values read as their
// defaults, never as a stale copy of the file, saves fail, and the run says why once. The five
// reads of a start wait once together.
TEST_F(HostileStore, AStoreAnotherProgramKeepsLockedReadsAsDefaultsNotStale)
{
    PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Left", REG_DWORD, QByteArray("\xDC\x05\0\0", 4));
    PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Top", REG_DWORD, QByteArray("\x84\x03\0\0", 4));
    RegistryCloseStore();
    QProcess holder;
    holder.start(QCoreApplication::applicationDirPath() + QStringLiteral("/registry_access"),
                 {QStringLiteral("lock"), File(), QStringLiteral("UPDATE vals SET data = x'07000000'")});
    ASSERT_TRUE(holder.waitForReadyRead(20000));
    ASSERT_EQ(holder.readLine(), "locked\n");
    std::string errors;
    EXPECT_EQ(Access({QStringLiteral("get"), QString::fromLatin1(Position), QStringLiteral("Left"),
                      QStringLiteral("Top"), QStringLiteral("Width"), QStringLiteral("Height"), QStringLiteral("State")},
                     &errors),
              "default default default default default");
    ExpectSaidOnce(errors, File(), QStringLiteral("kept locked by another program"));
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(20000));
    EXPECT_EQ(Get(), "1500 900");
}

// ---- What stands in the store's place ----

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
        {"a path over SQLite's limit", overSqlitesLimit, {}, "too long for SQLite", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("QUORVANE_REGISTRY", c.file);
        std::string readErrors, saveErrors;
        EXPECT_EQ(Get(&readErrors, c.setup), "default default");
        EXPECT_EQ(SetBoth(1200, 800, &saveErrors, c.setup), NotSavedTwice);
        for (const std::string& errors : {readErrors, saveErrors})
            ExpectSaidOnce(errors, QFile::decodeName(c.shown.isEmpty() ? c.file : c.shown),
                           QString::fromLatin1(c.reason));
    }
}

// A file-size limit (ulimit -f) smaller than the store: its values are still read, even by a process
// that does not ignore SIGXFSZ, since a read makes no file grow; a save that meets the limit fails,
// said once a run, and the values stay as they were. The program itself is never ended by the
// signal: at a first start under such a limit it runs on its defaults and says once why.
TEST_F(HostileStore, AFileSizeLimitFailsTheSaveAndNothingElse)
{
    PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Left", REG_DWORD, QByteArray("\xDC\x05\0\0", 4));
    PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Top", REG_DWORD, QByteArray("\x84\x03\0\0", 4));
    PutRaw(HKEY_CURRENT_USER, QStringLiteral("Software\\Quorvane\\Big"), "Data", REG_BINARY, QByteArray(24 * 1024, 'b'));
    RegistryCloseStore();
    constexpr rlim_t Limit = 16 * 1024;
    ASSERT_GT(QFileInfo(File()).size(), qint64{Limit});
    const auto limited = [] {
        const rlimit small {Limit, Limit};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            ::_exit(125);
    };
    const auto limitedIgnoringTheSignal = [limited] {
        ::signal(SIGXFSZ, SIG_IGN);
        limited();
    };
    EXPECT_EQ(Get(nullptr, limited), "1500 900");
    std::string errors;
    EXPECT_EQ(SetBoth(1200, 800, &errors, limitedIgnoringTheSignal), NotSavedTwice);
    ExpectSaidOnce(errors, File(), QStringLiteral("could not be written"));
    EXPECT_EQ(Get(), "1500 900");

    const QString first = storeDir.filePath(QStringLiteral("first/registry.db"));
    ASSERT_TRUE(QDir().mkpath(storeDir.filePath(QStringLiteral("first"))));
    qputenv("QUORVANE_REGISTRY", QFile::encodeName(first));
    const auto start = testing_support::RunWithTimeLimit(
        QCoreApplication::applicationDirPath() + QStringLiteral("/start_up"), {}, 60000,
        [limited](QProcess& process) { process.setChildProcessModifier(limited); });
    EXPECT_EQ(start.exitCode, 0) << "ended by a signal";
    EXPECT_TRUE(start.output.startsWith("window")) << start.output.toStdString();
    // Qt's own lines aside.
    const QStringList ours = QString::fromUtf8(start.errors).split(QLatin1Char('\n')).filter(QStringLiteral("Quorvane:"));
    ExpectSaidOnce(ours.join(QLatin1Char('\n')).toStdString(), first, QStringLiteral("cannot be set up"));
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

// A store in a folder that everyone may write (sticky or not, as /tmp is), reached through a link in
// one, or leading into one, is refused: any user could put a file, a link or a journal of theirs
// there. The values read as their defaults, saves fail, each run says so in one line, and nothing
// is made in either folder. A link of the user's own from one private folder to another is followed.
TEST_F(HostileStore, AStoreInAFolderEveryoneMayWriteIsRefused)
{
    const QByteArray top = QFile::encodeName(storeDir.path());
    struct Case {
        const char* what;
        const char* link; // the name the store is configured by, when not the file's own
        const char* file;
        mode_t sharedMode;
    } cases[] = {
        {"a folder everyone may write", nullptr, "shared/registry.db", 0777},
        {"a sticky folder everyone may write", nullptr, "shared/registry.db", 01777},
        {"a link into such a folder", "own/registry.db", "shared/registry.db", 01777},
        {"a link in such a folder", "shared/registry.db", "own/registry.db", 01777},
        {"a link of the user's own to another private folder", "own/registry.db", "other/registry.db", 0700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* folder : {"/own", "/other", "/shared"}) {
            ASSERT_TRUE(QDir(QFile::decodeName(top + folder)).removeRecursively());
            ASSERT_EQ(::mkdir((top + folder).constData(), 0700), 0);
        }
        const QByteArray file = top + '/' + c.file;
        qputenv("QUORVANE_REGISTRY", file);
        EXPECT_EQ(SetBoth(1500, 900), "Success Success");
        const QByteArray named = c.link ? top + '/' + c.link : file;
        if (c.link) {
            ASSERT_EQ(::symlink(file.constData(), named.constData()), 0);
        }
        ASSERT_EQ(::chmod((top + "/shared").constData(), c.sharedMode), 0);
        qputenv("QUORVANE_REGISTRY", named);
        if (c.sharedMode == 0700) {
            EXPECT_EQ(SetBoth(1200, 800), "Success Success");
            EXPECT_EQ(Get(), "1200 800");
            continue;
        }
        const auto names = [&] {
            return QDir(QFile::decodeName(top + "/own")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot) +
                   QDir(QFile::decodeName(top + "/shared")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        };
        const QStringList before = names();
        std::string readErrors, saveErrors;
        EXPECT_EQ(Get(&readErrors), "default default");
        EXPECT_EQ(SetBoth(1200, 800, &saveErrors), NotSavedTwice);
        for (const std::string& errors : {readErrors, saveErrors})
            ExpectSaidOnce(errors, QFile::decodeName(named), QStringLiteral("may be written by everyone"));
        EXPECT_EQ(names(), before);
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


// A store whose path is longer than SQLite takes (512 bytes, the names beside it included) is
// refused at once, with one line saying so, and nothing is made beside it; one just within keeps
// its settings.
TEST_F(HostileStore, APathLongerThanSqliteTakesIsRefused)
{
    struct Case {
        qsizetype length; // of the store's path
        bool refused;
    } cases[] = {{500, false}, {600, true}, {4090, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        QTemporaryDir top;
        const QByteArray folder = testing_support::MakeDeepFolder(QFile::encodeName(top.path()), c.length, "registry.db");
        ASSERT_FALSE(folder.isEmpty());
        const QByteArray file = folder + "/registry.db";
        qputenv("QUORVANE_REGISTRY", file);
        if (!c.refused) {
            EXPECT_EQ(SetBoth(1500, 900), "Success Success");
            EXPECT_EQ(Get(), "1500 900");
            continue;
        }
        std::string errors;
        EXPECT_EQ(Get(&errors), "default default");
        ExpectSaidOnce(errors, QFile::decodeName(file), QStringLiteral("too long for SQLite"));
        EXPECT_EQ(SetBoth(1200, 800), NotSavedTwice);
        const int at = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(at, 0);
        DIR* listing = ::fdopendir(at);
        int entries = 0;
        while (const dirent* entry = ::readdir(listing))
            entries += entry->d_name[0] != '.';
        ::closedir(listing);
        EXPECT_EQ(entries, 0) << "nothing beside it";
    }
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

// A store as the earlier build left it (with a write-ahead log, without an identity) opens with its
// values, takes this build's journal and an identity at its first use, and stays a store of ours.
TEST_F(HostileStore, AStoreOfTheEarlierBuildKeepsItsValues)
{
    Plant("PRAGMA journal_mode = WAL; DELETE FROM keys WHERE id = 0");
    ASSERT_EQ(Single(File(), "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(Get(), "1500 900");
    EXPECT_EQ(Set("Left", 1600), "Success");
    EXPECT_EQ(Get(), "1600 900");
    EXPECT_EQ(Single(File(), "PRAGMA journal_mode"), "delete");
    EXPECT_EQ(Single(File(), "SELECT count(*) FROM keys WHERE id = 0"), "1");
    EXPECT_TRUE(SetAside().isEmpty());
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
// first, and the header), past the store's locks: nothing crashes, the use's reads answer the state
// it read or nothing, and the next use sets the file aside with one line and starts a new store.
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
    // Top, as the use's own state or as nothing; then Top in the new store.
    const QByteArray read = holder.readAllStandardOutput();
    EXPECT_TRUE(read == "900\ndefault\n" || read == "default\ndefault\n") << read.toStdString();
    ExpectSaidOnce(errors, File(), QStringLiteral("is damaged"));
    EXPECT_EQ(SetAside().size(), 1);
}

// Another store put in the store's place between two uses of one run (a restore, a sync tool),
// moved or copied over it: the next use reads it, and a save after that keeps every one of its
// values, in a file that SQLite finds whole. A key handle opened in the store before names no key
// of the new one.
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
        // The key handle's row number names another key in the other store, even in the same file.
        EXPECT_EQ(RegQueryValueExA(before, "Left", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
        EXPECT_EQ(RegSetValueExA(before, "Left", 0, REG_DWORD, "\x09\0\0\0", 4), ERROR_KEY_DELETED);
        RegCloseKey(before);
        // The save a closing program makes.
        PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Top", REG_DWORD, QByteArray("\x05\0\0\0", 4));

        EXPECT_EQ(Single(File(), "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(Single(File(), "SELECT count(*) FROM vals WHERE CAST(fold AS TEXT) LIKE 'value%'"), "40");
        EXPECT_EQ(Single(File(), "SELECT hex(data) FROM vals WHERE CAST(fold AS TEXT) = 'top'"), "05000000");
        EXPECT_EQ(Single(File(), "SELECT hex(data) FROM vals WHERE CAST(fold AS TEXT) = 'left'"), "07000000");
    }
}

// Between calls the program holds nothing of the store: no descriptor of the file, its journal or
// its folder, and nothing is left beside it.
TEST_F(HostileStore, BetweenCallsNothingOfTheStoreIsHeld)
{
    PutRaw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Left", REG_DWORD, QByteArray("\xDC\x05\0\0", 4));
    EXPECT_EQ(RegistryTransaction([] {
                  const uint32_t top = 900;
                  return RegSetValueExA(HKEY_CURRENT_USER, "Top", 0, REG_DWORD, &top, sizeof top);
              }),
              ERROR_SUCCESS);
    EXPECT_EQ(Raw(HKEY_CURRENT_USER, QString::fromLatin1(Position), "Left"), QByteArray("\xDC\x05\0\0", 4));

    const QStringList held = {File(), File() + QStringLiteral("-journal"), QDir(storeDir.path()).canonicalPath()};
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd);
        for (const QString& name : held)
            EXPECT_FALSE(target == name || target == name + QStringLiteral(" (deleted)")) << target.toStdString();
    }
    EXPECT_EQ(QDir(storeDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("registry.db")});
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

// On a full disk the values are read as they stand, and a save says why it fails. The disk is a small tmpfs of
// its own, which only root may mount.
TEST_F(HostileStore, OnAFullDiskTheValuesAreStillRead)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    QTemporaryDir disk;
    const QByteArray at = QFile::encodeName(disk.path());
    if (::mount("tmpfs", at.constData(), "tmpfs", 0, "size=256k,mode=0700") != 0)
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
    ExpectSaidOnce(saveErrors, file, QStringLiteral("disk is full"));
    EXPECT_EQ(Get(), "1500 900");
}

} // namespace
