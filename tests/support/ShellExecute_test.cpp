/*
 * Checks the desktop-launch wrapper by putting fake launcher and print-spooler scripts at the
 * front of a private PATH, so each launch is seen through the arguments the fake appends to a log
 * in the work folder. Each test builds a CShellExecute, calls one launch method, compares its
 * return code (-1 where a launch is expected to succeed, small positive codes otherwise) and then
 * polls the log with recorded() until enough lines appear. Scripts that must keep running wait for
 * a gate file that openTheGate creates. SetUp must run before any launch so that PATH finds the
 * fakes, and TearDown puts the caller's PATH back.
 */
#include "support/CShellExecute.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// A private PATH holding a fake xdg-open (and lp) that record their arguments, one a line, so no
// test ever reaches a real browser or printer.
class ShellTest : public ::testing::Test {
protected:
    // bin holds the fake programs and heads PATH; work receives the logs, the gate file and the
    // test documents, so nothing outside the two temporary folders is touched.
    QTemporaryDir bin, work;
    // Read when the fixture is constructed, before SetUp rewrites PATH, so TearDown can restore
    // the caller's value.
    QByteArray oldPath = qgetenv("PATH");

    void SetUp() override
    {
        ASSERT_TRUE(bin.isValid() && work.isValid());
        writeScript(QStringLiteral("xdg-open"), QStringLiteral("launcher.log"));
        writeScript(QStringLiteral("lp"), QStringLiteral("lp.log"));
        // The system folders follow bin so that commands the scripts call, such as sleep, are
        // still found, while the fakes in bin win the lookup.
        qputenv("PATH", bin.path().toUtf8() + ":/usr/bin:/bin");
        // Cleared in both SetUp and TearDown so that an override set in the caller's environment
        // or by an earlier test cannot send launches past the fake xdg-open.
        qunsetenv("QUORVANE_URL_LAUNCHER");
    }
    void TearDown() override
    {
        qputenv("PATH", oldPath);
        qunsetenv("QUORVANE_URL_LAUNCHER");
    }

    // Writes an owner-only executable script that appends each of its arguments on its own line to
    // `log` in the work folder and then runs `extra`, and returns the script's path; calling it
    // again with the same name replaces the earlier script.
    QString writeScript(const QString& name, const QString& log, const QString& extra = {})
    {
        const QString path = bin.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // For example writeScript("lp", "lp.log") yields a loop appending "$@" line by line to
        // <work>/lp.log, followed by an empty line when extra is empty.
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '%1'\n%2\n")
                    .arg(work.filePath(log), extra)
                    .toUtf8());
        f.close();
        // Without ExeOwner the launch lookup would find the file but could not run it.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // The lines a fake has recorded, once it has written `count` of them (or the wait is over).
    QStringList recorded(const QString& log, int count = 1)
    {
        // The log is re-read and split whole on every poll, dropping empty lines; on timeout the
        // qWaitFor result is ignored and the lines read so far are returned, so the caller's
        // comparison shows what actually arrived.
        QStringList lines;
        (void)QTest::qWaitFor([&] {
            QFile f(work.filePath(log));
            if (f.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            return lines.size() >= count;
        }, testing_support::kProcessWaitMs);
        return lines;
    }
    QStringList launched(int count = 1) { return recorded(QStringLiteral("launcher.log"), count); }
    QString launcherLog() const { return work.filePath(QStringLiteral("launcher.log")); }
    // Removing the log between cases makes the next recorded() see only that case's lines instead
    // of an earlier case's.
    void forget(const QString& log = QStringLiteral("launcher.log")) { QFile::remove(work.filePath(log)); }

    // Shell lines that hold a script until the test opens the gate; after a minute it goes on
    // anyway, so that a failing test leaves nothing behind.
    QString untilTheGateOpens() const
    {
        // 1200 rounds of 0.05 s make the one-minute limit named above.
        return QStringLiteral("i=0; while [ ! -e '%1' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done")
            .arg(work.filePath(QStringLiteral("gate")));
    }
    // Opening for writing creates an empty file; its existence alone opens the gate, and the
    // temporary QFile closes at the end of the statement.
    void openTheGate() { QFile(work.filePath(QStringLiteral("gate"))).open(QIODevice::WriteOnly); }
};

// Signal 0 performs only the existence and permission check, so a child that has ended but is not
// yet reaped still counts as existing.
bool processExists(int pid) { return ::kill(pid, 0) == 0; }

// A child that has ended and is not yet reaped.
bool endedUnreaped(int pid)
{
    // No /proc entry means no such process, which counts as not ended-and-unreaped.
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString stat = QString::fromLatin1(f.readAll());
    // The state letter follows the command name in parentheses, and that name may itself hold ')'
    // or blanks, hence lastIndexOf; +2 skips ") ". For example "1234 (sh) Z 1 ..." leaves "Z 1
    // ...", which starts with 'Z'.
    return stat.mid(stat.lastIndexOf(QLatin1Char(')')) + 2).startsWith(QLatin1Char('Z'));
}

} // namespace

