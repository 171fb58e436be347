#pragma once
// Shared test helpers: a headless application, a private registry store, recorded message boxes,
// and a way to act on a modal window from inside its own event loop.
#include "platform/MsgBox.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

namespace testing_support {

// Records every message box and answers each with `answer` (vbOK when left at 0).
class MsgBoxRecorder {
public:
    explicit MsgBoxRecorder(int answer = 0);
    ~MsgBoxRecorder();
    std::vector<vb::MsgBoxCall> calls;
    int answer;
    std::function<int(const vb::MsgBoxCall&)> onCall; // optional: decides the answer per call

private:
    vb::MsgBoxHandler previous;
};

// Runs `action` on the active modal widget as soon as the event loop turns (and retries for up to
// two seconds until one is there). Use before the call that opens the modal window.
void WhenModal(std::function<void(QWidget*)> action);

// The same for the open pop-up menu (the active popup widget).
void WhenPopup(std::function<void(QWidget*)> action);

// Runs the program's event loop as the program does, with `start` called once it turns, until the
// last loaded window unloads (returns 0) or five seconds have passed (returns 1).
int RunUntilTheProgramEnds(std::function<void()> start);

// Clicks the entry captioned `text` of an open pop-up menu with `button`, as the mouse does (moved
// onto it first); false when the menu has no such entry.
bool ClickMenuEntry(QWidget* popup, const QString& text, Qt::MouseButton button = Qt::LeftButton);

// The path of this test process's private registry store (QUORVANE_REGISTRY points there).
QString RegistryPath();

// How long a test waits for a window manager to frame or place a window: ample on a loaded machine
// running many displays at once; each wait ends as soon as its condition holds.
inline constexpr int kWindowManagerWaitMs = 10000;

// A helper program's run under a time limit.
struct HelperRun {
    bool ended = false; // it ended by itself within the limit (else it was killed, or never started)
    int exitCode = -1;  // its exit code when it exited; -1 when it crashed, was killed or never started
    QByteArray output;  // what it wrote on standard output
    QByteArray errors;  // what it wrote on standard error
};

// Runs `program` with `args` until it ends, killing it once `limitMs` have passed. `prepare` sets
// the process up before it starts: environment, working folder, what the new process does first.
HelperRun RunWithTimeLimit(const QString& program, const QStringList& args, int limitMs,
                           const std::function<void(QProcess&)>& prepare = {});

// Runs `body` in a child process (a fork of this one) and gives the code it returns; -1 when it did
// not end within `limitMs` (it is then killed), -2 when it ended other than by returning.
int InChildWithTimeLimit(const std::function<int()>& body, int limitMs);

// How long a test waits for a process it started to record, end or be reaped: ample on a loaded
// machine; each wait ends as soon as its condition holds.
inline constexpr int kProcessWaitMs = 60000;

// The processes this one started that still run (`ended` false) or that have ended and are not yet
// reaped (`ended` true).
int ChildProcesses(bool ended);

// Waits, running the event loop, until nothing this process started still runs: whatever a launch
// could have done is done. False when something still ran after kProcessWaitMs.
bool WaitForChildrenToEnd();

// Saves a widget's picture to $QUORVANE_SHOTS (default build/shots) and returns the file's path.
QString SaveShot(QWidget* w, const QString& name);

} // namespace testing_support
