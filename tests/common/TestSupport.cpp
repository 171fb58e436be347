/*
 * Implements the shared test helpers. A MsgBoxRecorder swaps in its own message box handler for as
 * long as it lives and restores the previous one when destroyed. WhenModal and WhenPopup defer an
 * action through a self-rescheduling timer closure. RunUntilTheProgramEnds drives the real event
 * loop between a last-form hook and a five-second guard. The remaining helpers run programs or
 * forked bodies under time limits, count this process's children from /proc, and write widget
 * pictures without half-written files.
 */
#include "TestSupport.h"

#include "platform/Form.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPixmap>
#include <QSaveFile>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

MsgBoxRecorder::MsgBoxRecorder(int answer_) : answer(answer_)
{
    // Each call is recorded before onCall or the fixed answer decides, so a test sees every box
    // even when onCall answers.
    previous = vb::SetMsgBoxHandler([this](const vb::MsgBoxCall& c) {
        calls.push_back(c);
        if (onCall)
            return onCall(c);
        return answer ? answer : int(vb::vbOK);
    });
}

MsgBoxRecorder::~MsgBoxRecorder() { vb::SetMsgBoxHandler(std::move(previous)); }

namespace {
// Runs `action` on what `find` returns as soon as the event loop turns, retrying for up to two
// seconds until there is something.
void WhenFound(QWidget* (*find)(), std::function<void(QWidget*)> action)
{
    // The closure holds fn through a shared pointer so that each retry can schedule the very same
    // closure again; tries counts across those retries.
    auto tries = std::make_shared<int>(0);
    auto fn = std::make_shared<std::function<void()>>();
    *fn = [find, action, tries, fn]() {
        QWidget* w = find();
        if (w) {
            action(w);
            *fn = nullptr; // break the self-reference
            return;
        }
        // After 200 retries 10 ms apart, about two seconds, it gives up without ever calling
        // action.
        if (++*tries > 200) {
            *fn = nullptr;
            return;
        }
        // The timer gets a copy of the function, so clearing *fn inside a running retry does not
        // destroy the code being run.
        auto again = *fn;
        QTimer::singleShot(10, [again]() { again(); });
    };
    auto first = *fn;
    QTimer::singleShot(0, [first]() { first(); });
}
} // namespace

void WhenModal(std::function<void(QWidget*)> action) { WhenFound(&QApplication::activeModalWidget, std::move(action)); }

void WhenPopup(std::function<void(QWidget*)> action) { WhenFound(&QApplication::activePopupWidget, std::move(action)); }

int RunUntilTheProgramEnds(std::function<void()> start)
{
    QTimer::singleShot(0, std::move(start));
    // The guard lives on the stack through exec, so a program that never unloads its last form
    // ends the loop with 1 after 5000 ms.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    vb::OnLastFormUnloaded([] { QCoreApplication::exit(0); });
    const int rc = QApplication::exec();
    // The hook is cleared so a later loop in the same process is not ended by this test's handler.
    vb::OnLastFormUnloaded(nullptr);
    return rc;
}

bool ClickMenuEntry(QWidget* popup, const QString& text, Qt::MouseButton button)
{
    auto* menu = qobject_cast<QMenu*>(popup);
    if (!menu)
        return false;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || a->text() != text)
            continue;
        // Moving onto the entry's centre before pressing and releasing there triggers it as a real
        // click does.
        const QPoint at = menu->actionGeometry(a).center();
        QTest::mouseMove(menu, at);
        QTest::mousePress(menu, button, {}, at);
        QTest::mouseRelease(menu, button, {}, at);
        return true;
    }
    return false;
}

QString RegistryPath() { return qEnvironmentVariable("QUORVANE_REGISTRY"); }

HelperRun RunWithTimeLimit(const QString& program, const QStringList& args, int limitMs,
                           const std::function<void(QProcess&)>& prepare)
{
    QProcess process;
    if (prepare)
        prepare(process);
    process.start(program, args);
    HelperRun run;
    run.ended = process.waitForFinished(limitMs);
    // On a timeout the process is killed and reaped for up to five more seconds, and ended stays
    // false.
    if (!run.ended && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    // A crash or a kill leaves exitCode at -1.
    if (run.ended && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

int InChildWithTimeLimit(const std::function<int()>& body, int limitMs)
{
    const pid_t pid = ::fork();
    // The child leaves through _exit with body's result, so the parent's copied exit handlers
    // never run in it.
    if (pid == 0)
        ::_exit(body());
    if (pid < 0)
        return -2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    int status = 0;
    for (;;) {
        // Polls without blocking every 10 ms; an interrupted wait is simply tried again.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        if (done < 0 && errno != EINTR)
            return -2;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            // Reaping after SIGKILL leaves no unreaped child behind, retrying on EINTR.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int ChildProcesses(bool ended)
{
    int n = 0;
    const QString self = QString::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile f(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // After the name in parentheses (which may hold blanks): the state, then the parent.
        const QString stat = QString::fromLatin1(f.readAll());
        // For "42 (a b) Z 7 …", the text after ") " splits into "Z", "7", …, giving the state
        // first and the parent second.
        const QStringList after = stat.mid(stat.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        if (after.size() > 1 && after[1] == self && (after[0] == QLatin1String("Z")) == ended)
            ++n;
    }
    return n;
}

bool WaitForChildrenToEnd()
{
    // Only running children hold the wait; ended but unreaped ones do not.
    return QTest::qWaitFor([] { return ChildProcesses(false) == 0; }, kProcessWaitMs);
}

QString SaveShot(QWidget* w, const QString& name)
{
    QString dir = qEnvironmentVariable("QUORVANE_SHOTS");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../shots"); // build/shots
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    // Written whole and then put in place: suites run side by side in one build write the same
    // pictures, and a reader must never see one half written.
    QSaveFile file(path);
    // The file is committed only when the grab saved; otherwise any earlier picture stays, and the
    // path is returned either way.
    if (file.open(QIODevice::WriteOnly) && w->grab().save(&file, "PNG"))
        file.commit();
    return path;
}

} // namespace testing_support
