#pragma once

#include <QString>

#include <functional>

namespace velmora::platform {

// The application's name: the program file's name without its extension.
QString applicationName();

// Before QApplication exists: when XDG_RUNTIME_DIR is unset or not a private folder of this
// user, makes a private (0700) one under the temporary folder and points XDG_RUNTIME_DIR at it,
// so Qt does not warn.
void ensurePrivateRuntimeDir();

// Around the making of the application object. While it is held, Qt's start-up messages wait;
// when Qt can reach no window system (no display, no platform plugin), `program` prints
// `message` as its one line on standard error and ends with status 1 instead of Qt's abort.
// endGraphicalStart() passes the held messages on and restores Qt's own handling.
void beginGraphicalStart(const char* program, const char* message);
void endGraphicalStart();

// Runs `action` on the user-interface thread when the process is asked to end by SIGTERM,
// SIGHUP or SIGINT (shutdown, logout, kill, Ctrl+C in the terminal). The first call installs the handlers; each call replaces
// the action, and an empty one leaves those signals without effect. Needs the QApplication.
void onTerminationSignals(std::function<void()> action);

} // namespace velmora::platform
