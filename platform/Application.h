#pragma once

#include <QString>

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

} // namespace velmora::platform