// Each case passes a null parent and checks that the fake launcher receives exactly one argument:
// the target, with a scheme added where the input had none.
TEST_F(ShellTest, DesktopLaunchesGoToTheLauncherWithTheRightTarget)
{
    const QString doc = work.filePath(QStringLiteral("notes.txt"));
    QFile(doc).open(QIODevice::WriteOnly);
    // A table of a label for SCOPED_TRACE, the launch to make and the single argument the launcher
    // must log.
    struct Case {
        const char* what;
        std::function<int32_t(CShellExecute&)> call;
        QString target;
    };
    const Case cases[] = {
        {"URL unchanged", [](CShellExecute& s) { return s.LaunchURL(nullptr, QStringLiteral("https://www.quorvane.example/a?x=1&y=2#top")); },
         QStringLiteral("https://www.quorvane.example/a?x=1&y=2#top")},
        {"host without scheme is a web address", [](CShellExecute& s) { return s.LaunchURL(nullptr, QStringLiteral("www.host.example?src=qv")); },
         QStringLiteral("http://www.host.example?src=qv")},
        {"host with a path and port", [](CShellExecute& s) { return s.LaunchURL(nullptr, QStringLiteral("WWW.host.example:8080/a/b?src=qv")); },
         QStringLiteral("http://WWW.host.example:8080/a/b?src=qv")},
        {"ftp host with a path", [](CShellExecute& s) { return s.LaunchURL(nullptr, QStringLiteral("ftp.host.example/pub")); },
         QStringLiteral("ftp://ftp.host.example/pub")},
        {"e-mail", [](CShellExecute& s) { return s.LaunchEmail(nullptr, QStringLiteral("help@quorvane.example")); },
         QStringLiteral("mailto:help@quorvane.example")},
        {"folder", [&](CShellExecute& s) { return s.LaunchFolder(nullptr, work.path()); }, work.path()},
        {"explore", [&](CShellExecute& s) { return s.Explore(nullptr, work.path()); }, work.path()},
        {"document", [&](CShellExecute& s) { return s.LaunchDocument(nullptr, doc, work.path()); }, doc},
    };
    // forget() and a fresh object per case keep one case's launcher line or held state from
    // reaching the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forget();
        CShellExecute shell;
        EXPECT_EQ(c.call(shell), -1);
        // The whole list is compared, so any extra argument handed to the launcher, such as an
        // option, would fail the case.
        EXPECT_EQ(launched(), QStringList{c.target});
    }
}

// Checks that shell metacharacters in an address are passed on literally and that a non-address
// text is not run as a command.
TEST_F(ShellTest, TextNeverReachesAShell)
{
    const QString trap = work.filePath(QStringLiteral("pwned"));
    // $(...), ';' and backticks each try to create the trap file; any shell that interpreted the
    // text would leave it behind.
    const QString url = QStringLiteral("http://x.example/$(touch %1);touch %1`touch %1`").arg(trap);
    CShellExecute shell;
    // The address reaches the fake as one unchanged argument.
    EXPECT_EQ(shell.LaunchURL(nullptr, url), -1);
    EXPECT_EQ(launched(), QStringList{url});
    // A text that cannot be a web address is not run as a command either: it is not found.
    EXPECT_EQ(shell.LaunchURL(nullptr, QStringLiteral("touch %1").arg(trap)), 2);
    // Waits for every child to end, so a command that ran late could not create the trap after the
    // check below.
    ASSERT_TRUE(testing_support::WaitForChildrenToEnd());
    EXPECT_FALSE(QFileInfo::exists(trap));
}

