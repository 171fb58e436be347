// The most-recently-used file list: entries, menu captions, and both kinds of storage.
#include "support/cMRUFileList.h"

#include "FreshRegistry.h"
#include "TestSupport.h"
#include "platform/VbError.h"
#include "support/cRegistry.h"
#include "support/modErrorReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <atomic>
#include <csignal>
#include <functional>
#include <grp.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// How often the process's file creation mask was set to 0. Every umask call of this program goes
// through the definition below, which binds before the C library's and passes the call on to the
// kernel.
static std::atomic<int> masksCleared{0};
// Counts only calls that set the mask to 0. Passing the call through syscall(SYS_umask) rather
// than the C library's umask avoids calling this same definition again, and the mask still
// changes.
extern "C" mode_t umask(mode_t mask) noexcept
{
    if (mask == 0)
        ++masksCleared;
    return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

namespace {

// The registry section used by every registry-storage test below.
const QString ListKey = QStringLiteral("Software\\Quorvane\\Recent");
// The user and group id AsOrdinaryUser and GiveToOrdinaryUser switch to when the tests run as
// root.
constexpr uid_t NobodyId = 65534;

// Runs body and returns the Number of a vb::VbError it throws, or 0 when it returns normally;
// other exception types pass through to the test.
template <class Body>
int32_t RaisedNumber(Body&& body)
{
    try {
        body();
    } catch (const vb::VbError& e) {
        return e.Number;
    }
    return 0;
}

// Adds to FreshRegistry a temporary folder that becomes MRUFolder, where Load and Save without the
// registry keep mru.ini, and a recorder of error reports.
class RecentFiles : public FreshRegistry {
protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The folder is given with a trailing separator.
        MRUFolder = dir.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        // Cleared so that no later test uses a folder that is about to be removed.
        MRUFolder.clear();
        FreshRegistry::TearDown();
    }
    // Creates a file in the test folder and gives its full path.
    QString Touch(const QString& name)
    {
        // Opening for writing creates an empty file; the test fails if it cannot.
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        return path;
    }
    QString ListFile() const { return dir.filePath(QStringLiteral("mru.ini")); }
    void WriteList(const QByteArray& text)
    {
        QFile f(ListFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QByteArray ListText() const { return TextOf(ListFile()); }
    static QByteArray TextOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    static QStringList Entries(const cMRUFileList& list)
    {
        QStringList out;
        // Reads the entries by their 1-based positions, newest first.
        for (int32_t i = 1; i <= list.FileCount(); ++i)
            out << list.FILE(i);
        return out;
    }
    static cRegistry ListRegistry()
    {
        cRegistry r;
        // Every test's registry object points at HKEY_CURRENT_USER and ListKey, so Raw and PutRaw
        // below see the same values the list stores.
        r.setClassKey(HKEY_CURRENT_USER);
        r.setSectionKey(ListKey);
        return r;
    }

    QTemporaryDir dir;
    ErrorReportRecorder reports;
};

// Checks that a new list has a maximum of 0, so every add and index raises 9, and that
// out-of-range maxima are refused.
TEST_F(RecentFiles, ANewListHasNoRoomUntilItsMaximumIsSet)
{
    cMRUFileList list;
    const QString file = Touch(QStringLiteral("a.txt"));
    EXPECT_EQ(RaisedNumber([&] { list.AddFile(file); }), 9);
    EXPECT_EQ(list.FileCount(), 0);
    EXPECT_EQ(list.MaxFileCount(), 0);
    list.setMaxFileCount(0);
    EXPECT_EQ(RaisedNumber([&] { list.FILE(1); }), 9);
    // Both -1 and one above MRUMaxFileCountLimit raise 9 and leave the maximum at 0.
    for (int32_t bad : {-1, MRUMaxFileCountLimit + 1})
        EXPECT_EQ(RaisedNumber([&] { list.setMaxFileCount(bad); }), 9);
    EXPECT_EQ(list.MaxFileCount(), 0);
}

TEST_F(RecentFiles, AddingPutsTheFileOnTopAndAFullListDropsTheOldest)
{
    cMRUFileList list;
    list.setMaxFileCount(6);
    QStringList added;
    // Each new file is prepended, so added stays newest first, the list's own order; after seven
    // adds it is f7..f1, and the maximum of 6 drops f1.
    for (int i = 1; i <= 7; ++i) {
        added.prepend(Touch(QStringLiteral("f%1.txt").arg(i)));
        list.AddFile(added.first());
    }
    EXPECT_EQ(list.FileCount(), 6);
    EXPECT_EQ(Entries(list), added.mid(0, 6));
    // Re-adding moves the file up without growing the list.
    list.AddFile(added[3]);
    // added[3] is f4; moving it to the top turns f7 f6 f5 f4 f3 f2 into f4 f7 f6 f5 f3 f2, so
    // FILE(4) is f5, which is added[2].
    EXPECT_EQ(list.FILE(1), added[3]);
    EXPECT_EQ(list.FILE(4), added[2]);
    EXPECT_EQ(list.FileCount(), 6);
    // f2, the last entry, still exists on disk.
    EXPECT_TRUE(list.FileExists(6));
}

TEST_F(RecentFiles, OnlyAnExistingPlainFileOfExactlyThatNameIsAdded)
{
    cMRUFileList list;
    list.setMaxFileCount(6);
    const QString star = Touch(QStringLiteral("a*b.txt"));
    Touch(QStringLiteral("one.txt"));
    Touch(QStringLiteral(".hidden"));
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    // Each of these adds nothing and raises nothing: a missing file, an existing hidden file, a
    // folder, names with * or ? that would match files, and an empty name.
    for (const QString& name : {QStringLiteral("missing.txt"), QStringLiteral(".hidden"), QStringLiteral("folder"),
                                QStringLiteral("*.txt"), QStringLiteral("on?.txt"), QString()})
        list.AddFile(name.isEmpty() ? name : dir.filePath(name));
    EXPECT_EQ(list.FileCount(), 0);
    // A literal * in a name is accepted when a file of exactly that name exists.
    list.AddFile(star);
    EXPECT_EQ(Entries(list), QStringList{star});
    // A name holding a NUL character raises 52 and leaves the list as it was.
    EXPECT_EQ(RaisedNumber([&] { list.AddFile(dir.filePath(QStringLiteral("bad")) + QChar(u'\0')); }), 52);
    EXPECT_EQ(list.FileCount(), 1);
}

TEST_F(RecentFiles, SpellingsThatDifferInCaseAreOneEntryOnlyWhenTheyNameOneFile)
{
    cMRUFileList list;
    list.setMaxFileCount(6);
    // Two files here: both are listed.
    const QString lower = Touch(QStringLiteral("notes.txt"));
    const QString upper = Touch(QStringLiteral("Notes.txt"));
    list.AddFile(lower);
    list.AddFile(upper);
    EXPECT_EQ(Entries(list), (QStringList{upper, lower}));
    // One file under two spellings, as a case-insensitive file system has it: one entry, the new
    // spelling on top.
    const QString report = Touch(QStringLiteral("report.txt"));
    // REPORT.TXT is not created by Touch; the hard link below gives report.txt this second name.
    const QString REPORT = dir.filePath(QStringLiteral("REPORT.TXT"));
    // Both names now refer to one inode, as two spellings do on a case-insensitive file system.
    ASSERT_TRUE(::link(QFile::encodeName(report).constData(), QFile::encodeName(REPORT).constData()) == 0);
    list.AddFile(report);
    list.AddFile(upper);
    list.AddFile(REPORT);
    // REPORT takes report's place on top, while upper and lower, two separate files, stay listed.
    EXPECT_EQ(Entries(list), (QStringList{REPORT, upper, lower}));
}

TEST_F(RecentFiles, MenuCaptionsShortenLongPathsAtTheirSeparators)
{
    // Each path is read from the list file and its caption compared, with the number given by the
    // path's position.
    struct Case {
        QString path;
        QString caption;
    } cases[] = {
        {QStringLiteral("C:\\Projects\\Clients\\Reports\\Quarterly\\summary.txt"),
         QStringLiteral("&1)  ...\\Reports\\Quarterly\\summary.txt")},
        {QStringLiteral("C:/Projects/Clients/Reports/Quarterly/summary.txt"),
         QStringLiteral("&2)  .../Reports/Quarterly/summary.txt")},
        {QStringLiteral("C:\\a\\bcdefghijklmnopqrstuvwxyz123"), QStringLiteral("&3)  C:\\a\\bcdefghijklmnopqrstuvwxyz123")},
        {QStringLiteral("/a/b/cdefghijklmnopqrstuvwxyz1234"), QStringLiteral("&4)  /a/b/cdefghijklmnopqrstuvwxyz1234")},
        {QStringLiteral("C:\\Data\\notes.txt"), QStringLiteral("&5)  C:\\Data\\notes.txt")},
        {QString(40, QLatin1Char('x')), QStringLiteral("&6)  ") + QString(40, QLatin1Char('x'))},
        {QStringLiteral("/d/") + QString(40, QLatin1Char('n')), QStringLiteral("&7)  .../") + QString(40, QLatin1Char('n'))},
        {QStringLiteral("/Tom & Jerry.txt"), QStringLiteral("&8)  /Tom && Jerry.txt")},
    };
    // The list file has MaxCount, then Count, then one File line per entry in order, each ending
    // in CRLF.
    QByteArray text = "MaxCount,8\r\nCount,8\r\n";
    for (const Case& c : cases)
        text += "File," + c.path.toUtf8() + "\r\n";
    WriteList(text);
    cMRUFileList list;
    list.MRU_Read();
    ASSERT_EQ(list.FileCount(), 8);
    // The first two paths are 49 characters and get shortened; the next two are 33 and are shown
    // whole.
    for (int32_t i : {1, 2})
        EXPECT_EQ(list.FILE(i).size(), 49);
    for (int32_t i : {3, 4})
        EXPECT_EQ(list.FILE(i).size(), 33);
    for (int32_t i = 1; i <= 8; ++i)
        EXPECT_EQ(list.MenuCaption(i), cases[i - 1].caption);
    // A position beyond the count raises 9.
    EXPECT_EQ(RaisedNumber([&] { list.MenuCaption(9); }), 9);
}

TEST_F(RecentFiles, TheFirstLoadWithoutAFileStartsAnEmptyListOfSix)
{
    // A known mask of 022 should give a new file 0644; the user's mask is kept to restore at the
    // end.
    const mode_t userMask = ::umask(022);
    cMRUFileList list;
    EXPECT_TRUE(list.Load(false));
    EXPECT_EQ(list.MaxFileCount(), 6);
    EXPECT_EQ(list.FileCount(), 0);
    EXPECT_EQ(ListText(), "MaxCount,6\r\nCount,0\r\n");
    EXPECT_TRUE(reports.calls.empty());
    // A new list is an ordinary file as the user's creation mask allows it; a list made private
    // stays private when it is saved again.
    const auto mode = [this] {
        // Reports only the permission bits, or 0 when the file cannot be examined.
        struct stat st {};
        return ::stat(QFile::encodeName(ListFile()).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
    };
    EXPECT_EQ(mode(), 0644u);
    // Saving over a file that already exists keeps its 0600 mode instead of applying the mask
    // again.
    ASSERT_EQ(::chmod(QFile::encodeName(ListFile()).constData(), 0600), 0);
    ASSERT_TRUE(list.Save(false));
    EXPECT_EQ(mode(), 0600u);
    // With the file gone and the mask 077, the new file gets 0600.
    ASSERT_TRUE(QFile::remove(ListFile()));
    ::umask(077);
    const bool saved = list.Save(false);
    ::umask(userMask);
    ASSERT_TRUE(saved);
    EXPECT_EQ(mode(), 0600u);
}

// A new list file gets what the user's creation mask allows, and the mask is only read: cleared
// even for a moment, it would leave a file that another thread makes meanwhile open to every user.
TEST_F(RecentFiles, ANewListFollowsTheCreationMaskWhichIsReadNeverCleared)
{
    // The Umask line of /proc/self/status lets the mask be read without changing it; without it
    // the test is skipped.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly) || !status.readAll().contains("\nUmask:"))
        GTEST_SKIP() << "the kernel does not tell the creation mask; it is read by setting it";
    const mode_t userMask = ::umask(022);
    // Includes 0, which the code under test must also leave alone, while the counter still tells
    // any call that cleared it.
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(077), mode_t(002), mode_t(0)}) {
        SCOPED_TRACE(mask);
        QFile::remove(ListFile());
        ::umask(mask);
        masksCleared = 0;
        cMRUFileList list;
        EXPECT_TRUE(list.Load(false)); // the first load without a file writes a new one
        // Zero means the load never set the mask to 0, not even briefly.
        EXPECT_EQ(masksCleared, 0);
        // umask gives back the previous mask, proving Load left it as set.
        EXPECT_EQ(::umask(mask), mask);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(ListFile()).constData(), &st), 0);
        // For example mask 027 gives 0640, and mask 0 gives 0666.
        EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
    }
    ::umask(userMask);
    EXPECT_TRUE(reports.calls.empty());
}

