// The program started as the user starts it, where it cannot show a window: it says why in one
// line and ends with status 1, having written nothing.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// A display number that no X server on this machine answers: neither its socket file nor its
// abstract socket exists.
QByteArray UnusedDisplay()
{
    QFile sockets(QStringLiteral("/proc/net/unix"));
    const QByteArray inUse = sockets.open(QIODevice::ReadOnly) ? sockets.readAll() : QByteArray();
    for (int n = 4321;; ++n) {
        const QByteArray socket = "/tmp/.X11-unix/X" + QByteArray::number(n);
        if (!QFile::exists(QString::fromLatin1(socket)) && !inUse.contains("@" + socket + "\n"))
            return ":" + QByteArray::number(n);
    }
}

// An X display of the test's own (Xvfb) for as long as it lives; Name() is empty where it did not
// start.
class PrivateDisplay {
public:
    PrivateDisplay()
    {
        // Xvfb picks a free display number and writes it to the descriptor given once it answers.
        server.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server.waitForStarted(5000))
            return;
        while (!server.canReadLine() && server.waitForReadyRead(10000)) {}
        if (server.canReadLine())
            name = ":" + server.readLine().trimmed();
    }
    ~PrivateDisplay()
    {
        server.kill();
        server.waitForFinished(5000);
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    QByteArray Name() const { return name; }

private:
    QProcess server;
    QByteArray name;
};

// Only a display that cannot be reached is blamed on DISPLAY; any other failure to start the
// window system says so with Qt's own reason, which names the plugin.
TEST(ProgramStart, WhereNoWindowCanBeShownItSaysWhyInOneLineAndEndsWithStatusOne)
{
    using testing::AllOf;
    using testing::EndsWith;
    using testing::HasSubstr;
    using testing::Not;
    using testing::StartsWith;
    const QByteArray unused = UnusedDisplay();
    const auto unreachable = [](const QByteArray& display) {
        return testing::Eq("Quorvane: this program needs a graphical display, and the display \"" +
                           display.toStdString() + "\" that the DISPLAY variable names could not be opened.\n");
    };
    const auto notStarted = [](const char* plugin) {
        return testing::Matcher<std::string>(AllOf(StartsWith("Quorvane: the window system could not be started: "),
                                                   HasSubstr(std::string("\"") + plugin + "\""), EndsWith("\n"),
                                                   Not(HasSubstr("DISPLAY"))));
    };
    struct Case {
        const char* platform; // QT_QPA_PLATFORM, or null for unset
        QByteArray display;   // DISPLAY, or null for unset
        QStringList arguments;
        testing::Matcher<std::string> line;
    };
    const std::string namesNone =
        "Quorvane: this program needs a graphical display, and the DISPLAY variable names none.\n";
    std::vector<Case> cases = {
        {nullptr, {}, {}, testing::Eq(namesNone)},
        {nullptr, unused, {}, unreachable(unused)},
        {"xcb", unused, {}, unreachable(unused)},
        {"nosuchsystem", unused, {}, notStarted("nosuchsystem")},
        {"offscreen", unused, {QStringLiteral("-platform"), QStringLiteral("nosuch")}, notStarted("nosuch")},
    };
    // With a display that answers, the failure is never the display's.
    const bool haveXvfb = !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
    std::optional<PrivateDisplay> display;
    if (haveXvfb) {
        display.emplace();
        ASSERT_FALSE(display->Name().isEmpty()) << "Xvfb did not start";
        cases.push_back(
            {nullptr, display->Name(), {QStringLiteral("-platform"), QStringLiteral("nosuch")}, notStarted("nosuch")});
        cases.push_back(
            {"xcb", display->Name(), {QStringLiteral("-platform"), QStringLiteral("nosuch")}, notStarted("nosuch")});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.platform ? c.platform : "(unset)") << " " << c.display.constData() << " "
                                        << c.arguments.join(QLatin1Char(' ')).toStdString());
        QTemporaryDir folder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        if (c.platform)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
        if (!c.display.isNull())
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
        env.insert(QStringLiteral("QUORVANE_REGISTRY"), folder.filePath(QStringLiteral("registry.db")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
        const auto program = testing_support::RunWithTimeLimit(QStringLiteral(QUORVANE_PROGRAM), c.arguments, 20000,
                                                               [&](QProcess& p) { p.setProcessEnvironment(env); });
        ASSERT_TRUE(program.ended);
        EXPECT_EQ(program.exitCode, 1);
        const QByteArray said = program.errors;
        EXPECT_THAT(said.toStdString(), c.line);
        EXPECT_EQ(said.count('\n'), 1) << "one line";
        EXPECT_EQ(program.output, QByteArray());
        // Nothing was written: no store, no lock beside it.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
    if (!haveXvfb)
        GTEST_SKIP() << "Xvfb missing: the failures with a display that answers were not tried";
}

} // namespace
