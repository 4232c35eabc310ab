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

// Runs `action` on the user-interface thread when the process is asked to end by SIGTERM or
// SIGHUP (shutdown, logout, kill). The first call installs the handlers; each call replaces
// the action, and an empty one leaves those signals without effect. Needs the QApplication.
void onTerminationSignals(std::function<void()> action);

} // namespace velmora::platform