// Checks that a load that finds no list file resets the maximum to 6 and empties the list, even
// after a larger maximum and several entries.
TEST_F(RecentFiles, LoadingWithoutAFileEmptiesAListThatHeldEntries)
{
    for (const int32_t max : {6, 10}) {
        SCOPED_TRACE(max);
        reports.calls.clear();
        cMRUFileList list;
        list.setMaxFileCount(max);
        // max - 2 entries: 4 for a maximum of 6, 8 for a maximum of 10.
        for (int32_t i = 0; i < max - 2; ++i)
            list.AddFile(Touch(QStringLiteral("f%1").arg(i)));
        ASSERT_TRUE(list.Save(false));
        ASSERT_TRUE(QFile::remove(ListFile()));
        EXPECT_TRUE(list.Load(false));
        EXPECT_EQ(list.MaxFileCount(), 6);
        EXPECT_EQ(list.FileCount(), 0);
        EXPECT_EQ(ListText(), "MaxCount,6\r\nCount,0\r\n");
        EXPECT_TRUE(reports.calls.empty());
    }
}

// The number after File is ignored; entries are taken in the order of their lines.
TEST_F(RecentFiles, FileEntriesFollowTheFilesOrderNotTheirNumbers)
{
    WriteList("MaxCount,6\r\nCount,2\r\nFile9,/b.txt\r\nFile1,/a.txt\r\n");
    cMRUFileList list;
    EXPECT_TRUE(list.Load(false));
    EXPECT_EQ(Entries(list), (QStringList{QStringLiteral("/b.txt"), QStringLiteral("/a.txt")}));
}