// Each failing call gives a distinct small code: 2 where a file is not found, 3 where a path or
// folder is not found, 31 where no launcher or spooler can be run.
TEST_F(ShellTest, FailuresGiveTheShellsResults)
{
    CShellExecute shell;
    EXPECT_EQ(shell.LaunchDocument(nullptr, work.filePath(QStringLiteral("missing.txt")), QString()), 2) << "file not found";
    EXPECT_EQ(shell.LaunchFolder(nullptr, work.filePath(QStringLiteral("no/such/folder"))), 3) << "path not found";
    // An absolute program path that does not exist gives 3, while a bare name not found on PATH
    // gives 2.
    EXPECT_EQ(shell.LaunchProgram(nullptr, QStringLiteral("/no/such/program")), 3);
    EXPECT_EQ(shell.LaunchProgram(nullptr, QStringLiteral("quorvane-no-such-program")), 2);
    EXPECT_EQ(shell.LaunchURL(nullptr, QString()), 2);
    EXPECT_EQ(shell.LaunchDocument(nullptr, QStringLiteral("/bin/sh"), work.filePath(QStringLiteral("gone"))), 3)
        << "a start-in folder that is not there";
    // The last call failed with 3 and InstApp gives that same value, while nothing is kept as
    // running.
    EXPECT_EQ(shell.InstApp(), 3);
    EXPECT_FALSE(shell.StillExecuting());

    // No launcher on PATH: no application is associated.
    qputenv("PATH", work.path().toUtf8());
    // The work folder holds neither xdg-open nor lp, so both the URL launcher and the print
    // spooler give 31.
    EXPECT_EQ(shell.LaunchURL(nullptr, QStringLiteral("http://www.quorvane.example")), 31);
    EXPECT_EQ(shell.PrintDocument(nullptr, QStringLiteral("/etc/hostname")), 31);
}

// Checks that the launcher environment variable picks which program receives the address.
TEST_F(ShellTest, LauncherCanBeNamedByEnvironment)
{
    // my-opener logs to other.log, so a line there shows it was chosen over the xdg-open on PATH.
    const QString other = writeScript(QStringLiteral("my-opener"), QStringLiteral("other.log"));
    qputenv("QUORVANE_URL_LAUNCHER", other.toUtf8());
    CShellExecute shell;
    EXPECT_EQ(shell.LaunchURL(nullptr, QStringLiteral("http://a.example")), -1);
    EXPECT_EQ(recorded(QStringLiteral("other.log")), QStringList{QStringLiteral("http://a.example")});

    // A named launcher that cannot be found gives 31, the same as having no launcher on PATH.
    qputenv("QUORVANE_URL_LAUNCHER", "/no/such/opener");
    EXPECT_EQ(shell.LaunchURL(nullptr, QStringLiteral("http://a.example")), 31);
}

// Checks that PrintDocument hands the document's path, as the only argument, to lp.
TEST_F(ShellTest, PrintDocumentUsesThePrintSpooler)
{
    const QString doc = work.filePath(QStringLiteral("page.txt"));
    QFile(doc).open(QIODevice::WriteOnly);
    CShellExecute shell;
    EXPECT_EQ(shell.PrintDocument(nullptr, doc), -1);
    EXPECT_EQ(recorded(QStringLiteral("lp.log")), QStringList{doc});
    // The spooler run is not one that StillExecuting follows.
    EXPECT_FALSE(shell.StillExecuting());
}

