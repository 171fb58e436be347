/*
 * Answers Windows-style system queries (version, computer and user names, folders, screens, system
 * parameters, locale, GUIDs) from the Linux host and Qt. Most queries first look at an override in
 * the shared SysInfoAnswers, which SetSysInfoAnswers installs or swaps, and ask the system only
 * when that field is unset. A failing call goes through fail, which records a per-thread code for
 * GetLastError and returns 0. Calls that fill a caller's buffer write only a whole text with its
 * NUL, and otherwise report the size needed. Fixed fields are cut between characters. System
 * parameters persist as DWORD values under one registry key.
 */
#include "platform/SysInfo.h"

#include "platform/Strings.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QRandomGenerator>
#include <QScreen>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace vb {

namespace {

// thread_local, so each thread reads back only its own failures.
thread_local int32_t lastError = ERROR_SUCCESS;

BOOL fail(int32_t code)
{
    lastError = code;
    return 0;
}

SysInfoAnswers& answers()
{
    static SysInfoAnswers a;
    return a;
}

// Copies text and its NUL when both fit in size bytes.
bool copyOut(const QByteArray& text, char* buffer, uint32_t size)
{
    // The sum is taken in 64 bits so that it cannot wrap. For example, "host" needs size 5; with
    // size 4 nothing is written and false is returned.
    if (!buffer || uint64_t(text.size()) + 1 > size)
        return false;
    std::memcpy(buffer, text.constData(), size_t(text.size()));
    buffer[text.size()] = '\0';
    return true;
}

// Copies as many whole characters as fit in size - 1 bytes, and a NUL, into a fixed field.
template <size_t N>
void copyField(char (&field)[N], const QByteArray& text)
{
    // Passing the text's own length as the character limit leaves only the byte limit in force: at
    // most N - 1 bytes, cut at a character start. The memset then zeroes the tail, NUL included.
    const QByteArray fits = prefixCharacters(text, text.size(), qsizetype(N - 1));
    std::memcpy(field, fits.constData(), size_t(fits.size()));
    std::memset(field + fits.size(), 0, N - size_t(fits.size()));
}

// ---- Version ----

QByteArray kernelRelease()
{
    if (answers().kernelRelease)
        return *answers().kernelRelease;
    utsname u{};
    return ::uname(&u) == 0 ? QByteArray(u.release) : QByteArray();
}

// The release's leading numbers, "6.8.0-45-generic" -> 6, 8, 0.
void releaseNumbers(const QByteArray& release, uint32_t (&numbers)[3])
{
    int index = 0;
    uint64_t value = 0;
    bool inNumber = false;
    for (char c : release) {
        if (c >= '0' && c <= '9') {
            // Saturates at UINT32_MAX, so a long run of digits cannot overflow.
            value = std::min<uint64_t>(value * 10 + uint64_t(c - '0'), UINT32_MAX);
            inNumber = true;
            continue;
        }
        // A separator with no digits before it (a leading letter, or "6..") ends the scan. Numbers
        // not reached keep the caller's values.
        if (!inNumber)
            break;
        numbers[index++] = uint32_t(value);
        value = 0;
        inNumber = false;
        // Only a dot leads to a further number. "6.8.0-45" stops at '-' after storing 6, 8 and 0,
        // and "5.15" stores 15 after the loop ends.
        if (c != '.' || index == 3)
            return;
    }
    if (inNumber && index < 3)
        numbers[index] = uint32_t(value);
}

QByteArray osReleaseValue(const QByteArray& key)
{
    // Only the first file that opens is read. The second is tried only when the first cannot be
    // opened, not when it lacks the key.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile f(QString::fromLatin1(path));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray prefix = key + '=';
        // A small text file; a huge one is not os-release.
        for (const QByteArray& line : f.read(64 * 1024).split('\n')) {
            if (!line.startsWith(prefix))
                continue;
            QByteArray value = line.mid(prefix.size()).trimmed();
            // Matching quotes are stripped: NAME="Example OS 1" gives Example OS 1. A quote on
            // only one side stays.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            // Undoes the backslash escapes for a double quote, a backslash, a dollar sign and a
            // backquote.
            value.replace("\\\"", "\"").replace("\\\\", "\\").replace("\\$", "$").replace("\\`", "`");
            return value;
        }
        return {};
    }
    return {};
}

