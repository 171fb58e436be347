// The settings store: typed values kept byte for byte, names without regard to case, stable
// enumeration, delete rules, result codes, several processes at once, kills and damaged files.
#include "DamagedStore.h"
#include "TestSupport.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Each test gets a store file of its own, reopened from scratch.
class RegistryStore : public ::testing::Test {
protected:
    // Runs before each test: a temporary folder that failed to appear stops the test at once. The
    // store variable is read before it is changed so that TearDown can put it back. The store is
    // then pointed at registry.db inside this test's own folder, so no two tests share a file.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // qgetenv gives an empty array when the variable is not set.
        savedPath = qgetenv("QUORVANE_REGISTRY");
        UseStore(dir.filePath(QStringLiteral("registry.db")));
    }
    void TearDown() override
    {
        // The store is closed before the variable is restored. The next test's first registry call
        // then opens its own file, not a handle left over from this one.
        RegistryCloseStore();
        qputenv("QUORVANE_REGISTRY", savedPath);
    }
    // Closes first, since an open store would go on serving the old file. Setting the variable
    // only takes effect when the next registry call opens the store afresh. QFile::encodeName
    // gives the path in the bytes the file system expects.
    static void UseStore(const QString& path)
    {
        RegistryCloseStore();
        qputenv("QUORVANE_REGISTRY", QFile::encodeName(path));
    }
    // Creates or opens a key below HKEY_CURRENT_USER. A failure is recorded without ending the
    // test, and the handle comes back as 0. Later calls reject 0 as an invalid handle, so the test
    // goes on failing rather than crashing.
    static HKEY Create(const QByteArray& path)
    {
        HKEY key = 0;
        EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, path, &key), ERROR_SUCCESS) << path.constData();
        return key;
    }
    // Queries twice: first with no buffer, to learn the stored size, then with a buffer of exactly
    // that size. It returns "<missing>" when the first query fails. The type is written only when
    // the caller asks for it.
    static QByteArray Read(HKEY key, const QByteArray& name, uint32_t* type = nullptr)
    {
        uint32_t size = 0;
        uint32_t t = 0;
        if (RegQueryValueExA(key, name, nullptr, &t, nullptr, &size) != ERROR_SUCCESS)
            return "<missing>";
        // The 0x7f filler makes any byte the second query leaves unwritten show up in a
        // comparison.
        QByteArray data(size, '\x7f');
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, &t, data.data(), &size), ERROR_SUCCESS);
        if (type)
            *type = t;
        return data;
    }
    // Walks indices from 0 until the first call that does not succeed. Running past the end or a
    // name too long for the 300-byte buffer both end the walk.
    static std::vector<std::string> ValueNames(HKEY key)
    {
        std::vector<std::string> names;
        char buffer[300];
        for (uint32_t i = 0;; ++i) {
            // The size is in and out: the buffer's capacity going in, the name's length without
            // its terminating zero coming back. It must be reset on every pass.
            uint32_t size = sizeof buffer;
            if (RegEnumValueA(key, i, buffer, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.emplace_back(buffer, size);
        }
        return names;
    }
    // RegEnumKeyA takes the capacity by value and reports no length, so each name is read up to
    // its terminating zero.
    static std::vector<std::string> SubkeyNames(HKEY key)
    {
        std::vector<std::string> names;
        char buffer[300];
        for (uint32_t i = 0; RegEnumKeyA(key, i, buffer, sizeof buffer) == ERROR_SUCCESS; ++i)
            names.emplace_back(buffer);
        return names;
    }

    // Each test gets a new temporary folder, which is removed when the fixture is destroyed.
    QTemporaryDir dir;
    QByteArray savedPath;
};

TEST_F(RegistryStore, EveryTypeKeepsItsExactBytesAcrossAReopen)
{
    struct Case {
        uint32_t type;
        QByteArray data;
    };
    // 70000 bytes go well past any small fixed buffer. The i * 7 pattern repeats every 256 bytes,
    // so for example i = 37 stores 259 truncated to 3.
    QByteArray big(70000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    // The cases cover every type constant, an empty string and a string with no terminating zero.
    // Several hold zero bytes inside the data, to show nothing is cut at a zero or reinterpreted
    // by type.
    const std::vector<Case> cases = {
        {REG_NONE, QByteArray("\x00\x01", 2)},
        {REG_SZ, QByteArray("text\0", 5)},
        {REG_SZ, QByteArray("no terminator")},
        {REG_SZ, QByteArray()},
        {REG_EXPAND_SZ, QByteArray("%HOME%\\x\0", 9)},
        {REG_BINARY, QByteArray("\x00\xff\x00\x80", 4)},
        {REG_BINARY, big},
        {REG_DWORD, QByteArray("\xff\xff\xff\xff", 4)},
        {REG_DWORD_BIG_ENDIAN, QByteArray("\x00\x00\x01\x02", 4)},
        {REG_LINK, QByteArray("l\0i\0", 4)},
        {REG_MULTI_SZ, QByteArray("a\0b\0\0", 5)},
        {REG_RESOURCE_LIST, QByteArray("\x01", 1)},
        {REG_FULL_RESOURCE_DESCRIPTOR, QByteArray("\x02\x03", 2)},
        {REG_RESOURCE_REQUIREMENTS_LIST, QByteArray("\x04", 1)},
        {REG_QWORD, QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
    };
    // Case i is stored under the name "v" followed by i, so "v0" to "v14".
    HKEY key = Create("Software\\Quorvane\\Types");
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_EQ(RegSetValueExA(key, "v" + QByteArray::number(qulonglong(i)), 0, cases[i].type,
                                 cases[i].data.constData(), uint32_t(cases[i].data.size())),
                  ERROR_SUCCESS);
    RegCloseKey(key);
    // Closing the store makes the reads below come from the file as reopened, not from anything
    // still held in memory.
    RegistryCloseStore();

    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Quorvane\\Types", &key), ERROR_SUCCESS);
    for (size_t i = 0; i < cases.size(); ++i) {
        // 99 matches none of the type constants, so a query that left the type unwritten would
        // fail the check.
        uint32_t type = 99;
        const QByteArray got = Read(key, "v" + QByteArray::number(qulonglong(i)), &type);
        EXPECT_EQ(type, cases[i].type) << "case " << i;
        // Only the first 200 hex digits (100 bytes) are compared here, so a mismatch prints a
        // readable message. The full comparison follows.
        EXPECT_EQ(got.toHex().left(200), cases[i].data.toHex().left(200)) << "case " << i;
        EXPECT_EQ(got.size(), cases[i].data.size()) << "case " << i;
        EXPECT_TRUE(got == cases[i].data) << "case " << i;
    }
    RegCloseKey(key);
}

TEST_F(RegistryStore, NamesIgnoreCaseAndKeepTheCaseTheyWereCreatedWith)
{
    // The name mixes case in letters beyond ASCII. Opening it with the opposite case below shows
    // that folding covers those letters too.
    HKEY key = Create("Software\\MiXed\\Ünïcode");
    HKEY same = 0;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "SOFTWARE\\mixed\\üNÏCODE", &same), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Left", 0, REG_DWORD, "\x01\0\0\0", 4), ERROR_SUCCESS);
    // Writing "LEFT" through the second handle replaces the value written as "Left": both handles
    // name one key and the value names match without regard to case.
    ASSERT_EQ(RegSetValueExA(same, "LEFT", 0, REG_DWORD, "\x02\0\0\0", 4), ERROR_SUCCESS);
    EXPECT_EQ(Read(key, "left"), QByteArray("\x02\0\0\0", 4));
    // The value keeps the spelling it was first written with, even after the rewrite under another
    // spelling.
    EXPECT_EQ(ValueNames(key), std::vector<std::string>{"Left"});

    HKEY parent = 0;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "software", &parent), ERROR_SUCCESS);
    EXPECT_EQ(SubkeyNames(parent), std::vector<std::string>{"MiXed"});
    // Creating under another spelling opens the existing key.
    HKEY again = 0;
    uint32_t disposition = 0;
    // The disposition reports whether the call made the key or found it. The subkey listing after
    // it shows no second entry under the new spelling.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\MIXED", 0, "", 0, KEY_ALL_ACCESS, nullptr, &again,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(SubkeyNames(parent), std::vector<std::string>{"MiXed"});
    for (HKEY h : {key, same, parent, again})
        EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
}