// The launcher and the program are held until the launches have returned: a launch that waited
// for either would find the gate shut, and the launcher would say so.
TEST_F(ShellTest, ALaunchNeverWaits)
{
    // Replaces the default fake launcher: it logs its argument, waits at the gate, then logs
    // let-through if the gate exists or kept-waiting if the minute ran out.
    writeScript(QStringLiteral("xdg-open"), QStringLiteral("launcher.log"),
                untilTheGateOpens() + QStringLiteral("; [ -e '%1' ] && echo let-through >> '%2' || echo kept-waiting >> '%2'")
                                          .arg(work.filePath(QStringLiteral("gate")), work.filePath(QStringLiteral("launcher.log"))));
    // held logs nothing until its arguments loop ends, then waits at the gate, so it stays running
    // until openTheGate.
    const QString held = writeScript(QStringLiteral("held"), QStringLiteral("held.log"), untilTheGateOpens());
    CShellExecute shell;
    // Both calls must return while the gate is still shut; a call that waited for its child would
    // return only after the minute, and the launcher would then log kept-waiting.
    EXPECT_EQ(shell.LaunchURL(nullptr, QStringLiteral("http://slow.example")), -1);
    EXPECT_EQ(shell.LaunchProgram(nullptr, held), -1);
    // StillExecuting is true while the held program waits.
    EXPECT_TRUE(shell.StillExecuting());
    openTheGate();
    // Two lines: the address logged before waiting and the verdict logged once the gate opened.
    EXPECT_EQ(launched(2), (QStringList{QStringLiteral("http://slow.example"), QStringLiteral("let-through")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shell.StillExecuting(); }, testing_support::kProcessWaitMs));
}

// Checks how the parameter string is split, that a start-in folder becomes the working directory
// and which parts take %VAR% expansion.
TEST_F(ShellTest, ProgramsGetTheirParametersSplitAndStartIn)
{
    // echoargs logs each argument and then its working directory, so the last line shows the
    // start-in folder.
    const QString prog = writeScript(QStringLiteral("echoargs"), QStringLiteral("args.log"),
                                     QStringLiteral("pwd >> '%1'").arg(work.filePath(QStringLiteral("args.log"))));
    CShellExecute shell;
    // An empty argument, if one is passed, would print an empty line that recorded() skips, so the
    // trailing "" adds nothing to the four lines compared.
    EXPECT_EQ(shell.LaunchProgram(nullptr, prog, QStringLiteral("\"two words\" a;b $HOME \"\""), bin.path()), -1);
    // Double quotes group, as on a command line; nothing is expanded.
    EXPECT_EQ(recorded(QStringLiteral("args.log"), 4),
              (QStringList{QStringLiteral("two words"), QStringLiteral("a;b"), QStringLiteral("$HOME"), bin.path()}));
    // A program named without a path is found on PATH.
    forget(QStringLiteral("args.log"));
    // With no start-in folder given, the bare name resolves through PATH, where bin comes first.
    EXPECT_EQ(shell.LaunchProgram(nullptr, QStringLiteral("echoargs"), QStringLiteral("x")), -1);
    // The second line is the working directory; only the argument is compared.
    EXPECT_EQ(recorded(QStringLiteral("args.log"), 2).value(0), QStringLiteral("x"));
    // The program and its start-in folder may name environment variables; the parameters may not.
    forget(QStringLiteral("args.log"));
    qputenv("QV_TEST_BIN", bin.path().toUtf8());
    // The program path and the start-in folder are expanded to bin; the parameter stays literal.
    EXPECT_EQ(shell.LaunchProgram(nullptr, QStringLiteral("%QV_TEST_BIN%/echoargs"), QStringLiteral("%QV_TEST_BIN%"),
                                  QStringLiteral("%QV_TEST_BIN%")),
              -1);
    // The first line is the unexpanded parameter and the second the working directory, which is
    // bin.
    EXPECT_EQ(recorded(QStringLiteral("args.log"), 2), (QStringList{QStringLiteral("%QV_TEST_BIN%"), bin.path()}));
    qunsetenv("QV_TEST_BIN");
}

