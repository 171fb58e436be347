// The four registry value functions over the settings store.
#include "support/modRegistry.h"

#include "FreshRegistry.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <sqlite3.h>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <vector>
#include <gtest/gtest.h>

namespace {

// The save functions report success with exactly this text, so the tests compare the returned
// string as a whole.
const QString Success = QStringLiteral("Success");
// Every failed save in these tests returns exactly this text, whatever the cause.
const QString Failed = QStringLiteral("No! Failed to save Value");
// Most tests work under this backslash-separated path in HKEY_CURRENT_USER; it is written as a
// single C++ string literal, so each level is separated by one backslash.
const QString Base = QStringLiteral("Software\\Quorvane\\Test");

// The tests run on the FreshRegistry fixture, whose storeDir is used later; the two helpers below
// fix the hive to HKEY_CURRENT_USER.
class RegistryValues : public FreshRegistry {
protected:
    // Writes raw bytes straight through the store, as another program might have left them.
    static void Put(const QByteArray& name, uint32_t type, const QByteArray& data)
    {
        PutRaw(HKEY_CURRENT_USER, Base, name, type, data);
    }
    // Returns the bytes as stored and puts the stored type into *type, skipping the typed readers
    // so a test can check the exact stored form.
    static QByteArray Raw(const QString& path, const QByteArray& name, uint32_t* type)
    {
        return FreshRegistry::Raw(HKEY_CURRENT_USER, path, name, type);
    }
};

// Each number is saved under "Left" and read back under "left", so a pass also shows that value
// names match regardless of case; for example 0x01020304 must be stored as 04 03 02 01 and INT_MIN
// as 00 00 00 80.
TEST_F(RegistryValues, NumbersRoundTripAsFourLittleEndianBytes)
{
    struct Case {
        int32_t value;
        QByteArray bytes;
    } cases[] = {
        {0, QByteArray("\0\0\0\0", 4)},
        {1, QByteArray("\1\0\0\0", 4)},
        {-1, QByteArray("\xff\xff\xff\xff", 4)},
        {0x01020304, QByteArray("\4\3\2\1", 4)},
        {INT_MIN, QByteArray("\0\0\0\x80", 4)},
        {INT_MAX, QByteArray("\xff\xff\xff\x7f", 4)},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SaveRegDWord(HKEY_CURRENT_USER, Base, QStringLiteral("Left"), c.value), Success);
        uint32_t type = 0;
        // Comparing hex makes a failure print readable bytes, and streaming the value labels which
        // case failed.
        EXPECT_EQ(Raw(Base, "Left", &type).toHex(), c.bytes.toHex()) << c.value;
        EXPECT_EQ(type, REG_DWORD);
        // The default 12345 differs from every case value, so falling back to the default instead
        // of reading the value would show here.
        EXPECT_EQ(GetRegDWord(HKEY_CURRENT_USER, Base, QStringLiteral("left"), 12345), c.value);
    }
}

TEST_F(RegistryValues, TextsRoundTripWithoutATerminatingNul)
{
    // The empty QString must round-trip as an empty text, not as the "default" passed to the
    // reader, and the non-ASCII text checks that stored bytes are UTF-8.
    for (const QString& text : {QStringLiteral("plain"), QStringLiteral("Grüße – ‘quoted’\u00A0end"), QString()}) {
        ASSERT_EQ(SaveRegString(HKEY_CURRENT_USER, Base, QStringLiteral("Text"), text), Success);
        uint32_t type = 0;
        EXPECT_EQ(Raw(Base, "Text", &type), text.toUtf8()); // no NUL; an empty text has size 0
        EXPECT_EQ(type, REG_SZ);
        EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, Base, QStringLiteral("Text"), QStringLiteral("default")), text);
    }
}