TEST_F(RegistryStore, EnumerationOrderIsStable)
{
    // Values are listed in the order they were first written. Subkeys are listed sorted without
    // regard to case: alpha, Bravo, Charlie, zulu, not the order they were created in.
    HKEY key = Create("Software\\Order");
    for (const char* name : {"Zeta", "alpha", "Mid", "beta"})
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, "x", 1), ERROR_SUCCESS);
    // Rewriting a value keeps its place.
    ASSERT_EQ(RegSetValueExA(key, "ZETA", 0, REG_SZ, "y", 1), ERROR_SUCCESS);
    for (const char* name : {"zulu", "Bravo", "alpha", "Charlie"}) {
        HKEY sub = 0;
        ASSERT_EQ(RegCreateKeyA(key, name, &sub), ERROR_SUCCESS);
        RegCloseKey(sub);
    }
    const std::vector<std::string> values = {"Zeta", "alpha", "Mid", "beta"};
    const std::vector<std::string> subkeys = {"alpha", "Bravo", "Charlie", "zulu"};
    EXPECT_EQ(ValueNames(key), values);
    EXPECT_EQ(SubkeyNames(key), subkeys);
    RegCloseKey(key);
    // Reopening shows that both orders come from the file itself.
    RegistryCloseStore();
    // Create on an existing path only opens it.
    key = Create("Software\\Order");
    EXPECT_EQ(ValueNames(key), values);
    EXPECT_EQ(SubkeyNames(key), subkeys);

    char name[8];
    uint32_t size = sizeof name;
    // Index 4 is one past the four values and the four subkeys.
    EXPECT_EQ(RegEnumValueA(key, 4, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumKeyA(key, 4, name, sizeof name), ERROR_NO_MORE_ITEMS);
    // A buffer one short of the name and its terminating zero is too small.
    size = 4;
    EXPECT_EQ(RegEnumValueA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    // For subkey "alpha" (5 characters), a capacity of 5 fails and 6 succeeds.
    EXPECT_EQ(RegEnumKeyA(key, 0, name, 5), ERROR_MORE_DATA);
    EXPECT_EQ(RegEnumKeyA(key, 0, name, 6), ERROR_SUCCESS);
    EXPECT_STREQ(name, "alpha");
    RegCloseKey(key);
}

// What one listing call answers: the name, or the result code.
std::string ValueAt(HKEY key, uint32_t index)
{
    // 16 bytes hold every name this file lists through ValueAt, such as "v5" and its terminating
    // zero.
    char name[16];
    uint32_t size = sizeof name;
    const int32_t r = RegEnumValueA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
    // A failure comes back as the result code written in decimal, so one string comparison checks
    // either a name or a code.
    return r == ERROR_SUCCESS ? std::string(name, size) : std::to_string(r);
}

std::string SubkeyAt(HKEY key, uint32_t index)
{
    char name[16];
    // The name is taken up to its terminating zero, since RegEnumKeyA reports no length.
    const int32_t r = RegEnumKeyA(key, index, name, sizeof name);
    return r == ERROR_SUCCESS ? std::string(name) : std::to_string(r);
}

// A listing is asked one index at a time; each answer is the store's row at that index when it is
// asked, whatever was asked or written before.
TEST_F(RegistryStore, EachListingCallAnswersFromTheStoreAsItIsThen)
{
    HKEY key = Create("Software\\Listing");
    // Values v0 to v4 are listed in the order written, so index i holds "vi" to begin with.
    for (const char* name : {"v0", "v1", "v2", "v3", "v4"})
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, "x", 1), ERROR_SUCCESS);
    // The subkeys are created by full path from the root, and their handles are closed at once.
    // Only the listing through key matters here.
    for (const char* name : {"k1", "k2", "k3", "k4"})
        RegCloseKey(Create("Software\\Listing\\" + QByteArray(name)));

    // Out of order, repeated, past the end.
    EXPECT_EQ(ValueAt(key, 3), "v3");
    EXPECT_EQ(ValueAt(key, 1), "v1");
    EXPECT_EQ(ValueAt(key, 1), "v1");
    EXPECT_EQ(ValueAt(key, 2), "v2");
    EXPECT_EQ(ValueAt(key, 4), "v4");
    // Index 5 is past the five values, so the answer is the failure code in digits. Asking index 4
    // again afterwards still works.
    EXPECT_EQ(ValueAt(key, 5), "259");
    EXPECT_EQ(ValueAt(key, 4), "v4");

    // Writes between two calls: a value deleted before the place, one added at the end.
    EXPECT_EQ(ValueAt(key, 1), "v1");
    // With v0 gone the list is v1 v2 v3 v4, so index 2 now holds v3, not the v2 a walk continuing
    // from index 1 would expect.
    ASSERT_EQ(RegDeleteValueA(key, "v0"), ERROR_SUCCESS);
    EXPECT_EQ(ValueAt(key, 2), "v3");
    // v5 joins at the end: v1 v2 v3 v4 v5. Index 3 is v4 and index 4 is v5.
    ASSERT_EQ(RegSetValueExA(key, "v5", 0, REG_SZ, "x", 1), ERROR_SUCCESS);
    EXPECT_EQ(ValueAt(key, 3), "v4");
    EXPECT_EQ(ValueAt(key, 4), "v5");
    EXPECT_EQ(SubkeyAt(key, 1), "k2");
    // "a" sorts before every k name, so the subkeys become a k1 k2 k3 k4. k2 moves from index 1 to
    // index 2.
    RegCloseKey(Create("Software\\Listing\\a"));
    EXPECT_EQ(SubkeyAt(key, 2), "k2");
    EXPECT_EQ(SubkeyAt(key, 2), "k2");
    // Without k1 the subkeys are a k2 k3 k4, so index 3 is k4.
    ASSERT_EQ(RegDeleteKeyA(key, "k1"), ERROR_SUCCESS);
    EXPECT_EQ(SubkeyAt(key, 3), "k4");

    // A write undone between two calls, and one made through another handle of the same key.
    EXPECT_EQ(ValueAt(key, 0), "v1");
    // Inside the transaction v1 is deleted, leaving v2 v3 v4 v5 with v3 at index 1. Returning a
    // failure code undoes the delete, and the transaction hands that code back.
    EXPECT_EQ(RegistryTransaction([key]() -> int32_t {
                  RegDeleteValueA(key, "v1");
                  EXPECT_EQ(ValueAt(key, 1), "v3");
                  return ERROR_ACCESS_DENIED;
              }),
              ERROR_ACCESS_DENIED);
    // After the undo v1 is back, so the list is again v1 v2 v3 v4 v5 and index 2 is v3.
    EXPECT_EQ(ValueAt(key, 2), "v3");
    HKEY other = Create("Software\\Listing");
    EXPECT_EQ(ValueAt(other, 0), "v1");
    // A delete through the second handle shows through the first: v1 v2 v4 v5, so index 3 through
    // key is v5.
    ASSERT_EQ(RegDeleteValueA(other, "v3"), ERROR_SUCCESS);
    EXPECT_EQ(ValueAt(key, 3), "v5");
    EXPECT_EQ(ValueAt(other, 1), "v2");

    // Rewritten data shows when the same index is asked again.
    char data[4] = {};
    char name[4];
    uint32_t size = sizeof name, bytes = sizeof data;
    ASSERT_EQ(RegEnumValueA(key, 0, name, &size, nullptr, nullptr, data, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(std::string(data, bytes), "x");
    // The rewrite goes through the other handle, spelled "V1". Index 0 through key then shows the
    // new two bytes, with the name's first spelling kept.
    ASSERT_EQ(RegSetValueExA(other, "V1", 0, REG_SZ, "yz", 2), ERROR_SUCCESS);
    size = sizeof name;
    bytes = sizeof data;
    ASSERT_EQ(RegEnumValueA(key, 0, name, &size, nullptr, nullptr, data, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(std::string(data, bytes), "yz");
    RegCloseKey(other);
    RegCloseKey(key);
}

// Another program's writes between two calls show as well.
TEST_F(RegistryStore, AListingSeesAnotherProgramsWritesBetweenItsCalls)
{
    HKEY key = Create("Software\\Listing");
    for (const char* name : {"v0", "v1", "v2", "v3"})
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, "x", 1), ERROR_SUCCESS);
    for (const char* name : {"k1", "k2", "k3"})
        RegCloseKey(Create("Software\\Listing\\" + QByteArray(name)));
    sqlite3* db = nullptr;
    // Opens the store file directly with SQLite, standing in for another program that shares it.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dir.filePath(QStringLiteral("registry.db"))).constData(), &db), SQLITE_OK);
    const auto exec = [db](const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; };

    EXPECT_EQ(ValueAt(key, 0), "v0");
    EXPECT_EQ(ValueAt(key, 1), "v1");
    // These statements depend on the store's table and column names: vals, and keys with parent,
    // name and fold. Names are stored as blobs, so the literals are cast to match.
    exec("DELETE FROM vals WHERE name = CAST('v0' AS BLOB)");
    // After v0's row goes the list is v1 v2 v3, so index 2 is v3 on both asks.
    EXPECT_EQ(ValueAt(key, 2), "v3");
    EXPECT_EQ(ValueAt(key, 2), "v3");
    // With v1 gone only v2 and v3 remain, and index 2 is past the end.
    exec("DELETE FROM vals WHERE name = CAST('v1' AS BLOB)");
    EXPECT_EQ(ValueAt(key, 2), "259");

    EXPECT_EQ(SubkeyAt(key, 0), "k1");
    // A subkey "a" is added under the same parent as k1, with its folded form in fold. "a" sorts
    // first, so k1 moves from index 0 to index 1.
    exec("INSERT INTO keys(parent, name, fold) SELECT parent, CAST('a' AS BLOB), CAST('a' AS BLOB) FROM keys"
         " WHERE name = CAST('k1' AS BLOB)");
    EXPECT_EQ(SubkeyAt(key, 1), "k1");
    EXPECT_EQ(SubkeyAt(key, 2), "k2");
    sqlite3_close(db);
    RegCloseKey(key);
}

TEST_F(RegistryStore, LongestKeyNamesAndTooLongOnes)
{
    HKEY key = Create("Software\\Long");
    // MaxKeyNameLength is the longest name the store accepts, 255 per the check on maxLen below.
    const QByteArray longest(MaxKeyNameLength, 'k');
    HKEY sub = 0;
    // "a" followed by 254 "x" is exactly as long as the limit and sorts before the "k" name. It is
    // therefore the subkey at index 0.
    ASSERT_EQ(RegCreateKeyA(key, "a" + QByteArray(MaxKeyNameLength - 1, 'x'), &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
    ASSERT_EQ(RegCreateKeyA(key, longest, &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
    // One character over the limit is rejected as a parameter error, and nothing is created.
    EXPECT_EQ(RegCreateKeyA(key, longest + "k", &sub), ERROR_INVALID_PARAMETER);
    char buffer[255];
    // 255 characters need a 256-byte buffer; the first (shorter-sorted "a...") also.
    EXPECT_EQ(RegEnumKeyA(key, 0, buffer, sizeof buffer), ERROR_MORE_DATA);
    // The sixth argument receives the length of the longest subkey name, in characters and without
    // the terminating zero.
    uint32_t maxLen = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, &maxLen, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(maxLen, 255u);
    RegCloseKey(key);
}

TEST_F(RegistryStore, CreatingMakesEveryMissingLevel)
{
    // The trailing backslash is accepted. Every missing level on the way is created by this one
    // call.
    HKEY key = Create("Software\\A\\B\\C\\");
    RegCloseKey(key);
    for (const char* path : {"Software", "Software\\A", "Software\\A\\B", "Software\\A\\B\\C"}) {
        HKEY h = 0;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &h), ERROR_SUCCESS) << path;
        RegCloseKey(h);
    }
    // The roots are kept apart.
    HKEY other = 0;
    // The same path under HKEY_LOCAL_MACHINE is not found, and the output handle is set to 0.
    EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\A", &other), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(other, 0);
    // A leading backslash and an empty level between two backslashes are both rejected as bad
    // paths.
    for (const char* bad : {"\\Software", "Software\\\\A"})
        EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, bad, &other), ERROR_BAD_PATHNAME) << bad;
}

TEST_F(RegistryStore, DeleteRules)
{
    HKEY leaf = Create("Software\\Del\\Leaf");
    ASSERT_EQ(RegSetValueExA(leaf, "v", 0, REG_SZ, "x", 1), ERROR_SUCCESS);
    // A key with a subkey cannot be deleted, even though its own value table is empty.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Del"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Del\\Missing"), ERROR_FILE_NOT_FOUND);
    // An empty path would name the root itself, and that is refused.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
    // The path matches without regard to case. The key is deleted although it still holds a value
    // and a handle to it is open.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "software\\del\\LEAF"), ERROR_SUCCESS);
    // The open handle now names a deleted key: writing through it fails, reading finds nothing.
    EXPECT_EQ(RegSetValueExA(leaf, "v", 0, REG_SZ, "y", 1), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueExA(leaf, "v", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(leaf), ERROR_SUCCESS);
    // Recreated, it holds none of the old values.
    leaf = Create("Software\\Del\\Leaf");
    EXPECT_EQ(Read(leaf, "v"), "<missing>");
    // Deleting a value that is not there reports not found.
    EXPECT_EQ(RegDeleteValueA(leaf, "v"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegSetValueExA(leaf, "v", 0, REG_SZ, "x", 1), ERROR_SUCCESS);
    // Value names match without regard to case for deletion as well.
    EXPECT_EQ(RegDeleteValueA(leaf, "V"), ERROR_SUCCESS);
    EXPECT_EQ(Read(leaf, "v"), "<missing>");
    RegCloseKey(leaf);
    // Once Leaf is gone, Del has no subkeys and may be deleted too.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Del\\Leaf"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Del"), ERROR_SUCCESS);
}

TEST_F(RegistryStore, QuerySizesBuffersAndMoreData)
{
    HKEY key = Create("Software\\Q");
    // The stored size counts the terminating zero: 6 bytes for "hello".
    ASSERT_EQ(RegSetValueExA(key, "s", 0, REG_SZ, "hello\0", 6), ERROR_SUCCESS);
    uint32_t type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "s", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 6u);
    // One byte short: the caller gets what fits, the size needed and ERROR_MORE_DATA.
    char small[6] = {'#', '#', '#', '#', '#', '#'};
    // With 5 bytes of room, "hello" is copied and the sixth '#' is left untouched. The size
    // needed, 6, is written back.
    size = 5;
    EXPECT_EQ(RegQueryValueExA(key, "s", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(QByteArray(small, 6), QByteArray("hello#"));
    // A size of 0 with a real buffer is still a buffer too small, not a query for the size.
    size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "s", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    // A larger buffer: the size comes back as the stored size.
    char big[16];
    size = sizeof big;
    EXPECT_EQ(RegQueryValueExA(key, "s", nullptr, &type, big, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    // A data buffer with no size pointer is a parameter error.
    EXPECT_EQ(RegQueryValueExA(key, "s", nullptr, &type, big, nullptr), ERROR_INVALID_PARAMETER);
    // With every output null the call only says whether the value exists.
    EXPECT_EQ(RegQueryValueExA(key, "s", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(key, "missing", nullptr, &type, big, &size), ERROR_FILE_NOT_FOUND);
    // The unnamed default value is a value like any other.
    EXPECT_EQ(RegQueryValueExA(key, "", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegSetValueExA(key, "", 0, REG_SZ, "d\0", 2), ERROR_SUCCESS);
    EXPECT_EQ(Read(key, ""), QByteArray("d\0", 2));
    // Text after a zero byte is not part of a name.
    EXPECT_EQ(Read(key, QByteArray("s\0ignored", 9)), QByteArray("hello\0", 6));
    RegCloseKey(key);
}

TEST_F(RegistryStore, HandlesAndAccessRights)
{
    HKEY key = Create("Software\\H");
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A handle closed once is unknown afterwards, so a second close is rejected.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(0), ERROR_INVALID_HANDLE);
    // Closing a predefined root succeeds and leaves it usable: it is opened again further down.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    // key was closed above, so writing through it is rejected.
    EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_DWORD, "\0\0\0\0", 4), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(0, "v", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    HKEY h = 0;
    // A root handle value that the store does not recognise is rejected as an invalid handle
    // before any path is looked up.
    EXPECT_EQ(RegOpenKeyA(static_cast<HKEY>(0x80000005u), "Software", &h), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Missing", &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(h, 0);
    // An empty path hands back the very handle given.
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "", &h), ERROR_SUCCESS);
    EXPECT_EQ(h, HKEY_CURRENT_USER);

    HKEY readOnly = 0;
    // A handle opened only to query values may not write, delete or create, and may not list
    // subkeys.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\H", 0, KEY_QUERY_VALUE, &readOnly), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(readOnly, "v", 0, REG_DWORD, "\0\0\0\0", 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(readOnly, "v"), ERROR_ACCESS_DENIED);
    char name[16];
    EXPECT_EQ(RegEnumKeyA(readOnly, 0, name, sizeof name), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyA(readOnly, "New", &h), ERROR_ACCESS_DENIED);
    RegCloseKey(readOnly);
    HKEY writer = 0;
    // A handle opened only to set values may write but may not read back.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\H", 0, KEY_SET_VALUE, &writer), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(writer, "v", 0, REG_DWORD, "\0\0\0\0", 4), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(writer, "v", nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
    RegCloseKey(writer);
    // A value name one character longer than MaxValueNameLength is a parameter error.
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, QByteArray(MaxValueNameLength + 1, 'n'), 0, REG_SZ, "", 0),
              ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryStore, QueryInfoKeyCountsAndLengths)
{
    HKEY key = 0;
    uint32_t disposition = 0;
    // The class string "MyClass" is stored with the key when it is created, and RegQueryInfoKeyA
    // returns it later.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "txtfile", 0, "MyClass", 0, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(RegSetValueExA(key, "", 0, REG_SZ, "Text Document\0", 14), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "LongerName", 0, REG_BINARY, "\1\2\3", 3), ERROR_SUCCESS);
    HKEY sub = 0;
    // Only "shell" becomes a direct child here. Subkeys are counted one level down, so with
    // "DefaultIcon" the count is 2.
    ASSERT_EQ(RegCreateKeyA(key, "shell\\open\\command", &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
    ASSERT_EQ(RegCreateKeyA(key, "DefaultIcon", &sub), ERROR_SUCCESS);
    RegCloseKey(sub);

    char cls[16];
    uint32_t cchClass = sizeof cls, subKeys = 0, maxSub = 0, maxClass = 0, values = 0, maxName = 0, maxData = 0,
             sd = 1;
    int64_t written = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key, cls, &cchClass, nullptr, &subKeys, &maxSub, &maxClass, &values, &maxName,
                               &maxData, &sd, &written),
              ERROR_SUCCESS);
    EXPECT_STREQ(cls, "MyClass");
    // The class length comes back without its terminating zero: 7 for "MyClass".
    EXPECT_EQ(cchClass, 7u);
    EXPECT_EQ(subKeys, 2u);
    // The longest direct subkey is "DefaultIcon", 11 characters, against "shell" at 5.
    EXPECT_EQ(maxSub, 11u);
    EXPECT_EQ(values, 2u);
    // "LongerName" is 10 characters; the unnamed default value counts as 0.
    EXPECT_EQ(maxName, 10u);
    // The longest data is "Text Document" with its terminating zero, 14 bytes, against 3 for the
    // binary value.
    EXPECT_EQ(maxData, 14u);
    EXPECT_GT(written, 130000000000000000LL); // after 2012, in 100-ns steps since 1601
    // A capacity of 7 leaves no room for the terminating zero after "MyClass", so the call reports
    // more data.
    cchClass = 7;
    EXPECT_EQ(RegQueryInfoKeyA(key, cls, &cchClass, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_MORE_DATA);
    RegCloseKey(key);
}

// ---- Bad ground ----

TEST_F(RegistryStore, MissingFolderReadsNothingAndRefusesWrites)
{
    // A plain file where the store's folder should be means the folder can never be made at that
    // path.
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UseStore(dir.filePath(QStringLiteral("not-a-folder/registry.db")));
    HKEY key = 0;
    // With no store to open, reads find nothing and enumeration is empty, while writes are
    // refused.
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "v", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software", &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "v", 0, REG_SZ, "x", 1), ERROR_ACCESS_DENIED);
    char name[8];
    EXPECT_EQ(RegEnumKeyA(HKEY_CURRENT_USER, 0, name, sizeof name), ERROR_NO_MORE_ITEMS);
    // Once the folder is there, the same program can write.
    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("not-a-folder")));
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "v", 0, REG_SZ, "x", 1), ERROR_SUCCESS);
}

TEST_F(RegistryStore, DefaultFileIsInTheUsersConfigFolder)
{
    // HOME and XDG_CONFIG_HOME are saved because the test sets them, and they are put back at its
    // end.
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    struct Case {
        QByteArray xdg;
        QString expected;
    } cases[] = {
        {QFile::encodeName(dir.filePath(QStringLiteral("xdg"))), dir.filePath(QStringLiteral("xdg/Quorvane/registry.db"))},
        {QByteArray(), dir.filePath(QStringLiteral("home/.config/Quorvane/registry.db"))},
    };
    // HOME matters only in the second case, where XDG_CONFIG_HOME is unset and the store falls
    // back to HOME/.config.
    qputenv("HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
    for (const Case& c : cases) {
        // Each case closes the store and unsets QUORVANE_REGISTRY, so RegistryStorePath has to
        // work out the default path afresh.
        RegistryCloseStore();
        qunsetenv("QUORVANE_REGISTRY");
        if (c.xdg.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", c.xdg);
        // RegistryStorePath returns the path in file system encoding, so it is compared with the
        // encoded expectation.
        EXPECT_EQ(RegistryStorePath(), QFile::encodeName(c.expected));
        EXPECT_FALSE(QFile::exists(c.expected)); // nothing until the first call
        EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "v", 0, REG_SZ, "x", 1), ERROR_SUCCESS);
        EXPECT_TRUE(QFile::exists(c.expected)) << c.expected.toStdString();
    }
    RegistryCloseStore();
    qputenv("XDG_CONFIG_HOME", savedXdg);
    qputenv("HOME", savedHome);
}

// Damaged or foreign files are kept beside the store under a new name, never lost.
class BadStoreFile : public RegistryStore, public ::testing::WithParamInterface<const char*> {
protected:
    // Lists, in name order, the files beside the store named registry.db. followed by anything and
    // ending in ".damaged-" or ".foreign-" and then digits and dashes. These are the files set
    // aside.
    static QStringList Aside(const QString& folder)
    {
        return QDir(folder).entryList({QStringLiteral("registry.db.*")}, QDir::Files, QDir::Name)
            .filter(QRegularExpression(QStringLiteral("\\.(damaged|foreign)-[0-9-]+$")));
    }
};

TEST_P(BadStoreFile, IsKeptAsideAndAFreshStoreIsUsed)
{
    const QString file = dir.filePath(QStringLiteral("registry.db"));
    QByteArray original;
    // "foreign" is a working SQLite file whose only table is not one of the store's.
    if (QByteArray(GetParam()) == "foreign") {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('keep me')", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    } else if (QByteArray(GetParam()) == "garbage") {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'G'));
    } else {
        // A real store whose pages were overwritten in the middle.
        HKEY key = Create("Software\\Quorvane");
        // 200 values of 500 bytes make a file of many pages, so an overwrite in the middle leaves
        // its start readable. The size is checked against 4096 * 6 below.
        for (int i = 0; i < 200; ++i)
            RegSetValueExA(key, "value" + QByteArray::number(i), 0, REG_BINARY, QByteArray(500, 'x').constData(),
                           500);
        RegCloseKey(key);
        RegistryCloseStore();
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        // The journal is checkpointed into the main file and the journal mode switched away from
        // WAL. All data then sits in registry.db, and no journal holds the pages about to be
        // damaged.
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_GT(f.size(), 4096 * 6);
        // Three 4096-byte blocks starting at offset 8192 are overwritten, so bytes 8192 to 20479
        // become 0xA5.
        f.seek(4096 * 2);
        f.write(QByteArray(4096 * 3, '\xA5'));
    }
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The damaged file's exact bytes, to compare with the copy set aside.
        original = f.readAll();
    }
    // Closed so that the next call opens the file and examines it.
    RegistryCloseStore();

    // Standard error is captured because the message about the set-aside file must name it.
    testing::internal::CaptureStderr();
    uint32_t size = 0;
    // "value1" existed only in the overwritten store. It must not be found in the fresh one, nor
    // for the other two kinds.
    const int32_t read = RegQueryValueExA(HKEY_CURRENT_USER, "value1", nullptr, nullptr, nullptr, &size);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read, ERROR_FILE_NOT_FOUND);

    const QStringList aside = Aside(dir.path());
    ASSERT_EQ(aside.size(), 1) << err;
    // The message must hold the set-aside file's full path, in the same encoding.
    EXPECT_NE(err.find(QFile::encodeName(dir.filePath(aside[0])).toStdString()), std::string::npos) << err;
    QFile kept(dir.filePath(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The set-aside copy keeps every byte of the damaged file.
    EXPECT_TRUE(kept.readAll() == original);

    // The fresh store works and survives a reopen without being moved again.
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "after", 0, REG_SZ, "ok", 2), ERROR_SUCCESS);
    RegistryCloseStore();
    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "after", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    // After a reopen there is still one file set aside: the fresh store is not taken for damaged.
    EXPECT_EQ(Aside(dir.path()).size(), 1);
    // The lock taken while the file was examined is gone with it.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".lock")));
}