// Checks that StillExecuting, Process and InstApp follow the program started by LaunchProgram, and
// that any other launch clears them without stopping that program.
TEST_F(ShellTest, StillExecutingFollowsTheStartedProcess)
{
    // Held until it is stopped: it cannot end by itself while the test looks.
    const QString held = writeScript(QStringLiteral("held"), QStringLiteral("held.log"), untilTheGateOpens());
    CShellExecute shell;
    EXPECT_FALSE(shell.StillExecuting()) << "nothing launched yet";
    ASSERT_EQ(shell.LaunchProgram(nullptr, held), -1);
    // Process gives the started child's pid.
    const int pid = shell.Process();
    // After a successful program launch InstApp is above 32, unlike the failure codes compared in
    // other tests.
    EXPECT_GT(shell.InstApp(), 32);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(shell.StillExecuting());
    int32_t code = 0;
    // GetExitCodeProcess reports STILL_ACTIVE for a child that is still waiting at the gate.
    EXPECT_TRUE(vb::GetExitCodeProcess(pid, code));
    EXPECT_EQ(code, vb::STILL_ACTIVE);

    ::kill(pid, SIGTERM);
    // The held script ends on SIGTERM; StillExecuting must then turn false, which needs the object
    // to notice that the child ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shell.StillExecuting(); }, testing_support::kProcessWaitMs));

    // Every plain launch clears the kept one, whether it succeeds or not.
    const QString doc = work.filePath(QStringLiteral("page.txt"));
    QFile(doc).open(QIODevice::WriteOnly);
    // Each entry is a launch that must drop the kept program, including one that fails.
    const std::pair<const char*, std::function<int32_t()>> plain[] = {
        {"LaunchURL", [&] { return shell.LaunchURL(nullptr, QStringLiteral("http://a.example")); }},
        {"LaunchEmail", [&] { return shell.LaunchEmail(nullptr, QStringLiteral("a@b.example")); }},
        {"LaunchFolder", [&] { return shell.LaunchFolder(nullptr, work.path()); }},
        {"Explore", [&] { return shell.Explore(nullptr, work.path()); }},
        {"PrintDocument", [&] { return shell.PrintDocument(nullptr, doc); }},
        {"a failed LaunchURL", [&] { return shell.LaunchURL(nullptr, QString()); }},
    };
    for (const auto& [what, launch] : plain) {
        SCOPED_TRACE(what);
        // A fresh held program is started every round and becomes the kept process; the previous
        // round's one was already killed.
        ASSERT_EQ(shell.LaunchProgram(nullptr, held), -1);
        const int kept = shell.Process();
        EXPECT_TRUE(shell.StillExecuting());
        launch();
        // The kept program is still alive, yet after the plain launch StillExecuting is false and
        // both Process and InstApp read 0.
        EXPECT_FALSE(shell.StillExecuting());
        EXPECT_EQ(shell.Process(), 0);
        EXPECT_EQ(shell.InstApp(), 0);
        EXPECT_TRUE(processExists(kept)) << "forgetting a launch never stops the program";
        ::kill(kept, SIGTERM);
    }
    // Waits until the four launches that go through the fake launcher (address, e-mail, folder,
    // explore) have logged, so those scripts have run before the fixture removes its folders; the
    // lines are not checked.
    launched(4);
}

// Checks that destroying the object reaps children that have already ended, without stopping ones
// that are still running.
TEST_F(ShellTest, NoFinishedChildOutlivesItsObject)
{
    // The pids are copied out of the scopes so they can be checked after each object is destroyed.
    int ended, running;
    {
        CShellExecute shell;
        // /bin/true ends at once, leaving a child that is not yet reaped.
        ASSERT_EQ(shell.LaunchProgram(nullptr, QStringLiteral("/bin/true")), -1);
        ended = shell.Process();
        // It has ended, and nobody has asked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return endedUnreaped(ended); }, testing_support::kProcessWaitMs));
    }
    // The pid is gone once the object is destroyed, which means destruction reaped the ended
    // child.
    EXPECT_FALSE(processExists(ended)) << "a finished child was left unreaped";

    const QString held = writeScript(QStringLiteral("held"), QStringLiteral("held.log"), untilTheGateOpens());
    {
        CShellExecute shell;
        ASSERT_EQ(shell.LaunchProgram(nullptr, held), -1);
        running = shell.Process();
    }
    // Right after destruction the held program is still running, not killed and not left unreaped.
    EXPECT_TRUE(processExists(running) && !endedUnreaped(running)) << "releasing the object must not stop the program";
    openTheGate();
    // Once the gate opens the script ends, and its pid disappears only if it is still reaped after
    // the object is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processExists(running); }, testing_support::kProcessWaitMs))
        << "reaped once it ended";

    // Plain launches (the launcher itself) are reaped too.
    {
        CShellExecute shell;
        // The result is not checked; only the reaping of the fake launcher matters here.
        shell.LaunchURL(nullptr, QStringLiteral("http://a.example"));
    }
    // Waits until the fake launcher has logged, so it has run before the count of children is
    // polled.
    launched();
    EXPECT_TRUE(QTest::qWaitFor([] { return testing_support::ChildProcesses(false) + testing_support::ChildProcesses(true) == 0; },
                                testing_support::kProcessWaitMs));
}