TEST_F(RegistryValues, MissingKeyGivesTheDefaultAndCreatesNothing)
{
    const QString path = QStringLiteral("Software\\Quorvane\\Nowhere\\Deeper");
    // Reading from a path whose levels do not exist returns the caller's default.
    EXPECT_EQ(GetRegDWord(HKEY_CURRENT_USER, path, QStringLiteral("Left"), -7), -7);
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, path, QStringLiteral("Name"), QStringLiteral("dflt")), "dflt");
    HKEY key = 0;
    // Getting ERROR_FILE_NOT_FOUND for "Software" shows that the two reads above created not even
    // the first level of the path.
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software", &key), ERROR_FILE_NOT_FOUND);
    // A missing value in an existing key reads the same way.
    Put("Other", REG_DWORD, QByteArray("\1\0\0\0", 4));
    // Put has now created Base, yet reading a name it does not hold still returns the default 42.
    EXPECT_EQ(GetRegDWord(HKEY_CURRENT_USER, Base, QStringLiteral("Left"), 42), 42);
}

TEST_F(RegistryValues, SavingCreatesEveryMissingLevel)
{
    const QString path = QStringLiteral("Software\\Quorvane\\A\\B\\C");
    // Nothing exists under Software\Quorvane beforehand, so the save must create A, B and C in
    // turn, and the next save adds D below C.
    EXPECT_EQ(SaveRegDWord(HKEY_CURRENT_USER, path, QStringLiteral("State"), 2), Success);
    EXPECT_EQ(SaveRegString(HKEY_CURRENT_USER, path + QStringLiteral("\\D"), QStringLiteral("S"), "x"), Success);
    EXPECT_EQ(GetRegDWord(HKEY_CURRENT_USER, path, QStringLiteral("State"), 0), 2);
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, path + QStringLiteral("\\D"), QStringLiteral("S"), ""), "x");
}

// Only a REG_DWORD of exactly four bytes reads as a number, and only REG_SZ reads as text; "1234"
// is four bytes and a REG_DWORD_BIG_ENDIAN is four bytes too, yet both still give the default 99,
// so the reader checks the type and not just the size.
TEST_F(RegistryValues, AValueOfAnotherTypeReadsAsTheDefault)
{
    struct Case {
        const char* name;
        uint32_t type;
        QByteArray data;
        int32_t asNumber;
        QString asText;
    } cases[] = {
        {"TextOne", REG_SZ, "1", 99, "1"},
        {"TextFourBytes", REG_SZ, "1234", 99, "1234"},
        {"LongText", REG_SZ, "123456789", 99, "123456789"},
        {"Number", REG_DWORD, QByteArray("\1\0\0\0", 4), 1, "dflt"},
        {"ShortNumber", REG_DWORD, QByteArray("\1\2", 2), 99, "dflt"},
        {"LongNumber", REG_DWORD, QByteArray("\1\0\0\0\0", 5), 99, "dflt"},
        {"Expand", REG_EXPAND_SZ, QByteArray("%HOME%\0", 7), 99, "dflt"},
        {"Binary", REG_BINARY, QByteArray("\1\0\0\0", 4), 99, "dflt"},
        {"BigEndian", REG_DWORD_BIG_ENDIAN, QByteArray("\0\0\0\1", 4), 99, "dflt"},
        {"Multi", REG_MULTI_SZ, QByteArray("a\0b\0\0", 5), 99, "dflt"},
    };
    for (const Case& c : cases) {
        Put(c.name, c.type, c.data);
        EXPECT_EQ(GetRegDWord(HKEY_CURRENT_USER, Base, c.name, 99), c.asNumber) << c.name;
        EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, Base, c.name, QStringLiteral("dflt")), c.asText) << c.name;
    }
}

TEST_F(RegistryValues, TextReadStopsAtTheFirstNul)
{
    // A REG_SZ read ends at the first NUL: "abc\0def\0" gives "abc", and both zero bytes and a
    // lone NUL give an empty text rather than the default "d".
    Put("WithNul", REG_SZ, QByteArray("abc\0", 4));
    Put("TwoParts", REG_SZ, QByteArray("abc\0def\0", 8));
    Put("Empty", REG_SZ, QByteArray("", 0));
    Put("OnlyNul", REG_SZ, QByteArray("\0", 1));
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, Base, "WithNul", "d"), "abc");
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, Base, "TwoParts", "d"), "abc");
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, Base, "Empty", "d"), "");
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, Base, "OnlyNul", "d"), "");
}