// The third value reaches the else branch, which builds the overwritten store.
INSTANTIATE_TEST_SUITE_P(Kinds, BadStoreFile, ::testing::Values("garbage", "foreign", "overwritten"));

// A file that another program holds (a SQLite lock on it) is not moved from under it: that program
// would go on writing into the moved file. It is moved once nobody holds it, at the next call: a
// refusal that waited on no lock is not remembered, however long the file took to examine (a
// store of ours with a table whose check is slow, and an index that no longer matches its table).
TEST_F(BadStoreFile, OneThatAProgramHasOpenStaysWhereItIs)
{
    // The two cases differ in why the file is refused. The first is another program's file. The
    // second is a store of ours that is damaged and slow to check.
    struct Case {
        const char* what;
        bool slow;
    } cases[] = {{"another program's file", false}, {"a store slow to examine", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder each, since each line is said once a run.
        const QString folder = dir.filePath(QString::number(c.slow));
        const QString file = folder + QStringLiteral("/registry.db");
        const QByteArray path = QFile::encodeName(file);
        ASSERT_TRUE(QDir().mkpath(folder));
        UseStore(file);
        if (c.slow) {
            ASSERT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "v", 0, REG_SZ, "x", 1), ERROR_SUCCESS);
            RegistryCloseStore();
            ASSERT_TRUE(testing_support::RunOnFile(
                path, "PRAGMA ignore_check_constraints = ON;"
                      "CREATE TABLE z(a CHECK(length(hex(zeroblob(50000000 + a))) > 0));"
                      "INSERT INTO z VALUES (1), (2), (3)"));
            ASSERT_TRUE(testing_support::EmptyValuesBehindTheirIndex(path));
        } else {
            ASSERT_TRUE(testing_support::RunOnFile(path, "CREATE TABLE notes(body TEXT)"));
        }
        // registry_access with "lock" takes a lock on the file and prints "locked". The test waits
        // up to 20 seconds for that line before going on.
        QProcess holder;
        holder.start(QCoreApplication::applicationDirPath() + QStringLiteral("/registry_access"),
                     {QStringLiteral("lock"), file});
        ASSERT_TRUE(holder.waitForReadyRead(20000));
        ASSERT_EQ(holder.readLine(), "locked\n");

        testing::internal::CaptureStderr();
        // While the helper holds the file, reads find nothing and writes are refused. The file
        // stays in place, one message says another program has it open, and no ".lock" file is
        // left beside it.
        EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "v", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "v", 0, REG_SZ, "x", 1), ERROR_ACCESS_DENIED);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(Aside(folder).isEmpty());
        EXPECT_NE(err.find("has it open"), std::string::npos) << err;
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".lock")));

        // Closing the helper's standard input lets it end. Up to 20 seconds are allowed for that.
        holder.closeWriteChannel();
        ASSERT_TRUE(holder.waitForFinished(20000));
        // Once the holder is gone, the very next save examines the file again, sets it aside and
        // succeeds. The earlier refusal is not carried over.
        EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "v", 0, REG_SZ, "x", 1), ERROR_SUCCESS);
        EXPECT_EQ(Aside(folder).size(), 1);
    }
}