QByteArray systemName()
{
    if (answers().systemName)
        return *answers().systemName;
    return osReleaseValue("PRETTY_NAME");
}

// ---- Names ----

QByteArray computerName()
{
    if (answers().computerName)
        return *answers().computerName;
    char name[256] = {};
    // One byte less than the array, so that a truncated name still ends in the zeroed last byte.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return QByteArray(name);
}

QByteArray userName()
{
    if (answers().userName)
        return *answers().userName;
    // The effective user's password entry comes first; then LOGNAME, and USER only when LOGNAME is
    // empty.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QByteArray(pw->pw_name);
    QByteArray name = qgetenv("LOGNAME");
    return name.isEmpty() ? qgetenv("USER") : name;
}

QByteArray firstLine(const char* path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Whitespace and the line break are trimmed; an unreadable file gives empty.
    return f.readLine(256).trimmed();
}

// ---- Folders ----

uint32_t folderOut(const char* folder, char* buffer, uint32_t size)
{
    const QByteArray text(folder);
    // As with Windows: on success the length without the NUL, and otherwise the size needed with
    // it. A 10-byte folder gives 10, or 11 when the buffer is too small.
    if (!copyOut(text, buffer, size))
        return uint32_t(text.size()) + 1;
    return uint32_t(text.size());
}

QByteArray tempBase()
{
    QByteArray base = qgetenv("TMPDIR");
    // Only an absolute TMPDIR is used. A relative or empty one gives "/tmp", and "/var/tmp//"
    // loses its trailing slashes.
    if (!base.startsWith('/'))
        base = "/tmp";
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    // The root becomes empty, so that joining "/quorvane-" onto it gives no double slash.
    return base == "/" ? QByteArray() : base;
}

// A real folder (a link is not followed), owned by us and closed to group and others.
bool isPrivateFolder(const QByteArray& path)
{
    // O_NOFOLLOW refuses a link in the last place. fstat on the descriptor then checks the very
    // folder that was opened, not whatever the name points to later.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st{};
    // Any group or other bit (mask 077) makes the folder unfit.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
                    (st.st_mode & 077) == 0;
    ::close(fd);
    return ok;
}

// The folder that stands in for a planted or foreign one, for the rest of the process.
struct Fallback {
    // The temp base the fallback was made under; a changed TMPDIR makes it stale.
    QByteArray base;
    // The folder mkdtemp created.
    QByteArray folder;
};

Fallback& fallback()
{
    static Fallback f;
    return f;
}

QByteArray privateTempFolder()
{
    const QByteArray base = tempBase();
    const QByteArray uid = QByteArray::number(::geteuid());
    // For example, base /tmp and uid 1000 give /tmp/quorvane-1000.
    const QByteArray folder = base + "/quorvane-" + uid;
    // When mkdir fails because the name exists, the check below decides whether the existing
    // folder can be used.
    if (::mkdir(folder.constData(), 0700) == 0) {
        // The umask may have taken the owner's own rights; the folder is new and ours.
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            ::fchmod(fd, 0700);
            ::close(fd);
        }
    }
    if (isPrivateFolder(folder))
        return folder;

    // Someone else's name stands there (a link, a folder of another user, or one open to others):
    // never use it, make one nobody can have planted.
    Fallback& f = fallback();
    // The earlier fallback is reused only while the base is unchanged and the folder is still
    // private, so one process does not create a new folder on every call.
    if (f.base == base && isPrivateFolder(f.folder))
        return f.folder;
    QByteArray pattern = folder + ".XXXXXX";
    // mkdtemp replaces the X's and creates the folder with mode 0700. On failure the empty result
    // makes GetTempPathA report ERROR_ACCESS_DENIED.
    if (!::mkdtemp(pattern.data()))
        return {};
    f = {base, pattern};
    return pattern;
}

// ---- Screen ----

QScreen* screenOf(HDC hdc)
{
    if (!qGuiApp)
        return nullptr;
    const auto screens = QGuiApplication::screens();
    // An HDC is a 1-based index into Qt's screen list, as GetDC makes it; 0 or an index out of
    // range gives no screen.
    return hdc >= 1 && hdc <= screens.size() ? screens.at(hdc - 1) : nullptr;
}

QRect workArea()
{
    if (answers().workArea)
        return *answers().workArea;
    QScreen* s = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return s ? s->availableGeometry() : QRect();
}

// ---- System parameters ----