TEST_F(RecentFiles, AwkwardPathsRoundTripThroughTheFileAndPlainOnesStayUnquoted)
{
    // Relative names, so that a path can begin with a blank or a double quote.
    const QString previous = QDir::currentPath();
    // Relative names let a path begin with a blank or a double quote.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    cMRUFileList list;
    list.setMaxFileCount(6);
    const QString plain = Touch(QStringLiteral("plain.txt"));
    const QString comma = Touch(QStringLiteral("a,b.txt"));
    Touch(QStringLiteral(" lead.txt"));
    Touch(QStringLiteral("\"q\".txt"));
    for (const QString& p : {plain, comma, QStringLiteral(" lead.txt"), QStringLiteral("\"q\".txt")})
        list.AddFile(p);
    ASSERT_EQ(list.FileCount(), 4);
    ASSERT_TRUE(list.Save(false));
    // A field is quoted when it holds a comma or begins with a blank or a double quote, with inner
    // quotes doubled: "q".txt is written """q"".txt"; plain paths stay unquoted. Entries are
    // newest first.
    EXPECT_EQ(ListText(), "MaxCount,6\r\nCount,4\r\nFile1,\"\"\"q\"\".txt\"\r\nFile2,\" lead.txt\"\r\nFile3,\"" +
                              comma.toUtf8() + "\"\r\nFile4," + plain.toUtf8() + "\r\n");
    cMRUFileList back;
    back.Load(false);
    EXPECT_EQ(Entries(back), Entries(list));
    EXPECT_TRUE(reports.calls.empty());
    QDir::setCurrent(previous);
}

