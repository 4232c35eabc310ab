/*
 * Process-wide helpers for a Qt program: a program name, a private runtime folder, holding Qt
 * messages while a graphical start is under way, and turning termination signals into a callback.
 * beginGraphicalStart must come before endGraphicalStart: the first stores a failure line and
 * buffers messages, the second restores the earlier handler and replays them in order.
 * onTerminationSignals routes SIGTERM, SIGHUP and SIGINT through a non-blocking pipe, so the
 * action runs on the event loop rather than inside the signal handler.
 */
#include "platform/Application.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::platform {

// Takes the executable's name without its last suffix ("tool.bin.x" gives "tool.bin"), and falls
// back to the name set on QCoreApplication when there is no instance or the name is empty.
QString applicationName()
{
    if (QCoreApplication::instance()) {
        QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        if (!name.isEmpty())
            return name;
    }
    return QCoreApplication::applicationName();
}

namespace {

// A real folder (not a link) of this user.
bool isOwnFolder(const char* path)
{
    struct stat info {};
    return path && *path && ::lstat(path, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

bool isPrivateFolder(const char* path)
{
    struct stat info {};
    // Mode bits 0077 must all be clear: 0700 passes, 0750 fails.
    return isOwnFolder(path) && ::lstat(path, &info) == 0 && (info.st_mode & 0077) == 0;
}

} // namespace

void ensurePrivateRuntimeDir()
{
    if (isPrivateFolder(std::getenv("XDG_RUNTIME_DIR")))
        return;
    // The result of mkdir is not checked; an existing folder is judged by the tests below instead.
    std::string folder = QDir::tempPath().toStdString() + "/velmora-runtime-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    if (isOwnFolder(folder.c_str()))
        ::chmod(folder.c_str(), 0700); // left open by an earlier run
    if (isPrivateFolder(folder.c_str()))
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

struct GraphicalStart {
    QtMessageHandler previous = nullptr;
    std::string line;
    std::vector<HeldMessage> held;
};

GraphicalStart& graphicalStart()
{
    static GraphicalStart start;
    return start;
}

void holdOrGiveUp(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    GraphicalStart& start = graphicalStart();
    // A fatal message prints the stored line and ends at once through _Exit, running no exit
    // handlers.
    if (type == QtFatalMsg) {
        std::fputs(start.line.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    start.held.push_back({type, QByteArray(context.category ? context.category : "default"), text});
}

// The signal handler only writes a byte into this pipe; the user-interface thread reads it.
int terminationPipe[2] = {-1, -1};

void noteTermination(int)
{
    // write can change errno, so it is restored for the code the signal interrupted.
    const int saved = errno;
    const char byte = 1;
    (void)!::write(terminationPipe[1], &byte, 1);
    errno = saved;
}

std::function<void()>& terminationAction()
{
    static std::function<void()> action;
    return action;
}

} // namespace

void beginGraphicalStart(const char* program, const char* message)
{
    GraphicalStart& start = graphicalStart();
    start.line = std::string(program) + ": " + message + "\n";
    start.held.clear();
    start.previous = qInstallMessageHandler(holdOrGiveUp);
}

void endGraphicalStart()
{
    GraphicalStart& start = graphicalStart();
    qInstallMessageHandler(start.previous);
    for (const HeldMessage& message : std::exchange(start.held, {})) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

void onTerminationSignals(std::function<void()> action)
{
    terminationAction() = std::move(action);
    static bool installed = false;
    // Later calls only swap the action; if pipe2 fails, installed stays false and the next call
    // tries again.
    if (installed || ::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    installed = true;
    auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        // Draining every byte runs the action once for several signals that arrived together.
        while (::read(terminationPipe[0], bytes, sizeof bytes) > 0) {
        }
        if (const std::function<void()> act = terminationAction())
            act();
    });
    struct sigaction handler {};
    handler.sa_handler = noteTermination;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &handler, nullptr);
    ::sigaction(SIGHUP, &handler, nullptr);
    ::sigaction(SIGINT, &handler, nullptr);
}

} // namespace velmora::platform
