/*
 * Tests COSInfo, which answers questions about the running system: screen colours, work area and
 * font size, default names read from a stored setup key, GUIDs, temporary paths, version numbers
 * and a few saved settings. Most cases replace the system's answers with a ScopedSysInfoAnswers
 * scope, so each case sees exactly the bits, dpi, release or names it sets. Errors COSInfo reports
 * reach the user as message boxes, which MsgBoxRecorder captures, so most cases also check that no
 * box appeared. Private helpers are reached through COSInfoTestAccess, which only forwards to
 * them.
 */
#include "support/COSInfo.h"

#include "platform/SysInfo.h"
#include "SysInfoTestSupport.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

// The class's private helpers, for the cases that only they show.
struct COSInfoTestAccess {
    // Forwards to COSInfo's private registry reader; the tests below show it returns an invalid
    // QVariant for a missing key or value and for types it does not handle.
    static QVariant RegistryGetKeyValue(HKEY hive, const QString& key, const QString& value)
    {
        return COSInfo::RegistryGetKeyValue(hive, key, value);
    }
    // Forwards to COSInfo's private text helper, which cuts a string at its first NUL.
    static QString TrimNulls(const QString& text) { return COSInfo::TrimNulls(text); }
};

namespace {

using testing_support::MsgBoxRecorder;

// The key that DefaultUserName and DefaultCompanyName read, from its values DefName and
// DefCompany.
const QByteArray SetupKey = "Software\\Microsoft\\MS Setup (ACME)\\User Info";

using Answers = testing_support::ScopedSysInfoAnswers;

// Creates the key if needed and stores one value of the given type; a failed ASSERT here returns
// from this helper only, so the calling test goes on.
void storeValue(const QByteArray& key, const QByteArray& name, uint32_t type, const QByteArray& data)
{
    HKEY h = 0;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, key, &h), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(h, name, 0, type, data.constData(), uint32_t(data.size())), ERROR_SUCCESS);
    RegCloseKey(h);
}

// The four raw bytes of v in the machine's byte order, as a REG_DWORD value holds them; -42 is
// read back as "-42".
QByteArray dword(int32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), sizeof v); }

// Exactly one box: error 6's text, the member's name as title and only an OK button.
void expectOverflowBox(const MsgBoxRecorder& boxes, const char* member)
{
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].Prompt, QStringLiteral("Error: 6. Overflow"));
    EXPECT_EQ(boxes.calls[0].Title, QString::fromLatin1(member));
    EXPECT_EQ(boxes.calls[0].Buttons, vb::vbOKOnly);
}

// Colours are 2 raised to bits times planes, as a 32-bit number: 1 bit on 4 planes gives 16, 30
// bits give 1073741824, and a product of 32 gives -1 rather than an overflow box.
TEST(COSInfoScreen, DisplayColorsFromBitsTimesPlanes)
{
    struct Case {
        int bits, planes;
        int32_t colors;
    };
    const Case cases[] = {
        {16, 1, 65536}, {24, 1, 16777216}, {32, 1, -1}, {8, 1, 256}, {1, 4, 16}, {16, 2, -1}, {30, 1, 1073741824},
    };
    COSInfo os;
    MsgBoxRecorder boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits * c.planes);
        vb::SysInfoAnswers a;
        a.bitsPerPixel = c.bits;
        a.planes = c.planes;
        Answers scope(a);
        EXPECT_EQ(os.DisplayColors(), c.colors);
    }
    EXPECT_TRUE(boxes.calls.empty());
}

// 2 to the 31st already exceeds int32's largest value, so 31, 48 and 64 bits each give 0 and one
// Overflow box titled DisplayColors.
TEST(COSInfoScreen, DisplayColorsBeyondThirtyTwoBitsIsAnOverflow)
{
    for (int bits : {31, 48, 64}) {
        SCOPED_TRACE(bits);
        vb::SysInfoAnswers a;
        a.bitsPerPixel = bits;
        Answers scope(a);
        MsgBoxRecorder boxes;
        EXPECT_EQ(COSInfo().DisplayColors(), 0);
        expectOverflowBox(boxes, "DisplayColors");
    }
}