TEST_F(RecentFiles, LoweringTheMaximumKeepsTheCountButNotTheEntriesBeyondIt)
{
    cMRUFileList list;
    list.setMaxFileCount(6);
    for (const char* name : {"a", "b", "c"})
        list.AddFile(Touch(QString::fromLatin1(name)));
    // The count stays 3, but FILE(3) lies beyond the new maximum and raises 9.
    list.setMaxFileCount(2);
    EXPECT_EQ(list.FileCount(), 3);
    EXPECT_EQ(list.FILE(2), dir.filePath(QStringLiteral("b")));
    EXPECT_EQ(RaisedNumber([&] { list.FILE(3); }), 9);
    // Saving now fails at entry 3: reported, and the answer says so.
    EXPECT_FALSE(list.Save(false));
    ASSERT_EQ(reports.calls.size(), 1u);
    EXPECT_EQ(reports.calls[0].ErrNum, 9);
    EXPECT_EQ(reports.calls[0].ProcName, QStringLiteral("MRU_Save"));
}

TEST_F(RecentFiles, AFailedWriteKeepsTheOldListAndALinkIsReplacedNotWrittenThrough)
{
    cMRUFileList list;
    list.setMaxFileCount(6);
    list.AddFile(Touch(QStringLiteral("a.txt")));

    const QString target = Touch(QStringLiteral("precious"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // mru.ini becomes a symbolic link to precious.
    ASSERT_TRUE(QFile::link(target, ListFile()));
    // Save replaces the link with a regular file and leaves the link's target untouched.
    ASSERT_TRUE(list.Save(false));
    EXPECT_FALSE(QFileInfo(ListFile()).isSymLink());
    EXPECT_TRUE(ListText().startsWith("MaxCount,6\r\nCount,1\r\nFile1,"));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me");
    EXPECT_TRUE(reports.calls.empty());

    // A write that fails half-way (here: the file-size limit) leaves the old list as it was.
    const QByteArray before = ListText();
    list.AddFile(Touch(QStringLiteral("b.txt")));
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding RLIMIT_FSIZE would send SIGXFSZ and end the test process; ignored, the write fails
    // with an error instead.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 16 bytes is less than the header "MaxCount,6\r\nCount,2\r\n" alone, 21 bytes, so the write
    // fails part-way.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved16 = list.Save(false);
    // The limit and the signal are restored before any EXPECT, so later tests run without them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousSignal);
    EXPECT_FALSE(saved16);
    // The file still holds the previous list.
    EXPECT_EQ(ListText(), before);
    ASSERT_EQ(reports.calls.size(), 1u);
    EXPECT_EQ(reports.calls[0].ErrNum, 75);
    EXPECT_EQ(reports.calls[0].ModuleName, QStringLiteral("cMRUFileList"));
    EXPECT_EQ(reports.calls[0].ProcName, QStringLiteral("MRU_Save"));
    EXPECT_TRUE(reports.calls[0].ExtraDesc.isEmpty());
    // Nothing but the list is left in the folder: no temporary files.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("mru.ini*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("mru.ini")});
}

// ---- An ordinary user's permissions ----

// Runs body in a child process as an ordinary user (nobody, when the tests run as root, whom file
// permissions do not bind) and gives its exit code; negative when it did not end by itself within
// twenty seconds.
int AsOrdinaryUser(const std::function<int()>& body)
{
    // Drops the supplementary groups, then sets the group before the user, since after setuid the
    // process could no longer change its group; any failure ends the child with 125.
    return testing_support::InChildWithTimeLimit(
        [&] {
            if (geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(NobodyId) != 0 || ::setuid(NobodyId) != 0))
                return 125;
            return body();
        },
        20000);
}

// Run as root, the tests hand the user's files to nobody; otherwise they are the user's already.
void GiveToOrdinaryUser(const QString& path)
{
    // Only root can give a file away; otherwise the file is the running user's already.
    if (geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), NobodyId, NobodyId), 0) << path.toStdString();
    }
}