// A planted program named like a web address, in the folder the program runs from and on PATH,
// must never run: a web address goes to the launcher as a web address, whatever files exist.
TEST_F(ShellTest, AWebAddressNeverRunsAFileOrAProgram)
{
    // The marker appears only if a planted script runs.
    const QString marker = work.filePath(QStringLiteral("planted-ran"));
    const QString plantedBody = QStringLiteral("touch '%1'").arg(marker);
    // Writes an executable script whose only action is to create the marker.
    auto plant = [&](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\n%1\n").arg(plantedBody).toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    // Planted in the work folder under exactly the names of the address-like inputs below.
    plant(work.filePath(QStringLiteral("www.quorvane.example?src=qv")));
    plant(work.filePath(QStringLiteral("ftp.host.example")));
    // qvprobe lies in bin, so a PATH lookup for that word would find it.
    plant(bin.filePath(QStringLiteral("qvprobe"))); // a program found on PATH
    const QString oldCwd = QDir::currentPath();
    // The working directory becomes the work folder, so a lookup relative to it would find the
    // planted files.
    QDir::setCurrent(work.path());

    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("www.quorvane.example?src=qv"), QStringLiteral("http://www.quorvane.example?src=qv")},
        {QStringLiteral("ftp.host.example"), QStringLiteral("ftp://ftp.host.example")},
        {QStringLiteral("qvprobe"), QStringLiteral("http://qvprobe")},
        {QStringLiteral("sh"), QStringLiteral("http://sh")},
    };
    for (const auto& [address, target] : cases) {
        SCOPED_TRACE(address.toStdString());
        forget();
        CShellExecute shell;
        EXPECT_EQ(shell.LaunchURL(nullptr, address), -1);
        EXPECT_EQ(launched(), QStringList{target});
    }
    // The working directory is restored before the final checks, so a failing assertion below does
    // not leave it changed.
    QDir::setCurrent(oldCwd);
    ASSERT_TRUE(testing_support::WaitForChildrenToEnd());
    EXPECT_FALSE(QFileInfo::exists(marker)) << "a planted program was run";
}

// A document with the execute bit (as on a FAT-formatted stick) is opened by the desktop's
// handler, never run; only LaunchProgram starts a program.
TEST_F(ShellTest, DocumentsAreOpenedNeverRun)
{
    // The document is a shell script with the execute bit set, which would create the marker if it
    // were run.
    const QString marker = work.filePath(QStringLiteral("document-ran"));
    const QString doc = work.filePath(QStringLiteral("readme.txt"));
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Three routes to opening the file: by full path, by name with a start-in folder, and through
    // LaunchFolder naming a file.
    const std::pair<const char*, std::function<int32_t(CShellExecute&)>> opens[] = {
        {"LaunchDocument", [&](CShellExecute& s) { return s.LaunchDocument(nullptr, doc, QString()); }},
        {"LaunchDocument by name in its start-in folder",
         [&](CShellExecute& s) { return s.LaunchDocument(nullptr, QStringLiteral("readme.txt"), work.path()); }},
        {"LaunchFolder on a file", [&](CShellExecute& s) { return s.LaunchFolder(nullptr, doc); }},
    };
    for (const auto& [what, open] : opens) {
        SCOPED_TRACE(what);
        forget();
        CShellExecute shell;
        EXPECT_EQ(open(shell), -1);
        // The launcher receives the full path even when the document was named relative to its
        // start-in folder.
        EXPECT_EQ(launched(), QStringList{doc});
    }
    // A document named without a path is not looked for on PATH either.
    CShellExecute shell;
    // xdg-open does exist on PATH as the fake launcher, yet a document named without a path is not
    // resolved through PATH, so the result is 2.
    EXPECT_EQ(shell.LaunchDocument(nullptr, QStringLiteral("xdg-open"), QString()), 2);
    ASSERT_TRUE(testing_support::WaitForChildrenToEnd());
    EXPECT_FALSE(QFileInfo::exists(marker)) << "a document was run";

    // Starting a program is LaunchProgram's purpose.
    EXPECT_EQ(shell.LaunchProgram(nullptr, doc), -1);
    // LaunchProgram runs the same file, and only then does the marker appear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(marker); }, testing_support::kProcessWaitMs));
}