// Only 120 dpi counts as large fonts; 119 and 144 do not.
TEST(COSInfoScreen, LargeFontsOnlyAtExactly120Dpi)
{
    COSInfo os;
    for (const auto& [dpi, large] : {std::pair{96, false}, {120, true}, {144, false}, {119, false}}) {
        SCOPED_TRACE(dpi);
        vb::SysInfoAnswers a;
        a.dpi = dpi;
        Answers scope(a);
        EXPECT_EQ(os.LargeFonts(), large);
    }
}

// The work area comes back in pixels, unchanged, each part fitting in 16 bits.
TEST(COSInfoScreen, WorkAreaInPixels)
{
    vb::SysInfoAnswers a;
    a.workArea = QRect(0, 32, 1920, 1048);
    Answers scope(a);
    int16_t left = -1, top = -1, width = -1, height = -1;
    MsgBoxRecorder boxes;
    COSInfo().GetWorkArea(left, top, width, height);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 32);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1048);
    EXPECT_TRUE(boxes.calls.empty());
}

// Width 40000 exceeds int16's 32767: left and top are already set to -100 and 5, while width and
// height keep the 1 they held before the overflow box.
TEST(COSInfoScreen, WorkAreaBeyond16BitsIsAnOverflowAfterWhatFitted)
{
    vb::SysInfoAnswers a;
    a.workArea = QRect(-100, 5, 40000, 700);
    Answers scope(a);
    int16_t left = 1, top = 1, width = 1, height = 1;
    MsgBoxRecorder boxes;
    COSInfo().GetWorkArea(left, top, width, height);
    expectOverflowBox(boxes, "GetWorkArea");
    EXPECT_EQ(left, -100);
    EXPECT_EQ(top, 5);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
}

// The setup key is deleted before and after each case, so each starts with no key and leaves none
// behind.
class COSInfoSetupKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegDeleteKeyA(HKEY_CURRENT_USER, SetupKey);
    }
    void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, SetupKey); }
};