TEST_F(RegistryValues, NothingIsCachedBetweenCalls)
{
    // Each read goes to the store afresh: a raw Put between two reads shows up at once, and after
    // the key is deleted the read falls back to 0.
    ASSERT_EQ(SaveRegDWord(HKEY_CURRENT_USER, Base, QStringLiteral("Top"), 1), Success);
    EXPECT_EQ(GetRegDWord(HKEY_CURRENT_USER, Base, QStringLiteral("Top"), 0), 1);
    Put("Top", REG_DWORD, QByteArray("\2\0\0\0", 4));
    EXPECT_EQ(GetRegDWord(HKEY_CURRENT_USER, Base, QStringLiteral("Top"), 0), 2);
    // Deleting Base takes its values with it, and the save on the next lines recreates the key.
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, Base.toUtf8()), ERROR_SUCCESS);
    EXPECT_EQ(GetRegDWord(HKEY_CURRENT_USER, Base, QStringLiteral("Top"), 0), 0);
    EXPECT_EQ(SaveRegDWord(HKEY_CURRENT_USER, Base, QStringLiteral("Top"), 3), Success);
    EXPECT_EQ(GetRegDWord(HKEY_CURRENT_USER, Base, QStringLiteral("Top"), 0), 3);
}

// A write that fails must not be reported as saved, even when the key opened and closed cleanly.
TEST_F(RegistryValues, AFailedWriteIsReportedAsAFailure)
{
    // A name one character over MaxValueNameLength makes the write itself fail after the key has
    // been opened.
    const QString tooLongName(MaxValueNameLength + 1, QLatin1Char('n'));
    EXPECT_EQ(SaveRegDWord(HKEY_CURRENT_USER, Base, tooLongName, 1), Failed);
    EXPECT_EQ(SaveRegString(HKEY_CURRENT_USER, Base, tooLongName, "x"), Failed);
    // The key itself was created on the way, as the writer opens or creates it first.
    HKEY key = 0;
    // The key exists even though both writes failed; the handle is closed at once because only its
    // opening is being checked.
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, Base.toUtf8(), &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(SaveRegDWord(0x12345, Base, "Left", 1), Failed); // not a hive
    // A path starting with a backslash is rejected as well.
    EXPECT_EQ(SaveRegDWord(HKEY_CURRENT_USER, "\\Bad", "Left", 1), Failed);
}

TEST_F(RegistryValues, AStoreThatCannotBeOpenedGivesDefaultsAndFailedSaves)
{
    // A plain file named "file" stands where the store path needs a directory, so
    // "file/registry.db" cannot be created.
    QFile blocker(storeDir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The store is closed before the variable changes so that the next call opens the store again
    // at the path in QUORVANE_REGISTRY.
    RegistryCloseStore();
    qputenv("QUORVANE_REGISTRY", QFile::encodeName(storeDir.filePath(QStringLiteral("file/registry.db"))));
    EXPECT_EQ(SaveRegDWord(HKEY_CURRENT_USER, Base, QStringLiteral("Left"), 1), Failed);
    EXPECT_EQ(SaveRegString(HKEY_CURRENT_USER, Base, QStringLiteral("Name"), "x"), Failed);
    EXPECT_EQ(GetRegDWord(HKEY_CURRENT_USER, Base, QStringLiteral("Left"), 5), 5);
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, Base, QStringLiteral("Name"), "d"), "d");
}

// ---- Several numbers saved as one ----

const QString WindowPosition = QStringLiteral("Software\\Quorvane\\WindowPosition");
// The order matters: IsWhole compares every entry with record[0], which is "Left".
const QStringList RecordNames = {QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"),
                                 QStringLiteral("Height"), QStringLiteral("State")};