// Owner, group and permission bits including the set-id and sticky bits, compared as a whole.
struct Owner {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool operator==(const Owner&) const = default;
};

std::optional<Owner> OwnerOf(const QString& path)
{
    struct stat st {};
    // lstat describes a link itself, not its target; a missing path gives nullopt.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Owner{st.st_uid, st.st_gid, st.st_mode & 07777};
}

// For each case the list is saved by an ordinary user into a folder of theirs; the save must be
// refused, with error 75, only where that user may not write the file, and the file's owner and
// mode must not change.
TEST_F(RecentFiles, SavingIsRefusedOnlyWhereTheFileMayNotBeWrittenAndKeepsItsOwnerAndMode)
{
    struct Case {
        const char* what;
        bool fileThere;
        mode_t fileMode;
        bool rootsFile; // (the tests must run as root to make one)
        mode_t folderMode;
        bool saved; // the new list is in the file; otherwise error 75 and the file as it was
    } cases[] = {
        {"read-only file", true, 0444, false, 0755, false},
        {"root's file in the user's folder", true, 0644, true, 0755, false},
        {"no file in a folder the user cannot write", false, 0, false, 0555, false},
        {"writable file in a folder the user cannot write", true, 0640, false, 0555, true},
        {"root's file that the user may write", true, 0666, true, 0755, true},
        {"the user's private file", true, 0600, false, 0755, true},
    };
    const bool root = geteuid() == 0;
    // The test folder is opened for others so the ordinary user can reach the subfolder.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath(QStringLiteral("user"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("user")));
    GiveToOrdinaryUser(folder);
    // The list now lives in the ordinary user's folder.
    MRUFolder = folder + QLatin1Char('/');
    const QString file = folder + QStringLiteral("/mru.ini");
    const QByteArray old = "MaxCount,6\r\nCount,0\r\n";

    cMRUFileList list;
    list.setMaxFileCount(6);
    list.AddFile(Touch(QStringLiteral("a.txt")));
    // The text a successful save writes: the single entry a.txt.
    const QByteArray saved = "MaxCount,6\r\nCount,1\r\nFile1," + QFile::encodeName(dir.filePath(QStringLiteral("a.txt"))) +
                             "\r\n";
    for (const Case& c : cases) {
        // A root-owned file can be made only when running as root.
        if (c.rootsFile && !root)
            continue;
        SCOPED_TRACE(c.what);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        // The folder is 0755 again at this point, so the previous case's file can be removed.
        QFile::remove(file);
        if (c.fileThere) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
            f.close();
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.fileMode), 0);
            // Otherwise the file stays with the account running the tests, root here.
            if (!c.rootsFile)
                GiveToOrdinaryUser(file);
        }
        const std::optional<Owner> before = OwnerOf(file);
        // The folder's mode is applied only after the file is set up, so a read-only folder cannot
        // block that.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);

        // The exit code tells the result: 0 saved with no report, the reported error number when
        // the save was refused with exactly one matching report, 254 or 253 otherwise.
        const int outcome = AsOrdinaryUser([&] {
            if (list.Save(false))
                return reports.calls.empty() ? 0 : 254;
            const bool reported = reports.calls.size() == 1 && reports.calls[0].ModuleName == "cMRUFileList" &&
                                  reports.calls[0].ProcName == "MRU_Save" &&
                                  reports.calls[0].ErrDesc.startsWith("Path/File access error");
            return reported ? int(reports.calls[0].ErrNum) : 253;
        });

        EXPECT_EQ(outcome, c.saved ? 0 : 75);
        // The new list, the old text unchanged, or no file at all.
        const QByteArray expected = c.saved ? saved : c.fileThere ? old : QByteArray("<none>");
        EXPECT_EQ(TextOf(file).toStdString(), expected.toStdString());
        // Owner, group and mode stay as they were, and nullopt stays nullopt when no file existed.
        EXPECT_EQ(OwnerOf(file), before);
        // No other file is left in the folder.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                  c.fileThere ? QStringList{QStringLiteral("mru.ini")} : QStringList{});
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // The parent's recorder is still empty.
    EXPECT_TRUE(reports.calls.empty());
}