TEST_F(COSInfoSetupKey, MissingKeyOrValueGivesEmptyNames)
{
    MsgBoxRecorder boxes;
    COSInfo os;
    EXPECT_EQ(os.DefaultUserName(), QString());
    EXPECT_EQ(os.DefaultCompanyName(), QString());
    HKEY h = 0;
    // Reading must leave no key behind, or the next case would find one.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, SetupKey, 0, KEY_QUERY_VALUE, &h), ERROR_FILE_NOT_FOUND)
        << "reading must not create the key";
    // With only DefCompany stored, the company name comes back and the user name stays empty.
    storeValue(SetupKey, "DefCompany", REG_SZ, "Acme Ltd");
    EXPECT_EQ(os.DefaultUserName(), QString());
    EXPECT_EQ(os.DefaultCompanyName(), QStringLiteral("Acme Ltd"));
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(COSInfoSetupKey, NamesAsStoredByType)
{
    struct Case {
        const char* what;
        uint32_t type;
        QByteArray data;
        QString name;
    };
    // Text is cut at its first NUL, a DWORD becomes its decimal text, binary data is read as text
    // up to its NUL, and expandable, multiple and eight-byte values give an empty name.
    const Case cases[] = {
        {"text", REG_SZ, "Ann Example", QStringLiteral("Ann Example")},
        {"text with its NUL and more", REG_SZ, QByteArray("Ann\0junk", 8), QStringLiteral("Ann")},
        {"non-ASCII text", REG_SZ, "Zo\xC3\xAB", QStringLiteral(u"Zo\u00EB")},
        {"empty text", REG_SZ, "", QString()},
        {"number", REG_DWORD, dword(-42), QStringLiteral("-42")},
        {"binary", REG_BINARY, QByteArray("Ann\0", 4), QStringLiteral("Ann")},
        {"expandable text", REG_EXPAND_SZ, "%USER%", QString()},
        {"multiple texts", REG_MULTI_SZ, QByteArray("a\0b\0\0", 5), QString()},
        {"eight-byte number", REG_QWORD, QByteArray(8, '\1'), QString()},
    };
    MsgBoxRecorder boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites DefName, so only that case's value is read.
        storeValue(SetupKey, "DefName", c.type, c.data);
        EXPECT_EQ(COSInfo().DefaultUserName(), c.name);
    }
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(COSInfoSetupKey, KeyValuesAsTheReaderGivesThem)
{
    using Access = COSInfoTestAccess;
    storeValue(SetupKey, "expand", REG_EXPAND_SZ, "%HOME%\\x");
    storeValue(SetupKey, "multi", REG_MULTI_SZ, QByteArray("one\0two\0\0", 9));
    storeValue(SetupKey, "binary", REG_BINARY, QByteArray("\x01\x02\x03", 3));
    storeValue(SetupKey, "emptyBinary", REG_BINARY, QByteArray());
    storeValue(SetupKey, "emptyText", REG_SZ, QByteArray());
    storeValue(SetupKey, "number", REG_DWORD, dword(7));
    storeValue(SetupKey, "shortNumber", REG_DWORD, QByteArray("\x05", 1));

    auto read = [&](const char* name) {
        return Access::RegistryGetKeyValue(HKEY_CURRENT_USER, QString::fromLatin1(SetupKey), QString::fromLatin1(name));
    };
    // Expandable and multiple texts, empty binary data and a missing value all give an invalid
    // QVariant, not an empty one.
    EXPECT_FALSE(read("expand").isValid());
    EXPECT_FALSE(read("multi").isValid());
    EXPECT_FALSE(read("emptyBinary").isValid());
    EXPECT_FALSE(read("missing").isValid());
    // Binary data comes with one NUL more than was stored.
    EXPECT_EQ(read("binary").toByteArray(), QByteArray("\x01\x02\x03\0", 4));
    // Empty text, unlike empty binary data, is a valid QString.
    const QVariant emptyText = read("emptyText");
    EXPECT_EQ(emptyText.typeId(), QMetaType::QString);
    EXPECT_EQ(emptyText.toString(), QString());
    EXPECT_EQ(read("number").typeId(), QMetaType::Int);
    EXPECT_EQ(read("number").toInt(), 7);
    // A DWORD stored in one byte still reads as the number 5.
    EXPECT_EQ(read("shortNumber").toInt(), 5);
    EXPECT_FALSE(Access::RegistryGetKeyValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Nothing\\Here"),
                                             QStringLiteral("x"))
                     .isValid());
}

// Everything from the first NUL on is dropped, while trailing blanks stay; a leading NUL gives an
// empty string.
TEST(COSInfoText, TrimNullsCutsAtTheFirstNul)
{
    const std::pair<QString, QString> cases[] = {
        {QString(), QString()},
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QString(QChar(0)) + QStringLiteral("after"), QString()},
        {QStringLiteral("one") + QChar(0) + QStringLiteral("two") + QChar(0), QStringLiteral("one")},
        {QStringLiteral("blanks   ") + QChar(0), QStringLiteral("blanks   ")},
    };
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(COSInfoTestAccess::TrimNulls(text), trimmed);
}