// A store of ours from a newer version keeps the user's settings: this version reads them and
// changes nothing, saying so once.
TEST_F(RegistryStore, ANewerStoreIsReadAndLeftAsItIs)
{
    const QString file = dir.filePath(QStringLiteral("registry.db"));
    // A normal store with one value is written first, then marked newer by raising its
    // user_version to 2.
    HKEY key = Create("Software\\Quorvane\\WindowPosition");
    ASSERT_EQ(RegSetValueExA(key, "Left", 0, REG_DWORD, "\x05\0\0\0", 4), ERROR_SUCCESS);
    RegCloseKey(key);
    RegistryCloseStore();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // The file's bytes before this version touches it, to show at the end that nothing changed.
    QByteArray before;
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }

    testing::internal::CaptureStderr();
    // Opening and reading work on the newer store; every kind of write after it is refused.
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Quorvane\\WindowPosition", &key), ERROR_SUCCESS);
    EXPECT_EQ(Read(key, "Left"), QByteArray("\x05\0\0\0", 4));
    EXPECT_EQ(RegSetValueExA(key, "Left", 0, REG_DWORD, "\x06\0\0\0", 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(key, "Left"), ERROR_ACCESS_DENIED);
    HKEY created = 0;
    EXPECT_EQ(RegCreateKeyA(key, "New", &created), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegSetValueExA(key, "Top", 0, REG_DWORD, "\x06\0\0\0", 4), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("newer version"), std::string::npos) << err;
    EXPECT_NE(err.find(QFile::encodeName(file).toStdString()), std::string::npos) << err;
    // Four refused writes produce exactly one line on standard error.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    RegistryCloseStore();
    // The newer store is neither set aside nor rewritten.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*damaged*"), QStringLiteral("*foreign*")}).size(), 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == before);
}