const QByteArray ParametersKey = "Software\\Quorvane\\SystemParameters";

// The default stands in for a missing key or value, a wrong type or size, and a value below
// `lowest`.
int32_t storedNumber(const char* name, int32_t defaultValue, int32_t lowest)
{
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, ParametersKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return defaultValue;
    int32_t value = 0;
    uint32_t type = 0;
    uint32_t size = sizeof value;
    const int32_t rc = RegQueryValueExA(key, name, nullptr, &type, &value, &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value || value < lowest)
        return defaultValue;
    return value;
}

BOOL storeNumber(const char* name, int32_t value)
{
    HKEY key = 0;
    // RegCreateKeyA opens the key, or creates it on the first store.
    int32_t rc = RegCreateKeyA(HKEY_CURRENT_USER, ParametersKey, &key);
    if (rc != ERROR_SUCCESS)
        return fail(rc);
    rc = RegSetValueExA(key, name, 0, REG_DWORD, &value, sizeof value);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? 1 : fail(rc);
}

// Links a pair of SPI get and set actions to the name their value is stored under.
struct Parameter {
    uint32_t get;
    uint32_t set;
    const char* name;
    int32_t defaultValue;
    int32_t lowest; // smaller stored or given values are refused
    bool flag;      // a set stores 1 for any nonzero value
};

// For example, ScreenSaveTimeOut reads as 600 until a value of 1 or more is stored, and 0 is
// refused.
constexpr Parameter Parameters[] = {
    {SPI_GETBEEP, SPI_SETBEEP, "Beep", 1, 0, true},
    {SPI_GETSCREENSAVEACTIVE, SPI_SETSCREENSAVEACTIVE, "ScreenSaveActive", 1, 0, true},
    {SPI_GETSCREENSAVETIMEOUT, SPI_SETSCREENSAVETIMEOUT, "ScreenSaveTimeOut", 600, 1, false},
};

// ---- Locale ----

QLocale userLocale()
{
    return answers().localeName ? QLocale(*answers().localeName) : QLocale::system();
}

} // namespace

int32_t GetLastError() { return lastError; }

BOOL GetVersionExA(OSVERSIONINFOA* info)
{
    // Windows callers set the size field first; any other size is refused.
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
        return fail(ERROR_INSUFFICIENT_BUFFER);
    uint32_t numbers[3] = {0, 0, 0};
    releaseNumbers(kernelRelease(), numbers);
    info->dwMajorVersion = numbers[0];
    info->dwMinorVersion = numbers[1];
    info->dwBuildNumber = numbers[2];
    // The kernel release fills the version numbers, and os-release's pretty name goes into
    // szCSDVersion.
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    copyField(info->szCSDVersion, systemName());
    return 1;
}

BOOL GetComputerNameA(char* buffer, uint32_t* size)
{
    if (!size)
        return fail(ERROR_INVALID_PARAMETER);
    const QByteArray name = computerName();
    // On success *size is the length without the NUL; when the buffer is too small, it is the size
    // needed with it. "box" with *size 3 gives 4 and ERROR_BUFFER_OVERFLOW.
    if (!copyOut(name, buffer, *size)) {
        *size = uint32_t(name.size()) + 1;
        return fail(ERROR_BUFFER_OVERFLOW);
    }
    *size = uint32_t(name.size());
    return 1;
}

BOOL SetComputerNameA(const QByteArray&) { return fail(ERROR_ACCESS_DENIED); }

BOOL GetUserNameA(char* buffer, uint32_t* size)
{
    if (!size)
        return fail(ERROR_INVALID_PARAMETER);
    const QByteArray name = userName();
    // Unlike the computer name, *size includes the NUL whether the copy fits or not.
    const bool fits = copyOut(name, buffer, *size);
    *size = uint32_t(name.size()) + 1;
    return fits ? 1 : fail(ERROR_INSUFFICIENT_BUFFER);
}