// Checks, for each malformed list file, the reported error number (or no report) and the maximum
// and entries left after reading.
TEST_F(RecentFiles, MalformedListFilesAreReportedAndWhatCameBeforeStays)
{
    struct Case {
        const char* what;
        QByteArray text;
        int32_t reported; // 0: nothing reported
        int32_t max;
        QStringList entries;
    } cases[] = {
        {"count not a number", "MaxCount,6\r\nCount,abc\r\nFile1,/a\r\n", 13, 6, {}},
        {"more entries than the maximum", "MaxCount,2\r\nCount,3\r\nFile1,/a\r\nFile2,/b\r\nFile3,/c\r\n", 9, 2,
         {"/a", "/b"}},
        {"empty file", "", 0, 0, {}},
        {"huge maximum", "MaxCount,2000000000\r\nCount,1\r\nFile1,/a\r\n", 0, MRUMaxFileCountLimit, {"/a"}},
        {"maximum of 0", "MaxCount,0\r\nCount,0\r\n", 0, 0, {}},
        {"negative maximum", "MaxCount,-3\r\nCount,0\r\n", 9, 0, {}},
        {"count above the entries", "MaxCount,6\r\nCount,99\r\nFile1,/a\r\nFile2,/b\r\n", 0, 6, {"/a", "/b"}},
        {"negative count", "MaxCount,6\r\nCount,-5\r\nFile1,/a\r\n", 0, 6, {}},
        {"count at the end", "MaxCount,6\r\nFile1,/a\r\nCount", 62, 6, {}},
        {"blank line stops", "MaxCount,6\r\nCount,2\r\nFile1,/a\r\n\r\nFile2,/b\r\n", 0, 6, {"/a"}},
        {"line ends of LF only", "MaxCount,6\nCount,1\nFile1,/a\n", 0, 6, {"/a"}},
        {"endless field", "MaxCount,6\r\nCount,1\r\nFile1," + QByteArray(40000, 'x'), 59, 6, {}},
    };
    // For example "huge maximum" is held to MRUMaxFileCountLimit, "count above the entries" keeps
    // only the entries present, "blank line stops" ends at the blank line, and "more entries than
    // the maximum" keeps /a and /b and reports 9.
    for (const Case& c : cases) {
        reports.calls.clear();
        WriteList(c.text);
        cMRUFileList list;
        list.MRU_Read();
        // A reported case gives exactly one report from MRU_Read, without extra text.
        if (c.reported) {
            ASSERT_EQ(reports.calls.size(), 1u) << c.what;
            EXPECT_EQ(reports.calls[0].ErrNum, c.reported) << c.what;
            EXPECT_EQ(reports.calls[0].ModuleName, QStringLiteral("cMRUFileList"));
            EXPECT_EQ(reports.calls[0].ProcName, QStringLiteral("MRU_Read"));
            EXPECT_TRUE(reports.calls[0].ExtraDesc.isEmpty());
        } else {
            EXPECT_TRUE(reports.calls.empty()) << c.what;
        }
        EXPECT_EQ(list.MaxFileCount(), c.max) << c.what;
        EXPECT_EQ(Entries(list), c.entries) << c.what;
    }
}