// A zero-length file is taken as a new store, not as damaged or foreign. No file is set aside.
TEST_F(RegistryStore, AnEmptyFileBecomesAStore)
{
    QFile f(dir.filePath(QStringLiteral("registry.db")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "v", 0, REG_SZ, "x", 1), ERROR_SUCCESS);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*damaged*"), QStringLiteral("*foreign*")}).size(), 0);
}

// ---- Several processes ----

QString WriterProgram()
{
    // The writer helper is looked for beside the test program. It takes a name prefix and a count,
    // and the tests read the lines it prints as the saves it reports done.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/registry_writer");
}

// Collects the indices n whose value named prefix followed by n is a REG_DWORD holding n. For
// example, "a17" with data 11 00 00 00 counts 17. A missing key gives an empty set.
QSet<int> StoredIndices(const QString& prefix)
{
    QSet<int> found;
    HKEY key = 0;
    if (RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Quorvane\\WriterTest", &key) != ERROR_SUCCESS)
        return found;
    // The data buffer holds exactly one DWORD.
    char name[64];
    unsigned char data[4];
    for (uint32_t i = 0;; ++i) {
        uint32_t cch = sizeof name, cb = sizeof data, type = 0;
        if (RegEnumValueA(key, i, name, &cch, nullptr, &type, data, &cb) != ERROR_SUCCESS)
            break;
        const QString n = QString::fromUtf8(name, cch);
        // The four bytes are assembled least significant first.
        const int value = data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24;
        // Requiring the number in the name to equal the data means a value from another prefix, or
        // a half-matching name, is not counted.
        if (n.startsWith(prefix) && type == REG_DWORD && n.mid(prefix.size()).toInt() == value)
            found.insert(value);
    }
    RegCloseKey(key);
    return found;
}

TEST_F(RegistryStore, TwoProcessesWritingAtOnceLoseNothing)
{
    // Without the helper the test cannot run, so it stops here with the path it looked for.
    ASSERT_TRUE(QFile::exists(WriterProgram())) << WriterProgram().toStdString();
    QProcess a, b;
    a.start(WriterProgram(), {QStringLiteral("a"), QStringLiteral("500")});
    b.start(WriterProgram(), {QStringLiteral("b"), QStringLiteral("500")});
    // Read while they write, each listing in one use: this process is a third user of the file.
    for (int i = 0; i < 20; ++i) {
        // A RegistryUse held over one whole StoredIndices call, so the listing runs inside a
        // single use while the two writers save.
        const RegistryUse use;
        StoredIndices(QStringLiteral("a"));
    }
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    // Each writer's 500 saves must all be present, with none lost to the other's writes.
    EXPECT_EQ(StoredIndices(QStringLiteral("a")).size(), 500);
    EXPECT_EQ(StoredIndices(QStringLiteral("b")).size(), 500);
}

// Copies of the program that start at once on a damaged store: one of them sets it aside, and every
// save that any of them reported as done is in the store they leave, never in one set aside.
TEST_F(RegistryStore, CopiesMeetingADamagedStoreAtOnceKeepEverySave)
{
    // Where saves are lost so, it shows in about one round in forty to a hundred.
    constexpr int Copies = 8;
    constexpr int Rounds = 100;
    const QString file = dir.filePath(QStringLiteral("registry.db"));
    // Each round begins in an empty folder, so files set aside in earlier rounds do not count
    // towards this round's single one.
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        RegistryCloseStore();
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::remove(dir.filePath(f)));
        QFile bad(file);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        QByteArray noise(8192, '\0');
        // 8192 random bytes fill 2048 32-bit words. They stand in for a damaged store that no copy
        // can open as it is.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        bad.write(noise);
        bad.close();
        std::vector<std::unique_ptr<QProcess>> copies;
        for (int i = 0; i < Copies; ++i) {
            copies.push_back(std::make_unique<QProcess>());
            // Copy i saves 15 values under the prefix "c" followed by i and an underscore.
            copies.back()->start(WriterProgram(), {QStringLiteral("c%1_").arg(i), QStringLiteral("15")});
        }
        for (int i = 0; i < Copies; ++i) {
            ASSERT_TRUE(copies[i]->waitForFinished(120000));
            QSet<int> reported;
            // Each non-empty line the copy printed is an index it reported as saved.
            for (const QByteArray& line : copies[i]->readAllStandardOutput().split('\n'))
                if (!line.isEmpty())
                    reported.insert(line.toInt());
            const QSet<int> stored = StoredIndices(QStringLiteral("c%1_").arg(i));
            // QSet::contains with a set checks that every reported index is stored. Stored indices
            // that were never reported are allowed.
            EXPECT_TRUE(stored.contains(reported)) << "copy " << i << ": " << reported.size() << " reported, "
                                                   << stored.size() << " stored";
        }
        // Exactly one file set aside means exactly one copy moved the damaged store.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("registry.db.*-*")}, QDir::Files).size(), 1);
    }
}