BOOL GetCurrentHwProfileA(HW_PROFILE_INFOA* info)
{
    if (!info)
        return fail(ERROR_INVALID_PARAMETER);
    info->dwDockInfo = 0;
    const QByteArray id = firstLine("/etc/machine-id");
    // fromHex skips characters that are not hex digits. Encoding the bytes again and comparing
    // with the lower-cased id catches such an id.
    const QByteArray bytes = QByteArray::fromHex(id);
    // 32 hexadecimal digits, or nothing usable.
    const QUuid uuid = id.size() == 32 && bytes.toHex() == id.toLower() ? QUuid::fromRfc4122(bytes) : QUuid();
    // Upper case in braces; an unusable id yields the null UUID's text.
    copyField(info->szHwProfileGuid, uuid.toString(QUuid::WithBraces).toUpper().toLatin1());
    const QByteArray model = firstLine("/sys/class/dmi/id/product_name");
    // "Default" when the firmware gives no product name.
    copyField(info->szHwProfileName, model.isEmpty() ? QByteArray("Default") : model);
    return 1;
}

uint32_t GetSystemDirectoryA(char* buffer, uint32_t size) { return folderOut(SystemFolder, buffer, size); }

uint32_t GetWindowsDirectoryA(char* buffer, uint32_t size) { return folderOut(WindowsFolder, buffer, size); }

uint32_t GetTempPathA(uint32_t bufferLength, char* buffer)
{
    const QByteArray folder = privateTempFolder();
    if (folder.isEmpty())
        return uint32_t(fail(ERROR_ACCESS_DENIED));
    // The trailing separator matches the Windows form. The returned count follows the same rule as
    // folderOut.
    const QByteArray text = folder + '/';
    if (!copyOut(text, buffer, bufferLength))
        return uint32_t(text.size()) + 1;
    return uint32_t(text.size());
}

uint32_t GetTempFileNameA(const QByteArray& pathName, const QByteArray& prefix, uint32_t unique,
                          char* tempFileName, uint32_t bufferSize)
{
    // The folder ends at the first NUL, as it would in a C string.
    QByteArray folder = pathName.left(pathName.indexOf('\0') < 0 ? pathName.size() : pathName.indexOf('\0'));
    if (folder.isEmpty())
        return uint32_t(fail(ERROR_INVALID_PARAMETER));
    if (!folder.endsWith('/'))
        folder += '/';
    const qsizetype nul = prefix.indexOf('\0');
    // At most three characters of the prefix, cut between characters.
    const QByteArray start = prefixCharacters(nul < 0 ? prefix : prefix.left(nul), 3);
    // The name must stay inside the folder it was asked for.
    if (start.contains('/'))
        return uint32_t(fail(ERROR_INVALID_NAME));
    auto nameFor = [&](uint32_t number) {
        // For example, folder /tmp/, prefix "abc" and number 0x1f give /tmp/abc1F.TMP.
        return folder + start + QByteArray::number(number, 16).toUpper() + ".TMP";
    };

    // With a nonzero unique value only the name is built: no file is created, and that value is
    // returned.
    if (unique != 0) {
        if (!copyOut(nameFor(unique), tempFileName, bufferSize))
            return uint32_t(fail(ERROR_BUFFER_OVERFLOW));
        return unique;
    }
    // Numbers from a random start, so that two programs rarely try the same ones.
    const uint32_t first = QRandomGenerator::global()->bounded(1u, 0x10000u);
    for (uint32_t i = 0; i < 0xFFFF; ++i) {
        // Walks all of 1 to 0xFFFF once, wrapping. A start of 0xFFFF tries 0xFFFF, then 1, then 2.
        const uint32_t number = (first - 1 + i) % 0xFFFF + 1;
        const QByteArray name = nameFor(number);
        // The name's length changes with its hex digits, so the size is checked on every try.
        if (uint64_t(name.size()) + 1 > bufferSize)
            return uint32_t(fail(ERROR_BUFFER_OVERFLOW));
        // O_EXCL creates only a file that is new, and O_NOFOLLOW refuses a link; the file is left
        // empty with mode 0600.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            copyOut(name, tempFileName, bufferSize);
            return number;
        }
        // Any error other than an existing name ends the search; a missing folder reports
        // ERROR_FILE_NOT_FOUND.
        if (errno != EEXIST)
            return uint32_t(fail(errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED));
    }
    // Every one of the 0xFFFF names is taken.
    return uint32_t(fail(ERROR_FILE_EXISTS));
}

HDC GetDC(QWidget* hwnd)
{
    if (!qGuiApp)
        return 0;
    // The widget's screen when it has one, else the primary screen; the result is its index plus
    // one.
    QScreen* s = hwnd && hwnd->screen() ? hwnd->screen() : QGuiApplication::primaryScreen();
    const qsizetype index = QGuiApplication::screens().indexOf(s);
    return index < 0 ? 0 : HDC(index + 1);
}