TEST(COSInfoIdentifiers, GuidIsBracedUpperCaseAndNew)
{
    // 38 characters: 32 upper-case hex digits in groups of 8-4-4-4-12, four dashes and two braces.
    const QRegularExpression form(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    COSInfo os;
    std::set<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString id = os.GUID();
        ASSERT_EQ(id.size(), 38);
        ASSERT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // All 1000 GUIDs are distinct.
    EXPECT_EQ(seen.size(), 1000u);
}

// Uses the private folder prepared by TempBaseTest, with the trailing slash that TempPath's answer
// carries.
class COSInfoTemp : public testing_support::TempBaseTest {
protected:
    QString folder;
    void SetUp() override
    {
        TempBaseTest::SetUp();
        folder = QString::fromUtf8(privateFolder) + QLatin1Char('/');
    }
};

TEST_F(COSInfoTemp, TempPathIsTheUsersPrivateFolder)
{
    MsgBoxRecorder boxes;
    EXPECT_EQ(COSInfo().TempPath(), folder);
    struct stat st{};
    // lstat checks the folder itself rather than anything a link would point to; only its owner
    // may enter it.
    ASSERT_EQ(::lstat(folder.toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(COSInfoTemp, TempFileGivesTheSameUncreatedNameEveryTime)
{
    COSInfo os;
    MsgBoxRecorder boxes;
    const QString name = os.TempFile(QStringLiteral("qvsession"));
    // The first three characters of the prefix, then "1.TMP"; the same name on each call, and no
    // file is made.
    EXPECT_EQ(name, folder + QStringLiteral("qvs1.TMP"));
    EXPECT_EQ(os.TempFile(QStringLiteral("qvsession")), name);
    EXPECT_FALSE(QFileInfo::exists(name));
    EXPECT_EQ(os.TempFile(QStringLiteral("ab")), folder + QStringLiteral("ab1.TMP"));
    EXPECT_EQ(os.TempFile(QString()), folder + QStringLiteral("1.TMP"));
    // Three characters, whatever their size in bytes, a character outside the 16-bit range too.
    EXPECT_EQ(os.TempFile(QStringLiteral("äöüß")), folder + QStringLiteral("äöü1.TMP"));
    // Characters are counted as whole characters, not bytes or 16-bit units, so "a😀€z" keeps
    // "a😀€".
    EXPECT_EQ(os.TempFile(QStringLiteral("a😀€z")), folder + QStringLiteral("a😀€1.TMP"));
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(COSInfoTemp, TempFileNeverNamesAPlaceOutsideTheFolder)
{
    COSInfo os;
    // A prefix holding a path separator gives no name at all.
    EXPECT_EQ(os.TempFile(QStringLiteral("../etc")), QString());
    EXPECT_EQ(os.TempFile(QStringLiteral("a/b")), QString());
}

TEST_F(COSInfoTemp, NoTemporaryFolderGivesEmptyNamesNotBlanks)
{
    // Under a base that is not a folder nothing private can be made.
    QFile plain(base.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // TMPDIR names a plain file, under which no private folder can be made.
    qputenv("TMPDIR", plain.fileName().toUtf8());
    MsgBoxRecorder boxes;
    COSInfo os;
    // Empty strings, not blanks, and no box.
    EXPECT_EQ(os.TempPath(), QString());
    EXPECT_EQ(os.TempFile(QStringLiteral("abc")), QString());
    EXPECT_TRUE(boxes.calls.empty());
}

TEST(COSInfoVersion, VersionAndBuildFromTheRelease)
{
    struct Case {
        const char* release;
        int32_t major, minor, build;
    };
    // The release's first three numbers give major, minor and build; the build keeps its low 15
    // bits, so 40000 gives 7232 and 32768 gives 0.
    const Case cases[] = {
        {"6.8.12-generic", 6, 8, 12},
        {"10.0.40000", 10, 0, 40000 & 32767},
        // A build with a version in its high word (0x040A0ACE) keeps only its low 15 bits.
        {"4.10.67766990", 4, 10, 2766},
        {"5.4.32767", 5, 4, 32767},
        {"5.4.32768", 5, 4, 0},
    };
    COSInfo os;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release);
        vb::SysInfoAnswers a;
        a.kernelRelease = QByteArray(c.release);
        a.systemName = QByteArray("Example OS 1.0");
        Answers scope(a);
        EXPECT_EQ(os.OSMajorVersion(), c.major);
        EXPECT_EQ(os.OSMinorVersion(), c.minor);
        EXPECT_EQ(os.OSBuild(), c.build);
        EXPECT_EQ(os.OSAdditional(), QStringLiteral("Example OS 1.0"));
        // WindowsType is 2 for each release shown.
        EXPECT_EQ(os.WindowsType(), 2);
    }
}

// A distribution name longer than the version record's 127 bytes is cut between whole characters:
// never inside one, which would end the name in a replacement character.
TEST(COSInfoVersion, ALongSystemNameIsCutBetweenCharacters)
{
    const QByteArray e = "\xC3\xA9", euro = "\xE2\x82\xAC", smile = "\xF0\x9F\x98\x80";
    // 126 letters plus two-byte é make 128 bytes, so é goes; 125 letters plus é fit exactly in 127
    // and é stays; 100 é make 200 bytes, of which 63 whole é (126 bytes) are kept.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {QByteArray(126, 'a') + e, QByteArray(126, 'a')},
        {QByteArray(125, 'a') + euro, QByteArray(125, 'a')},
        {QByteArray(124, 'a') + smile + "b", QByteArray(124, 'a')},
        {QByteArray(125, 'a') + e + "b", QByteArray(125, 'a') + e},
        {QByteArray(123, 'a') + smile + smile, QByteArray(123, 'a') + smile},
        {e.repeated(100), e.repeated(63)},
    };
    COSInfo os;
    for (const auto& [name, kept] : cases) {
        SCOPED_TRACE(name.size());
        vb::SysInfoAnswers a;
        a.systemName = name;
        Answers scope(a);
        EXPECT_EQ(os.OSAdditional().toStdString(), kept.toStdString());
    }
}

TEST(COSInfoSettings, LetIsReadBackByTheNextGet)
{
    // Deleting the saved parameters first gives the defaults: beep on, screen saver on, time-out
    // 600.
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Quorvane\\SystemParameters");
    MsgBoxRecorder boxes;
    COSInfo os;
    EXPECT_TRUE(os.Beep());
    os.Beep(false);
    // A new COSInfo reads the false that the other one stored, so settings outlive the object.
    EXPECT_FALSE(COSInfo().Beep());
    os.Beep(true);
    EXPECT_TRUE(os.Beep());

    EXPECT_TRUE(os.ScreenSaverActive());
    os.ScreenSaverActive(false);
    EXPECT_FALSE(os.ScreenSaverActive());

    EXPECT_EQ(os.ScreenSaverTimeout(), 600);
    os.ScreenSaverTimeout(120);
    EXPECT_EQ(os.ScreenSaverTimeout(), 120);
    // A time-out the system refuses leaves the last one.
    os.ScreenSaverTimeout(-5);
    // Neither -5 nor 0 is accepted, so 120 stays.
    os.ScreenSaverTimeout(0);
    EXPECT_EQ(os.ScreenSaverTimeout(), 120);
    EXPECT_TRUE(boxes.calls.empty());
}

TEST(COSInfoNames, NamesFoldersAndLanguageOfThisSystem)
{
    vb::SysInfoAnswers a;
    a.computerName = QByteArray("deskbox");
    a.userName = QByteArray("ann");
    // The locale de_AT is reported by its language's English name, German.
    a.localeName = QStringLiteral("de_AT");
    Answers scope(a);
    MsgBoxRecorder boxes;
    COSInfo os;
    EXPECT_EQ(os.ComputerName(), QStringLiteral("deskbox"));
    // Renaming is not allowed here: nothing changes and nothing is shown.
    os.ComputerName(QStringLiteral("other"));
    EXPECT_EQ(os.ComputerName(), QStringLiteral("deskbox"));
    EXPECT_EQ(os.UserName(), QStringLiteral("ann"));
    EXPECT_EQ(os.Language(), QStringLiteral("German"));
    EXPECT_EQ(os.SystemDirectory(), QString::fromLatin1(vb::SystemFolder));
    EXPECT_EQ(os.WindowsDirectory(), QString::fromLatin1(vb::WindowsFolder));
    EXPECT_FALSE(os.CurrentHardwareProfile().isEmpty());
    EXPECT_TRUE(boxes.calls.empty());
}

// Against the real system, with no answers replaced: each answer must be plausible and no box may
// appear.
TEST(COSInfoNames, AnswersOfThisSystemComeWithoutErrors)
{
    MsgBoxRecorder boxes;
    COSInfo os;
    EXPECT_FALSE(os.UserName().isEmpty());
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_EQ(os.ComputerName(), QString::fromUtf8(host));
    EXPECT_GT(os.OSMajorVersion(), 0);
    EXPECT_NE(os.DisplayColors(), 0);
    EXPECT_FALSE(os.Language().trimmed().isEmpty());
    int16_t left = 0, top = 0, width = 0, height = 0;
    os.GetWorkArea(left, top, width, height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_TRUE(boxes.calls.empty());
}

} // namespace