// Generated list files, from well-formed pieces and junk: reading never crashes, and the list it
// leaves is usable (its count within its entries and its maximum).
TEST_F(RecentFiles, GeneratedListFilesNeverLeaveAnUnusableList)
{
    // Keywords, separators, quotes, blanks, numbers of every kind, a NUL, bytes that are not
    // UTF-8, and a percent name.
    const QByteArray pieces[] = {"MaxCount", "Count", "File1", ",", "\r\n", "\n", "\r", "\"", "\"\"", " ", "6",
                                 "-1", "0", "99999999999", "2000000000", "abc", "/a/b", "\0", "\xff\xfe", "%X%"};
    // A fixed seed makes every round repeat; a failing round prints its text in hex.
    QRandomGenerator random(20160831);
    for (int round = 0; round < 1500; ++round) {
        QByteArray text;
        const int length = int(random.bounded(40));
        for (int i = 0; i < length; ++i) {
            // One piece in eight is a random byte instead.
            if (random.bounded(8) == 0)
                text.append(char(random.bounded(256)));
            else
                text += pieces[random.bounded(int(std::size(pieces)))];
        }
        WriteList(text);
        cMRUFileList list;
        list.MRU_Read();
        // Whatever was read, the count lies between 0 and the maximum, and every caption can be
        // made.
        ASSERT_GE(list.FileCount(), 0) << text.toHex().constData();
        ASSERT_LE(list.FileCount(), list.MaxFileCount()) << text.toHex().constData();
        for (int32_t i = 1; i <= list.FileCount(); ++i)
            list.MenuCaption(i);
        // The list must save, and the saved file must read back to the same entries.
        ASSERT_TRUE(list.Save(false)) << text.toHex().constData();
        cMRUFileList again;
        again.MRU_Read();
        ASSERT_EQ(Entries(again), Entries(list)) << text.toHex().constData();
    }
}

TEST_F(RecentFiles, RegistryStorageRoundTripsAndStoresABlankForAnEmptyEntry)
{
    // Lets %QV_MRU_DIR% in File1 expand to the test folder when the list is loaded.
    qputenv("QV_MRU_DIR", QFile::encodeName(dir.path()));
    const QString real = Touch(QStringLiteral("env.txt"));
    // File2 is empty, yet the file load still counts it.
    WriteList("MaxCount,5\r\nCount,2\r\nFile1,%QV_MRU_DIR%/env.txt\r\nFile2,\r\n");
    cMRUFileList list;
    list.Load(false);
    ASSERT_EQ(list.FileCount(), 2);
    cRegistry reg = ListRegistry();
    EXPECT_TRUE(list.Save(true, &reg));
    uint32_t type = 0;
    // DWORD values, stored as four little-endian bytes.
    EXPECT_EQ(Raw(HKEY_CURRENT_USER, ListKey, "MaxCount"), QByteArray("\5\0\0\0", 4));
    EXPECT_EQ(Raw(HKEY_CURRENT_USER, ListKey, "Count"), QByteArray("\2\0\0\0", 4));
    // File1 is stored unexpanded, including its terminating NUL, as REG_EXPAND_SZ because it holds
    // a '%'.
    EXPECT_EQ(Raw(HKEY_CURRENT_USER, ListKey, "File1", &type), QByteArray("%QV_MRU_DIR%/env.txt\0", 21));
    EXPECT_EQ(type, REG_EXPAND_SZ);
    // The empty entry is stored as a single blank of type REG_SZ.
    EXPECT_EQ(Raw(HKEY_CURRENT_USER, ListKey, "File2", &type), QByteArray(" \0", 2));
    EXPECT_EQ(type, REG_SZ);

    // The blank entry names no file and is dropped; the other comes back expanded.
    cMRUFileList back;
    EXPECT_TRUE(back.Load(true, &reg));
    EXPECT_EQ(back.MaxFileCount(), 5);
    EXPECT_EQ(Entries(back), QStringList{real});
    // Loading dropped the blank entry and deleted its value.
    EXPECT_EQ(Raw(HKEY_CURRENT_USER, ListKey, "File2"), "<no value>");
}