int32_t ReleaseDC(QWidget*, HDC hdc) { return hdc != 0 ? 1 : 0; }

int32_t GetDeviceCaps(HDC hdc, int32_t index)
{
    QScreen* s = screenOf(hdc);
    if (!s)
        return 0;
    const SysInfoAnswers& a = answers();
    switch (index) {
    case HORZRES: return s->geometry().width();
    case VERTRES: return s->geometry().height();
    // Overrides in the answers take precedence over what the screen reports.
    case BITSPIXEL: return a.bitsPerPixel ? *a.bitsPerPixel : s->depth();
    case PLANES: return a.planes ? *a.planes : 1;
    case LOGPIXELSX: return a.dpi ? *a.dpi : int32_t(std::lround(s->logicalDotsPerInchX()));
    case LOGPIXELSY: return a.dpi ? *a.dpi : int32_t(std::lround(s->logicalDotsPerInchY()));
    default: return 0;
    }
}

BOOL SystemParametersInfoA(uint32_t uiAction, uint32_t uiParam, void* pvParam, uint32_t)
{
    if (uiAction == SPI_GETWORKAREA) {
        if (!pvParam)
            return fail(ERROR_INVALID_PARAMETER);
        const QRect r = workArea();
        auto* rect = static_cast<RECT*>(pvParam);
        *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        return 1;
    }
    for (const Parameter& p : Parameters) {
        if (uiAction == p.get) {
            if (!pvParam)
                return fail(ERROR_INVALID_PARAMETER);
            *static_cast<int32_t*>(pvParam) = storedNumber(p.name, p.defaultValue, p.lowest);
            return 1;
        }
        if (uiAction == p.set) {
            // Flags store 1 for any nonzero value.
            if (p.flag)
                return storeNumber(p.name, uiParam != 0 ? 1 : 0);
            // Values above INT32_MAX are refused before the cast, and so are values below
            // `lowest`.
            if (uiParam > uint32_t(INT32_MAX) || int32_t(uiParam) < p.lowest)
                return fail(ERROR_INVALID_PARAMETER);
            return storeNumber(p.name, int32_t(uiParam));
        }
    }
    return fail(ERROR_INVALID_PARAMETER);
}

LCID GetUserDefaultLCID() { return LOCALE_USER_DEFAULT; }

int32_t GetLocaleInfoA(LCID locale, uint32_t lcType, char* lpLCData, int32_t cchData)
{
    if (locale != LOCALE_USER_DEFAULT && locale != LOCALE_SYSTEM_DEFAULT)
        return fail(ERROR_INVALID_PARAMETER);
    if (cchData < 0 || (cchData > 0 && !lpLCData))
        return fail(ERROR_INVALID_PARAMETER);
    const QLocale l = userLocale();
    QByteArray text;
    switch (lcType) {
    case LOCALE_SENGLANGUAGE:
        // The plain C locale speaks English.
        text = (l.language() == QLocale::C ? QLocale::languageToString(QLocale::English)
                                           : QLocale::languageToString(l.language()))
                   .toUtf8();
        break;
    case LOCALE_SENGCOUNTRY: text = QLocale::territoryToString(l.territory()).toUtf8(); break;
    default: return fail(ERROR_INVALID_FLAGS);
    }
    // The count is in bytes of UTF-8 and includes the NUL; a cchData of 0 asks for this size only.
    const int32_t needed = int32_t(text.size()) + 1;
    if (cchData == 0)
        return needed;
    // A buffer that is too small receives nothing, and the call returns 0.
    if (!copyOut(text, lpLCData, uint32_t(cchData)))
        return fail(ERROR_INSUFFICIENT_BUFFER);
    return needed;
}

HRESULT CoCreateGuid(GUID* guid)
{
    if (!guid)
        return E_INVALIDARG;
    const QUuid u = QUuid::createUuid();
    guid->Data1 = u.data1;
    guid->Data2 = u.data2;
    guid->Data3 = u.data3;
    std::memcpy(guid->Data4, u.data4, sizeof guid->Data4);
    return S_OK;
}

SysInfoAnswers SetSysInfoAnswers(SysInfoAnswers a)
{
    // Returns the previous answers so that a caller can put them back.
    SysInfoAnswers previous = std::move(answers());
    answers() = std::move(a);
    return previous;
}

} // namespace vb