// The five window values as one snapshot of the store (-1 for a missing one); empty when the
// store stayed busy too long to take one.
std::vector<int32_t> ReadRecord()
{
    std::vector<int32_t> record;
    // The lambda's five reads run as one transaction, so they see a single state of the store; any
    // result other than ERROR_SUCCESS clears the record, and callers skip empty records.
    const int32_t result = RegistryTransaction([&record] {
        for (const QString& name : RecordNames)
            record.push_back(GetRegDWord(HKEY_CURRENT_USER, WindowPosition, name, -1));
        return ERROR_SUCCESS;
    });
    if (result != ERROR_SUCCESS)
        record.clear();
    return record;
}

// The five reads as the main window makes them when it opens: in one use of the store.
std::vector<int32_t> ReadRecordInOneUse()
{
    std::vector<int32_t> record;
    // The RegistryUse object lives for all five reads, as the comment above describes.
    const RegistryUse use;
    for (const QString& name : RecordNames)
        record.push_back(GetRegDWord(HKEY_CURRENT_USER, WindowPosition, name, -1));
    // A missing "Left" (-1) means no record has been saved yet, so the record is returned empty
    // and skipped like a busy read.
    if (record[0] == -1)
        record.clear();
    return record;
}

// A record counts as whole when it has five entries all equal to the first, so reading parts of
// two different records shows up as unequal values.
bool IsWhole(const std::vector<int32_t>& record)
{
    return record.size() == 5 && std::all_of(record.begin(), record.end(), [&](int32_t v) { return v == record[0]; });
}

TEST_F(RegistryValues, SeveralNumbersAreSavedAllOrNone)
{
    EXPECT_EQ(SaveRegDWords(HKEY_CURRENT_USER, WindowPosition,
                            {{"Left", 1500}, {"Top", 900}, {"Width", 12000}, {"Height", 9000}, {"State", 2}}),
              Success);
    EXPECT_EQ(ReadRecord(), (std::vector<int32_t>{1500, 900, 12000, 9000, 2}));
    uint32_t type = 0;
    // 12000 is 0x2EE0, so Width is stored as the bytes e0 2e 00 00.
    EXPECT_EQ(Raw(WindowPosition, "Width", &type).toHex(), QByteArray("\xe0\x2e\0\0", 4).toHex());
    EXPECT_EQ(type, REG_DWORD);

    // One value that cannot be saved: none of them is.
    const QString tooLongName(MaxValueNameLength + 1, QLatin1Char('n'));
    // The third name is too long, and the first two values must not be written either: the record
    // read next still holds the earlier values.
    EXPECT_EQ(SaveRegDWords(HKEY_CURRENT_USER, WindowPosition, {{"Left", 1}, {"Top", 2}, {tooLongName, 3}}), Failed);
    EXPECT_EQ(ReadRecord(), (std::vector<int32_t>{1500, 900, 12000, 9000, 2}));
    EXPECT_EQ(SaveRegDWords(HKEY_CURRENT_USER, "\\Bad", {{"Left", 1}}), Failed);
    EXPECT_EQ(SaveRegDWords(0x12345, WindowPosition, {{"Left", 1}}), Failed);
}

QString WriterProgram()
{
    // The writer program is expected in the same directory as the test executable.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/registry_writer");
}

// Starts writers 1 and 2 with 300 records each and reads over and over while either is running;
// empty reads are skipped and only non-whole records count as mixed.
void ExpectNoMixedRecords(std::vector<int32_t> (*read)())
{
    constexpr int Records = 300;
    QProcess a, b;
    a.start(WriterProgram(), {QStringLiteral("--records"), QStringLiteral("1"), QString::number(Records)});
    b.start(WriterProgram(), {QStringLiteral("--records"), QStringLiteral("2"), QString::number(Records)});
    ASSERT_TRUE(a.waitForStarted() && b.waitForStarted());
    int mixed = 0;
    while (a.state() != QProcess::NotRunning || b.state() != QProcess::NotRunning) {
        const std::vector<int32_t> record = read();
        if (!record.empty() && !IsWhole(record))
            ++mixed;
        // Each wait lasts at most 1 ms, so the loop keeps reading while it polls both processes.
        a.waitForFinished(1);
        b.waitForFinished(1);
    }
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    EXPECT_EQ(mixed, 0);
    const std::vector<int32_t> last = ReadRecord();
    ASSERT_EQ(last.size(), 5u);
    EXPECT_TRUE(IsWhole(last));
    // The final record is the last one of whichever writer finished last: with Records at 300 that
    // is 100299 or 200299.
    EXPECT_TRUE(last[0] == 100000 + Records - 1 || last[0] == 200000 + Records - 1) << last[0];
}