// Ten copies saving at once, on and on: the journal beside the store never holds more than a few
// saves' pages, and nothing is left beside the store once they end.
TEST_F(RegistryStore, CopiesSavingOnAndOnKeepTheJournalSmall)
{
    constexpr int Copies = 10;
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < Copies; ++i) {
        copies.push_back(std::make_unique<QProcess>());
        // Each of the ten copies saves 150 values under its own prefix.
        copies.back()->start(WriterProgram(), {QStringLiteral("j%1_").arg(i), QStringLiteral("150")});
    }
    qint64 largest = 0;
    // Finds the first copy still running, or the end when all have stopped.
    const auto running = [&] {
        return std::find_if(copies.begin(), copies.end(),
                            [](const auto& copy) { return copy->state() != QProcess::NotRunning; });
    };
    // While any copy runs, the sizes of the -wal and -journal files are sampled, keeping the
    // largest seen. A file that does not exist counts as size 0.
    for (auto copy = running(); copy != copies.end(); copy = running()) {
        for (const char* suffix : {"-wal", "-journal"})
            largest = std::max(largest, QFileInfo(dir.filePath(QStringLiteral("registry.db") + QLatin1String(suffix))).size());
        (*copy)->waitForFinished(1);
    }
    for (const auto& copy : copies)
        EXPECT_EQ(copy->exitCode(), 0) << copy->readAllStandardError().toStdString();
    // The largest journal seen must stay under 1 MiB.
    EXPECT_LT(largest, 1024 * 1024);
    // Only registry.db remains: no journal, shared-memory or lock file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("registry.db")});
}