TEST_F(RecentFiles, APercentNameComesBackAsSavedUnlessItsExpansionNamesAFile)
{
    // '%' is an ordinary character in a file name; the registry stores such a path for expansion.
    qputenv("QV_MRU_PART", "part");
    // HOME must be set so that the %HOME% case expands to a different name.
    ASSERT_FALSE(qgetenv("HOME").isEmpty());
    struct Case {
        QString name;     // the file that exists
        QString expanded; // the name the stored text expands to
    } cases[] = {
        {QStringLiteral("report%HOME%.txt"), QStringLiteral("report") + qEnvironmentVariable("HOME") + QStringLiteral(".txt")},
        {QStringLiteral("50%QV_MRU_PART%off.txt"), QStringLiteral("50partoff.txt")},
    };
    for (const Case& c : cases) {
        const QString saved = Touch(c.name);
        cMRUFileList list;
        list.setMaxFileCount(6);
        list.AddFile(saved);
        cRegistry reg = ListRegistry();
        ASSERT_TRUE(list.Save(true, &reg));
        uint32_t type = 0;
        // Stored exactly as saved, marked for expansion because the name holds '%'.
        ASSERT_EQ(Raw(HKEY_CURRENT_USER, ListKey, "File1", &type), QFile::encodeName(saved) + '\0');
        ASSERT_EQ(type, REG_EXPAND_SZ);

        // The expansion names no file: the entry stays as it was saved, and so does its value.
        cMRUFileList back;
        // The expanded name does not exist yet, so the saved spelling is kept.
        EXPECT_TRUE(back.Load(true, &reg));
        EXPECT_EQ(Entries(back), QStringList{saved}) << c.name.toStdString();
        EXPECT_EQ(Raw(HKEY_CURRENT_USER, ListKey, "File1"), QFile::encodeName(saved) + '\0');

        // Where the expansion does name a file, that is the entry, as before.
        const QString expanded = dir.filePath(c.expanded);
        // The expansion of report%HOME%.txt holds the whole HOME path, with its separators, inside
        // the test folder, so its folders are created first.
        if (QDir().mkpath(QFileInfo(expanded).path()) && QFile(expanded).open(QIODevice::WriteOnly)) {
            cMRUFileList both;
            EXPECT_TRUE(both.Load(true, &reg));
            EXPECT_EQ(Entries(both), QStringList{expanded}) << c.name.toStdString();
        } else {
            ADD_FAILURE() << "could not create " << expanded.toStdString();
        }
        QFile::remove(saved);
    }
}

// Checks that a registry load drops entries whose files are gone, that a gap left in the stored
// values is harmless, and that huge stored numbers are held to the list's bounds.
TEST_F(RecentFiles, ARegistryLoadDropsGoneFilesAndAGapCostsNothingAfterIt)
{
    const QString a = Touch(QStringLiteral("a"));
    const QString b = Touch(QStringLiteral("b"));
    const QString c = Touch(QStringLiteral("c"));
    cMRUFileList list;
    list.setMaxFileCount(6);
    // Added c, b, a, so the list is a, b, c and b is stored as File2.
    for (const QString& p : {c, b, a})
        list.AddFile(p);
    cRegistry reg = ListRegistry();
    ASSERT_TRUE(list.Save(true, &reg));
    // b is gone, so the next load drops it and removes the File2 value.
    ASSERT_TRUE(QFile::remove(b));
    // The second pass reads values with File2 already missing and must give the same result.
    for (int pass = 0; pass < 2; ++pass) {
        cMRUFileList back;
        EXPECT_TRUE(back.Load(true, &reg)) << pass;
        EXPECT_EQ(Entries(back), (QStringList{a, c})) << pass;
        EXPECT_EQ(Raw(HKEY_CURRENT_USER, ListKey, "File2"), "<no value>");
    }
    // Stored numbers beyond reason are held to the list's bounds.
    PutRaw(HKEY_CURRENT_USER, ListKey, "MaxCount", REG_DWORD, QByteArray("\xff\xff\xff\x7f", 4));
    // The largest positive 32-bit value as both maximum and count: the maximum is held to
    // MRUMaxFileCountLimit and the count to the two stored entries.
    PutRaw(HKEY_CURRENT_USER, ListKey, "Count", REG_DWORD, QByteArray("\xff\xff\xff\x7f", 4));
    cMRUFileList huge;
    EXPECT_TRUE(huge.Load(true, &reg));
    EXPECT_EQ(huge.MaxFileCount(), MRUMaxFileCountLimit);
    EXPECT_EQ(Entries(huge), (QStringList{a, c}));
}

// Checks that registry storage with an empty key, a null object or an object with no class key
// changes nothing and reports nothing.
TEST_F(RecentFiles, RegistryStorageWithoutAKeyOrAnObjectChangesNothing)
{
    cMRUFileList list;
    list.setMaxFileCount(3);
    list.AddFile(Touch(QStringLiteral("a")));
    cRegistry reg = ListRegistry();
    // The key holds nothing yet; the load still succeeds and the list keeps its one entry.
    EXPECT_TRUE(list.Load(true, &reg));
    EXPECT_EQ(list.FileCount(), 1);
    // Without a registry object both calls give false.
    EXPECT_FALSE(list.Load(true, nullptr));
    EXPECT_FALSE(list.Save(true, nullptr));
    // A cRegistry with no class key set also makes Save give false.
    cRegistry rootless;
    EXPECT_FALSE(list.Save(true, &rootless));
    EXPECT_EQ(list.FileCount(), 1);
    EXPECT_TRUE(reports.calls.empty());
}

} // namespace