// A file or program name is used exactly as it is given: here "tool" and "tool " (ending in a
// blank) are two files, and "lead" is not " lead". Only an address loses the blanks around it.
TEST_F(ShellTest, NamesAreUsedExactlyAsGiven)
{
    // Any tool script that runs appends its $0 here.
    const QString marker = work.filePath(QStringLiteral("tool-ran"));
    const QString dir = work.filePath(QStringLiteral("dir"));
    ASSERT_TRUE(QDir().mkpath(dir));
    auto make = [](const QString& path, const QString& body, bool executable) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body.toUtf8());
        f.close();
        if (executable)
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    const QString tool = dir + QStringLiteral("/tool");
    // The name ends in a blank, making it a file distinct from "tool".
    const QString text = dir + QStringLiteral("/tool ");
    make(tool, QStringLiteral("#!/bin/sh\necho \"$0\" >> '%1'\n").arg(marker), true);
    make(dir + QStringLiteral("/lead"), QStringLiteral("#!/bin/sh\necho \"$0\" >> '%1'\n").arg(marker), true);
    // Not executable, so LaunchProgram on it hands the file to the launcher rather than running
    // it.
    make(text, QStringLiteral("notes, not a program\n"), false);
    const QString oldCwd = QDir::currentPath();
    // With the working directory set to dir, a trimmed " lead" would find the executable "lead".
    QDir::setCurrent(dir);

    struct Case {
        const char* what;
        std::function<int32_t(CShellExecute&)> launch;
        int32_t result;
        QString opened; // what the launcher is handed; empty when nothing is opened
    };
    // The last case is the only one where surrounding blanks are removed, giving the launcher the
    // bare address.
    const Case cases[] = {
        {"a document ending in a blank", [&](CShellExecute& s) { return s.LaunchDocument(nullptr, text, QString()); },
         -1, text},
        {"a program ending in a blank, which is a text file",
         [&](CShellExecute& s) { return s.LaunchProgram(nullptr, text); }, -1, text},
        {"a relative program name starting with a blank, not there",
         [](CShellExecute& s) { return s.LaunchProgram(nullptr, QStringLiteral(" lead")); }, 2, {}},
        {"the same in its start-in folder",
         [&](CShellExecute& s) { return s.LaunchProgram(nullptr, QStringLiteral(" lead"), QString(), dir); }, 2, {}},
        {"a document starting with a blank, not there",
         [&](CShellExecute& s) { return s.LaunchDocument(nullptr, QStringLiteral(" tool"), dir); }, 2, {}},
        {"an address with blanks around it",
         [](CShellExecute& s) { return s.LaunchURL(nullptr, QStringLiteral("  http://a.example/tool  ")); }, -1,
         QStringLiteral("http://a.example/tool")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forget();
        QFile::remove(marker);
        CShellExecute shell;
        EXPECT_EQ(c.launch(shell), c.result);
        ASSERT_TRUE(testing_support::WaitForChildrenToEnd());
        // With no launcher log the expected text is empty; otherwise the lines are joined with '|'
        // so that several lines compare as one string.
        EXPECT_EQ(QFile::exists(launcherLog()) ? launched().join(QLatin1Char('|')) : QString(), c.opened);
        EXPECT_FALSE(QFileInfo::exists(marker)) << "a program that was not named was run";
    }
    QDir::setCurrent(oldCwd);

    // The program named exactly is run.
    CShellExecute shell;
    EXPECT_EQ(shell.LaunchProgram(nullptr, tool), -1);
    // The script writes $0, its own path, to tool-ran, so exactly the named program ran.
    EXPECT_EQ(recorded(QStringLiteral("tool-ran")), QStringList{tool});
}