// A listing asked index by index outside any use, each call a use of its own, costs about the same
// per call however long it is (counted in this process's processor time, which other programs'
// load leaves alone; a walk from the first row each call would cost twenty times as much).
TEST_F(RegistryStore, AListingOutsideAUseCostsTheSamePerCall)
{
    // Processor time of this process alone, in seconds.
    const auto processorTime = [] {
        timespec t {};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const auto perCall = [&](int count) {
        HKEY key = Create("Software\\Many" + QByteArray::number(count));
        // All the subkeys are created inside one transaction, so setting up 20000 of them stays
        // quick. Only the listing after it is timed.
        EXPECT_EQ(RegistryTransaction([&] {
                      for (int i = 0; i < count; ++i)
                          RegCloseKey(Create("Software\\Many" + QByteArray::number(count) + "\\k" + QByteArray::number(i)));
                      return ERROR_SUCCESS;
                  }),
                  ERROR_SUCCESS);
        const double start = processorTime();
        char name[64];
        int listed = 0;
        // Each call asks the next index, with no RegistryUse open around the loop.
        while (RegEnumKeyA(key, static_cast<uint32_t>(listed), name, sizeof name) == ERROR_SUCCESS)
            ++listed;
        EXPECT_EQ(listed, count);
        RegCloseKey(key);
        // The average processor time for one call of the listing.
        return (processorTime() - start) / count;
    };
    const double few = perCall(1000);
    const double many = perCall(20000);
    // With 20 times as many subkeys, a call may cost up to 5 times as much before the test fails.
    EXPECT_LT(many, few * 5) << few * 1e6 << " and " << many * 1e6 << " microseconds a call";
}

TEST_F(RegistryStore, AKilledWriterLeavesEveryCommittedWrite)
{
    ASSERT_TRUE(QFile::exists(WriterProgram()));
    // Something written before, by this process.
    ASSERT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "before", 0, REG_SZ, "x", 1), ERROR_SUCCESS);
    RegistryCloseStore();

    QProcess writer;
    // A count this large means the writer is still saving when it is killed.
    writer.start(WriterProgram(), {QStringLiteral("k"), QStringLiteral("1000000")});
    QByteArray out;
    // Output is gathered until 300 lines are in or 30 seconds pass without any.
    while (out.count('\n') < 300 && writer.waitForReadyRead(30000))
        out += writer.readAllStandardOutput();
    ASSERT_GE(out.count('\n'), 300);
    writer.kill(); // SIGKILL
    writer.waitForFinished(10000);
    // Lines the writer printed just before the kill are still buffered in the pipe and are read
    // here.
    out += writer.readAllStandardOutput();

    QSet<int> committed;
    for (const QByteArray& line : out.split('\n'))
        if (line.size() && line == QByteArray::number(line.toInt()))
            committed.insert(line.toInt());

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dir.filePath(QStringLiteral("registry.db"))).constData(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    // SQLite's own check must answer "ok" on the file the killed writer left.
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);

    const QSet<int> stored = StoredIndices(QStringLiteral("k"));
    // subtract leaves the printed indices that are not stored, and there must be none. The message
    // reports how many are missing.
    EXPECT_TRUE(committed.subtract(stored).isEmpty()) << committed.size() << " printed writes missing";
    EXPECT_GE(stored.size(), 300);
    // A value written before the writer started is still there.
    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "before", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
}

// ---- Transactions ----

TEST_F(RegistryStore, ATransactionKeepsAllItsWritesOrNone)
{
    // Creates a key and two values inside one transaction. The body returns last when all succeed,
    // so the caller picks whether the transaction keeps or undoes the writes.
    const auto writeTwo = [](int32_t last) {
        return RegistryTransaction([last]() -> int32_t {
            HKEY key = 0;
            if (int32_t r = RegCreateKeyA(HKEY_CURRENT_USER, "Software\\T\\Inside", &key))
                return r;
            int32_t r = RegSetValueExA(key, "a", 0, REG_SZ, "1", 1);
            if (r == ERROR_SUCCESS)
                r = RegSetValueExA(key, "b", 0, REG_SZ, "2", 1);
            RegCloseKey(key);
            return r == ERROR_SUCCESS ? last : r;
        });
    };
    // A failing result undoes the values and also the keys the body created. Software\T itself no
    // longer exists.
    EXPECT_EQ(writeTwo(ERROR_INVALID_PARAMETER), ERROR_INVALID_PARAMETER);
    HKEY key = 0;
    // Undone with the values: the key created inside it.
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\T", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(writeTwo(ERROR_SUCCESS), ERROR_SUCCESS);
    // Reopening shows that the committed writes are in the file.
    RegistryCloseStore();
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\T\\Inside", &key), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"a", "b"}));

    // Nested: a failing inner one is undone alone; a succeeding one lasts only with the outer.
    EXPECT_EQ(RegistryTransaction([key]() -> int32_t {
                  EXPECT_EQ(RegistryTransaction([key] {
                                RegSetValueExA(key, "undone", 0, REG_SZ, "x", 1);
                                return ERROR_ACCESS_DENIED;
                            }),
                            ERROR_ACCESS_DENIED);
                  EXPECT_EQ(RegistryTransaction([key] { return RegSetValueExA(key, "kept", 0, REG_SZ, "x", 1); }),
                            ERROR_SUCCESS);
                  return ERROR_SUCCESS;
              }),
              ERROR_SUCCESS);
    // The inner transaction succeeds, but the outer one fails, so "lost" is undone with it.
    EXPECT_EQ(RegistryTransaction([key]() -> int32_t {
                  EXPECT_EQ(RegistryTransaction([key] { return RegSetValueExA(key, "lost", 0, REG_SZ, "x", 1); }),
                            ERROR_SUCCESS);
                  return ERROR_DISK_FULL;
              }),
              ERROR_DISK_FULL);
    EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"a", "b", "kept"}));
    // A body that leaves by an exception is undone, and the store goes on working.
    EXPECT_THROW(RegistryTransaction([key]() -> int32_t {
                     RegSetValueExA(key, "thrown", 0, REG_SZ, "x", 1);
                     throw std::runtime_error("body failed");
                 }),
                 std::runtime_error);
    // The store still takes writes after a transaction ended by an exception.
    EXPECT_EQ(RegSetValueExA(key, "after", 0, REG_SZ, "x", 1), ERROR_SUCCESS);
    RegistryCloseStore();
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\T\\Inside", &key), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"a", "b", "kept", "after"}));
    RegCloseKey(key);
}

TEST_F(RegistryStore, ATransactionOnAStoreThatCannotBeWrittenDoesNotRun)
{
    // A store in a folder that does not exist cannot be written.
    UseStore(dir.filePath(QStringLiteral("missing-folder/registry.db")));
    bool ran = false;
    // The body is never called: the transaction returns ERROR_ACCESS_DENIED before running it,
    // which ran shows.
    EXPECT_EQ(RegistryTransaction([&ran] {
                  ran = true;
                  return ERROR_SUCCESS;
              }),
              ERROR_ACCESS_DENIED);
    EXPECT_FALSE(ran);
}

// ---- Another user's permissions ----

