#include "platform/Display.h"

#include "platform/AppInfo.h"

#include <QByteArray>
#include <QMessageLogContext>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace vb {

namespace {

// What Qt said while the window system started, kept until it is known to have started: a start
// that fails says only our line, one that succeeds passes every message on as it came. Qt may
// speak from a thread of its own while it starts, so all of this is taken under the lock.
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};
std::mutex heldLock;
std::vector<HeldMessage> held;
// Set once the start is over: a message that was on its way to be held then goes on at once.
QtMessageHandler passOn = nullptr;

QByteArray Variable(const char* name)
{
    return qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray();
}

// Whether the X display could not be reached: the one failure that the DISPLAY variable explains.
bool DisplayUnreachable(const std::vector<HeldMessage>& messages)
{
    for (const HeldMessage& m : messages)
        if (m.category == "qt.qpa.xcb" && m.text.startsWith(QLatin1String("could not connect to display")))
            return true;
    return false;
}

// The one line (without its line end) that tells why no window can be shown, from what Qt said
// before its fatal message and that message itself.
QByteArray StartFailure(const std::vector<HeldMessage>& messages, const QString& fatal)
{
    const QByteArray program = app::ProductName().toUtf8();
    if (DisplayUnreachable(messages)) {
        const QByteArray display = Variable("DISPLAY");
        if (display.isEmpty())
            return program + ": this program needs a graphical display, and the DISPLAY variable names none.";
        return program + ": this program needs a graphical display, and the display \"" + display +
               "\" that the DISPLAY variable names could not be opened.";
    }
    // Qt's reason: what its platform plugin loader said last, which names the plugin; its fatal
    // message itself only advises reinstalling.
    QString reason = fatal;
    for (const HeldMessage& m : messages)
        if (m.category == "qt.qpa.plugin")
            reason = m.text;
    const QByteArray firstLine = reason.section(QLatin1Char('\n'), 0, 0).trimmed().toUtf8();
    return program + ": the window system could not be started: " + firstLine;
}

void HoldOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::unique_lock<std::mutex> lock(heldLock);
    if (passOn) {
        const QtMessageHandler handler = passOn;
        lock.unlock();
        handler(type, context, text);
        return;
    }
    if (type == QtFatalMsg) {
        const QByteArray line = StartFailure(held, text) + '\n';
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
        std::fflush(stderr);
        // Nothing of the program has run yet: nothing to save or close.
        std::_Exit(1);
    }
    held.push_back({type, context.file, context.function, context.category, context.line, text});
}

} // namespace

std::unique_ptr<QApplication> OpenWindowSystem(int& argc, char** argv)
{
    const QtMessageHandler previous = qInstallMessageHandler(HoldOrFail);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    const std::lock_guard<std::mutex> lock(heldLock);
    passOn = previous;
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(m.file.isNull() ? nullptr : m.file.constData(), m.line,
                                         m.function.isNull() ? nullptr : m.function.constData(),
                                         m.category.isNull() ? nullptr : m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
    held.clear();
    return application;
}

} // namespace vb