// Two copies closing at once: the store holds one copy's whole record at every moment, never a mix,
// whether it is read in one transaction or in one use.
TEST_F(RegistryValues, TwoProcessesSavingRecordsAtOnceNeverMixThem)
{
    // Each way of reading gets its own pair of writers.
    for (const auto read : {ReadRecord, ReadRecordInOneUse})
        ExpectNoMixedRecords(read);
}


// Killed in the middle of its saves, a copy leaves its last whole record.
TEST_F(RegistryValues, AKilledSaverLeavesAWholeRecord)
{
    QProcess writer;
    // Writer 3 is asked for a million records, so it is still saving when it is killed.
    writer.start(WriterProgram(), {QStringLiteral("--records"), QStringLiteral("3"), QStringLiteral("1000000")});
    QByteArray out;
    // Waits up to 30 s for each chunk until at least 100 lines have been printed.
    while (out.count('\n') < 100 && writer.waitForReadyRead(30000))
        out += writer.readAllStandardOutput();
    ASSERT_GE(out.count('\n'), 100);
    writer.kill(); // SIGKILL
    writer.waitForFinished(10000);
    out += writer.readAllStandardOutput();
    const QList<QByteArray> lines = out.trimmed().split('\n');
    const std::vector<int32_t> record = ReadRecord();
    ASSERT_EQ(record.size(), 5u);
    EXPECT_TRUE(IsWhole(record)) << record[0] << " " << record[4];
    // The store must hold the record named on the last printed line or a later one, and values
    // from writer 3 start at 300000.
    EXPECT_GE(record[0], 300000 + lines.last().toInt());
}

} // namespace

namespace {

// Someone who opens the settings file with the sqlite3 shell reads the values in plain words.
TEST_F(RegistryValues, TheSettingsFileShowsReadableValues)
{
    ASSERT_EQ(SaveRegDWord(HKEY_CURRENT_USER, Base + QStringLiteral("\\WindowPosition"), QStringLiteral("Left"), 1500), Success);
    ASSERT_EQ(SaveRegDWord(HKEY_CURRENT_USER, Base, QStringLiteral("State"), -1), Success);
    ASSERT_EQ(SaveRegDWord(HKEY_CURRENT_USER, Base, QStringLiteral("Big"), INT_MAX), Success);
    ASSERT_EQ(SaveRegString(HKEY_CURRENT_USER, Base, QStringLiteral("Name"), QStringLiteral("Grüße")), Success);
    // The raw value has type 3, whose bytes are expected to show as the hex text "01AB".
    Put("Blob", 3, QByteArray("\x01\xAB", 2));
    // The store is closed first so that everything is in the file before a separate read-only
    // connection opens it.
    RegistryCloseStore();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(storeDir.filePath(QStringLiteral("registry.db"))).constData(), &db,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // Sorting by key then name fixes the order: Big, Blob, Name and State under Base, then the
    // WindowPosition subkey, whose key begins with Base's key and so sorts after it.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, name, value FROM settings ORDER BY key, name", -1, &stmt, nullptr),
              SQLITE_OK);
    QStringList rows;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        rows << QStringLiteral("%1|%2|%3")
                    .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
                         QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))),
                         QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2))));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // Keys are stored with the hive name in front of the path.
    const QString k = QStringLiteral("HKEY_CURRENT_USER\\") + Base;
    // Numbers are stored as decimal text, so -1 reads "-1" and INT_MAX reads "2147483647", and
    // text is stored as UTF-8.
    EXPECT_EQ(rows, QStringList({k + "|Big|2147483647", k + "|Blob|01AB", k + QString::fromUtf8("|Name|Grüße"),
                                 k + "|State|-1", k + "\\WindowPosition|Left|1500"}));
}

} // namespace