// File permissions do not bind root, and the tests may run as root: the store is then handed to
// an ordinary user (nobody), as whom a helper program reads and saves.
class StoreOfAnOrdinaryUser : public RegistryStore {
protected:
    static constexpr uid_t OrdinaryUser = 65534;
    static constexpr gid_t OrdinaryGroup = 65534;
    // The key the helper reads and saves through.
    static constexpr const char* Path = "Software\\Quorvane\\WindowPosition";

    // Builds the user's store: a folder with an awkward name, a copy of the helper, and a store
    // holding Left and Top. When run as root, the folder and file are handed to the ordinary user.
    void SetUp() override
    {
        RegistryStore::SetUp();
        // A name that a URI would have to escape.
        folder = dir.filePath(QStringLiteral("user ?#%20ü"));
        file = folder + QStringLiteral("/registry.db");
        // The folder is made by its last name inside the temporary folder.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QFileInfo(folder).fileName()));
        // 0755 on the temporary folder lets the ordinary user pass through it to the store's
        // folder and to the helper copy.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        // A copy the user may run wherever the build lies.
        helperCopy = dir.filePath(QStringLiteral("registry_access"));
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/registry_access"), helperCopy));
        ASSERT_EQ(::chmod(QFile::encodeName(helperCopy).constData(), 0755), 0);
        UseStore(file);
        HKEY key = Create(Path);
        ASSERT_EQ(RegSetValueExA(key, "Left", 0, REG_DWORD, "\xDC\x05\0\0", 4), ERROR_SUCCESS); // 1500
        ASSERT_EQ(RegSetValueExA(key, "Top", 0, REG_DWORD, "\x84\x03\0\0", 4), ERROR_SUCCESS); // 900
        RegCloseKey(key);
        RegistryCloseStore();
        // After closing, only registry.db may be in the folder, with no journal or other file
        // beside it.
        ASSERT_EQ(Files(), "registry.db");
        // Only root may hand files to another user. Otherwise the test runs as the files' owner,
        // and the permission bits apply to that owner.
        if (geteuid() == 0) {
            for (const QString& path : {folder, file})
                ASSERT_EQ(::chown(QFile::encodeName(path).constData(), OrdinaryUser, OrdinaryGroup), 0);
        }
    }
    // The folder is made writable again so its files can be removed with the temporary folder.
    void TearDown() override
    {
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        RegistryStore::TearDown();
    }
    static void SetMode(const QString& path, mode_t mode)
    {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
    }
    // The folder's files, in name order, separated by blanks.
    std::string Files() const
    {
        // Hidden files are listed too, so a leftover dot-file would show.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(QLatin1Char(' ')).toStdString();
    }

    // registry_access run as the ordinary user; its output lines. *errors (when given) gets what it
    // wrote on standard error.
    QStringList AsUser(const QStringList& args, QString* errors = nullptr) const
    {
        // Runs the helper with a 60-second limit. The modifier runs in the child before the helper
        // starts.
        const auto run = testing_support::RunWithTimeLimit(helperCopy, args, 60000, [](QProcess& helper) {
            helper.setChildProcessModifier([] {
                // The groups must be dropped and the group changed before the user: once the user
                // is no longer root, neither can be changed. If any step fails the child exits
                // with 125, which the exit-code check reports.
                if (geteuid() == 0 &&
                    (::setgroups(0, nullptr) != 0 || ::setgid(OrdinaryGroup) != 0 || ::setuid(OrdinaryUser) != 0))
                    ::_exit(125);
            });
        });
        EXPECT_TRUE(run.ended);
        const QString written = QString::fromUtf8(run.errors);
        if (errors)
            *errors = written;
        EXPECT_EQ(run.exitCode, 0) << written.toStdString();
        // Empty lines, such as the one after the final line break, are left out.
        return QString::fromUtf8(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Left and Top as the user reads them, separated by a blank.
    std::string Get() const
    {
        // The helper prints one line per value, so Get returns Left and Top joined by a blank.
        return AsUser({QStringLiteral("get"), QString::fromLatin1(Path), QStringLiteral("Left"), QStringLiteral("Top")})
            .join(QLatin1Char(' '))
            .toStdString();
    }
    std::string Set(int value) const
    {
        return AsUser({QStringLiteral("set"), QString::fromLatin1(Path), QStringLiteral("Left"), QString::number(value)})
            .join(QLatin1Char(' '))
            .toStdString();
    }

    QString folder;
    QString file;
    QString helperCopy;
};

// The helper's line for a save that succeeded.
const std::string Saved = "Success";
// The helper's line for a save that failed.
const std::string NotSaved = "No! Failed to save Value";

TEST_F(StoreOfAnOrdinaryUser, UnwritableFolderStillReadsButRefusesWrites)
{
    // A folder the user may not write still lets the store be read. The save fails, the old values
    // stay, and no file is added beside the store.
    SetMode(folder, 0555);
    EXPECT_EQ(Get(), "1500 900");
    EXPECT_EQ(Set(1), NotSaved);
    EXPECT_EQ(Get(), "1500 900");
    EXPECT_EQ(Files(), "registry.db");
}

// A read-only start must leave nothing that breaks the saves of a later, writable one.
TEST_F(StoreOfAnOrdinaryUser, AReadOnlyFileIsReadWithoutLeavingFilesBehind)
{
    // A file the user may not write is read, and no journal is left that would hinder the writable
    // run after it.
    SetMode(file, 0444);
    EXPECT_EQ(Get(), "1500 900");
    EXPECT_EQ(Set(1), NotSaved);
    EXPECT_EQ(Files(), "registry.db");
    // With write permission back, the same user's save succeeds and still leaves only registry.db.
    SetMode(file, 0644);
    EXPECT_EQ(Set(1200), Saved);
    EXPECT_EQ(Get(), "1200 900");
    EXPECT_EQ(Files(), "registry.db");
}

// Settings this user cannot keep are not lost without a word: each run that meets the store says
// once on standard error which file it is and why, however many saves fail.
TEST_F(StoreOfAnOrdinaryUser, WhatThisUserMayNotWriteIsSaidOnce)
{
    // Each case sets the folder and file modes, says whether a store exists, and gives the reason
    // the one message must contain.
    struct Case {
        const char* what;
        mode_t folderMode, fileMode;
        bool storeThere;
        const char* said;
    } cases[] = {
        {"a folder that may not be written", 0555, 0644, true, "cannot be written: the folder may not be written"},
        {"a file that may not be written", 0755, 0444, true, "cannot be written: the file may not be written"},
        {"no store in a folder that may not be written", 0555, 0644, false,
         "cannot be made: the folder may not be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is made writable first, since removing the file needs write permission on the
        // folder.
        SetMode(folder, 0755);
        if (!c.storeThere) {
            ASSERT_TRUE(QFile::remove(file));
        }
        SetMode(folder, c.folderMode);
        if (c.storeThere) {
            SetMode(file, c.fileMode);
        }
        QString errors;
        // Two values are saved in one run, and both saves fail. The run must still write only one
        // line on standard error.
        EXPECT_EQ(AsUser({QStringLiteral("set"), QString::fromLatin1(Path), QStringLiteral("Left"), QStringLiteral("1"),
                          QStringLiteral("Top"), QStringLiteral("2")},
                         &errors)
                      .join(QLatin1Char(' '))
                      .toStdString(),
                  NotSaved + " " + NotSaved);
        const QStringList lines = errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << errors.toStdString();
        EXPECT_TRUE(lines[0].contains(file)) << errors.toStdString();
        EXPECT_TRUE(lines[0].contains(QString::fromLatin1(c.said))) << errors.toStdString();
        // Where there is no store, the helper prints "default" for each value it cannot find.
        EXPECT_EQ(Get(), c.storeThere ? "1500 900" : "default default");
    }
}

} // namespace
